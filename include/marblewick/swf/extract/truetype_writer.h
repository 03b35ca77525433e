// A TrueType font file from glyph outlines: the tables a font needs to be
// loaded and drawn (head, hhea, maxp, OS/2, hmtx, cmap, loca, glyf, kern,
// name, post), with quadratic outlines stored as they are given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marblewick {

// A point of a contour in font units, y upwards; off the curve: the control
// point of a quadratic segment.
struct OutlinePoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool OnCurve = true;
    bool operator==(const OutlinePoint&) const = default;
};

struct TrueTypeGlyph {
    // Closed contours; the segment back to each contour's first point is
    // implied.
    std::vector<std::vector<OutlinePoint>> Contours;
    int32_t Advance = 0;
    std::optional<uint16_t> Code;  // the UTF-16 code it draws, if any
};

struct TrueTypeKerning {
    uint16_t Left = 0;   // glyph indexes into Glyphs
    uint16_t Right = 0;
    int16_t Adjustment = 0;
};

struct TrueTypeFontData {
    std::string FamilyName;  // UTF-8
    bool Bold = false;
    bool Italic = false;
    uint16_t UnitsPerEm = 1024;
    int32_t Ascent = 0;   // above the baseline, positive
    int32_t Descent = 0;  // below it, positive
    int32_t LineGap = 0;
    // Glyph 0 of the file is an empty glyph for codes the font lacks;
    // these follow it, glyph i of the list as glyph i + 1.
    std::vector<TrueTypeGlyph> Glyphs;
    std::vector<TrueTypeKerning> Kerning;
};

// The font file. Throws ValueError for what TrueType cannot store: a
// coordinate or metric outside 16 bits, more than 65534 glyphs, or more than
// 65535 points in a glyph.
std::vector<uint8_t> TrueTypeFile(const TrueTypeFontData& font);

}  // namespace marblewick
