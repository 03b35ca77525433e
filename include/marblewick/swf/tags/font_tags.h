// DefineFont (outlines only) and DefineFont2 (outlines, codes, name, flags,
// and optionally layout metrics with kerning).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/tags/shape_records.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

struct TSWFKerningRecord {
    int32_t Adjustment = 0;  // a 16-bit value
    uint16_t Code1 = 0;
    uint16_t Code2 = 0;
};

class TSWFDefineFont : public TSWFObject {
public:
    TSWFDefineFont() : TSWFObject(tagDefineFont) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return FontID; }

    // A new glyph that the tag keeps.
    TSWFShapeRecords& AddGlyph();
    // A glyph that the caller keeps; it must outlive every write of the tag.
    void LendGlyph(TSWFShapeRecords& glyph) { GlyphShapeTable.push_back(&glyph); }
    // Writes one glyph shape: widths byte (one fill bit, no line bits),
    // records, end record, alignment. With selectFill1 (DefineFont2) every
    // style change selects fill style 1 and the line style; asStored writes
    // the style changes as they are, and the end record's padding.
    static void WriteGlyph(TBitsEngine& engine, TSWFShapeRecords& glyph, bool selectFill1, bool asStored = false);

    uint16_t FontID = 0;
    // Glyph outlines in glyph order. Not owned: each entry is one of the
    // tag's own glyphs (AddGlyph) or one lent by the caller (LendGlyph).
    std::vector<TSWFShapeRecords*> GlyphShapeTable;
    // Glyphs read from a file are written back as they were stored: their
    // style changes are not made to select fill style 1 (Flash's glyphs
    // select fill style 0).
    bool GlyphRecordsAsStored = false;

protected:
    // WriteGlyph of the glyph at index, naming it in an error.
    void WriteGlyphAt(TBitsEngine& engine, size_t index, bool selectFill1) const;
    // The glyph shapes as a list field.
    void GlyphFields(FieldVisitor& v);
    explicit TSWFDefineFont(uint16_t tagID) : TSWFObject(tagID) {}
    // Reads one glyph shape into a new glyph of the tag.
    void ReadGlyph(TBitsEngine& engine);

private:
    std::vector<std::unique_ptr<TSWFShapeRecords>> ownGlyphs_;
};

class TSWFDefineFont2 : public TSWFDefineFont {
public:
    TSWFDefineFont2() : TSWFDefineFont(tagDefineFont2) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 3; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::vector<TSWFKerningRecord>& GetKerningTable() { return KerningTable; }
    // What the content asks of the flags: codes above 255 need wide codes;
    // glyphs whose offsets pass 65535 need wide offsets.
    bool NeedsWideCodes() const;
    bool NeedsWideOffsets() const;

    std::vector<uint16_t> CodeTable;
    std::vector<int16_t> FontAdvanceTable;
    uint16_t FontAscent = 0;
    std::vector<TSWFRect> FontBoundsTable;
    uint16_t FontDescent = 0;
    bool FontFlagsANSI = false;
    bool FontFlagsBold = false;
    bool FontFlagsHasLayout = false;
    bool FontFlagsItalic = false;
    bool FontFlagsShiftJIS = false;
    bool FontFlagsSmallText = false;
    bool FontFlagsWideCodes = false;
    bool FontFlagsWideOffsets = false;
    std::vector<TSWFKerningRecord> KerningTable;
    int16_t FontLeading = 0;
    // UTF-8; written as the file's version stores text, in at most 255 bytes.
    std::string FontName;
    // Zero bytes stored after the name within its length (some tools count
    // the terminating zero).
    uint8_t FontNameZeros = 0;
    // A font of no glyphs may leave out the offset of its (empty) code
    // table, as Flash does for device fonts.
    bool NoCodeTableOffset = false;
    uint16_t KerningCount = 0;
    uint8_t LanguageCode = 0;
    // Glyphs lent in their written form (each a SHAPE as WriteGlyph writes it
    // for this tag), written in place of GlyphShapeTable, which must be empty
    // then. Not owned: the bytes must outlive every write of the tag.
    std::vector<std::span<const uint8_t>> WrittenGlyphShapes;

protected:
    explicit TSWFDefineFont2(uint16_t tagID) : TSWFDefineFont(tagID) {}
};

// DefineFont2's layout for glyphs drawn in an em square of 20 × 1024 units:
// the shape records are the same, their coordinates twentieths of a unit.
class TSWFDefineFont3 : public TSWFDefineFont2 {
public:
    TSWFDefineFont3() : TSWFDefineFont2(tagDefineFont3) {}
    uint8_t RequiredVersion() const override { return 8; }
};

}  // namespace marblewick
