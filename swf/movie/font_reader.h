// The glyph import: what a font needs of the system's font engine — the
// logical font that stands for it, its metrics, and per glyph the outline
// (drawn through the glyph's outline builder) and the advance.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/font_engine.h"

namespace marblewick {

class TFlashChar;
class TFlashEdges;
class TFlashFont;

TLogFont MakeLogFont(const TFlashFont& font);
// Sets the font's Ascent, Descent and Leading.
void ReadMetrics(TFlashFont& font);
// Reads the outline and advance of one glyph from a selected face.
void LoadGlyph(const SelectedFont& face, TFlashChar& glyph);
// The outlines of glyphs in the form the font tag writes them, held for one
// write of their font: the shape of the glyph at each index of the list
// they were loaded for.
class WrittenShapes {
public:
    std::span<const uint8_t> Of(size_t index) const;
    size_t Count() const { return places_.size(); }

private:
    friend WrittenShapes LoadWrittenShapes(const SelectedFont& face, std::span<TFlashChar* const> glyphs);
    struct Place {
        uint32_t Worker;
        uint32_t Block;  // of the worker's blocks
        uint32_t Offset;
        uint32_t Size;
    };
    std::vector<Place> places_;
    // Each worker's blocks: a shape lies within one block, and a block is
    // never moved once filled, so no shape is copied as more are added.
    std::array<std::vector<std::vector<uint8_t>>, 2> blocks_;
};

// Loads the outlines of glyphs in the form the font tag writes them, and
// sets their advances, Loaded and OutlineFromFace (each glyph as it is
// read, so that one a failed load left half done is read again), leaving
// Records as they are.
WrittenShapes LoadWrittenShapes(const SelectedFont& face, std::span<TFlashChar* const> glyphs);
// Draws the native outline of a code unit into the builder, mirrored to y down.
void GlyphOutline(const SelectedFont& face, char16_t unit, TFlashEdges& builder);
// Draws native outline data (the format the font engine delivers) into the
// builder. The walk stays within the data whatever its sizes say.
void DrawNativeOutline(std::span<const uint8_t> data, TFlashEdges& builder);
// The transform outlines are read under: the identity plus 1/65536 in each term.
TMat2 OutlineTransform();

}  // namespace marblewick
