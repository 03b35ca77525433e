// Static text: DefineText (RGB colours) and DefineText2 (RGBA colours), made
// of text records that switch font, colour and position and list glyphs as
// (index, advance) pairs in bit fields.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

struct TSWFGlyphEntry {
    int32_t GlyphAdvance = 0;  // twips
    uint16_t GlyphIndex = 0;   // into the font's glyph table
};

// The Has flags tell which optional parts a record carries, apart from their values: an XOffset of
// 0 with HasXOffset set is not the same record as one without an offset. The setters raise the
// flag with the value; code that assigns a field directly has to raise it too.
class TSWFTextRecord {
public:
    void Assign(const TSWFTextRecord& source);
    // Font and height share the one flag HasFont, so setting either marks both as present. The
    // other keeps its current value, 0 in a new record.
    void SetFontID(uint16_t value) { FontID = value, HasFont = true; }
    void SetTextHeight(uint16_t value) { TextHeight = value, HasFont = true; }
    void SetXOffset(int32_t value) { XOffset = value, HasXOffset = true; }
    void SetYOffset(int32_t value) { YOffset = value, HasYOffset = true; }
    TSWFRGBA& GetTextColor();
    // Null while the record holds no colour; the record keeps ownership of what is returned.
    const TSWFRGBA* TextColor() const { return textColor_.get(); }
    void Fields(FieldVisitor& v);
    void WriteToStream(TBitsEngine& engine, int glyphBits, int advanceBits);

    uint16_t FontID = 0;
    std::vector<TSWFGlyphEntry> GlyphEntries;
    bool HasColor = false;
    bool HasFont = false;
    bool HasXOffset = false;
    bool HasYOffset = false;
    uint16_t TextHeight = 0;
    int32_t XOffset = 0;  // written as 16 bits
    int32_t YOffset = 0;  // written as 16 bits
    bool HasAlpha = false;

private:
    std::unique_ptr<TSWFRGBA> textColor_;
};

class TSWFDefineText : public TSWFObject {
public:
    TSWFDefineText() : TSWFObject(tagDefineText) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 1; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return CharacterID; }

    uint8_t AdvanceBits = 0;
    uint16_t CharacterID = 0;
    uint8_t GlyphBits = 0;
    bool HasAlpha = false;
    TSWFRect TextBounds;
    TSWFMatrix TextMatrix;
    // The tag owns its records through unique_ptr, so the vector cannot be copied member by
    // member.
    std::vector<std::unique_ptr<TSWFTextRecord>> TextRecords;

protected:
    // Lets a derived tag pass its own code and alpha setting while sharing the fields and the body
    // methods.
    TSWFDefineText(uint16_t tagID, bool hasAlpha) : TSWFObject(tagID), HasAlpha(hasAlpha) {}
};

class TSWFDefineText2 : public TSWFDefineText {
public:
    TSWFDefineText2() : TSWFDefineText(tagDefineText2, true) {}
    uint8_t RequiredVersion() const override { return 3; }
};

}  // namespace marblewick
