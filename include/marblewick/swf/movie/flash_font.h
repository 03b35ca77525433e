// TFlashFont: an embedded font of a movie. Texts hand it their characters; it
// keeps one glyph per distinct character in ascending character order, reads
// outlines and advances from the system's font engine at build time, and
// writes itself as one DefineFont2.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <marblewick/swf/movie/flash_object.h>
#include <marblewick/swf/movie/outline_builder.h>
#include <marblewick/swf/tags/font_tags.h>

namespace marblewick {

class SelectedFont;

// One glyph of a font.
class TFlashChar {
public:
    explicit TFlashChar(uint16_t code);
    TFlashChar(const TFlashChar&) = delete;
    TFlashChar& operator=(const TFlashChar&) = delete;

    // Code as added; Unicode is the code unit it stands for (bytes below 256
    // through the system code page).
    void SetCode(uint16_t code);
    void Assign(const TFlashChar& source);

    // Whether the outline is still the first style change alone, undrawn.
    bool Undrawn() const;

    uint16_t Code = 0;
    // The outline. It opens with a style change that selects fill style 1,
    // added when the glyph is first drawn or loaded into Records: until then
    // Records are empty.
    TSWFShapeRecords Records;
    TFlashEdges Edges;  // draws into Records
    int32_t Advance = 0;       // glyph units
    TSWFKerningRecord KerningRecord;
    bool Loaded = false;
    // Loaded by a write of its font, which keeps the advance but not the
    // outline (Records stay undrawn): each write of the font reads the
    // outline from the face again, straight into the form the font tag
    // writes. LoadGlyphs loads it into Records, to keep.
    bool OutlineFromFace = false;
    uint16_t Unicode = 0;
};

enum FontUsage : uint8_t { usageStaticText = 1, usageDynamicText = 2 };

class TFlashFont : public TFlashIDObject {
public:
    TFlashFont();

    void Assign(const TBasedSWFObject& source) override;
    // 6 once a character needs a wide code: its text is UTF-8 in the file.
    uint8_t RequiredVersion() const override { return WideCodesNeeded ? 6 : 3; }
    void WriteTag(TBitsEngine& engine) override;

    // Adds a glyph for a character unless one is there; true when added.
    bool AddChar(uint16_t code);
    void AddAnsiText(std::string_view text);
    void AddWideText(std::u16string_view text);
    // The glyph of a code (a byte value or a UTF-16 unit), or nullptr.
    TFlashChar* FindChar(uint16_t code) const;
    // The glyphs in ascending character order.
    const std::vector<TFlashChar*>& Chars() const;
    // The code units of the glyphs, in order: what a face must cover.
    std::u16string CharUnits() const;
    size_t CharCount() const { return chars_.size(); }
    // The glyphs in the order the font tag writes them, and the position of
    // each in that order.
    std::vector<TFlashChar*> WrittenOrder() const;
    bool WritesWideCodes() const { return Encoding == 2 || NeedsWideCodes(); }

    void LoadGlyphs();
    // Glyph units to twips at Size.
    int32_t ScaleToSize(int32_t value) const;
    struct Extent {
        int32_t Width;
        int32_t Height;
    };
    Extent MeasureAnsiText(std::string_view text) const;
    Extent MeasureWideText(std::u16string_view text) const;
    bool NeedsWideCodes() const { return WideCodesNeeded; }
    void SetCharset(uint8_t code);
    void SetLayout(bool on);

    int16_t Ascent = 0;
    bool DeviceFont = true;
    bool Bold = false;
    int16_t Descent = 0;
    uint8_t Encoding = 0;  // 0 ANSI, 1 Shift-JIS, 2 wide
    uint8_t Charset = 0;
    bool Layout = false;
    bool Kerning = false;
    bool Italic = false;
    uint8_t LanguageCode = 0;
    int16_t Leading = 0;
    std::string Name;
    // The family of the installed face the glyphs were last loaded from
    // (Name's own, or the substitute chosen); empty until glyphs are loaded.
    std::string LoadedFace;
    uint16_t Size = 0;  // twips
    bool SmallText = false;
    uint8_t Usage = 0;  // FontUsage flags
    bool WideCodesNeeded = false;

private:
    // Glyphs by the code unit they stand for; the map keeps them ordered.
    std::map<uint16_t, std::unique_ptr<TFlashChar>> chars_;
    mutable std::vector<TFlashChar*> order_;  // refers into chars_
    mutable bool orderValid_ = true;
};

}  // namespace marblewick
