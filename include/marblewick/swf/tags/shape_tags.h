// The shape characters: DefineShape (RGB colours, at most 255 styles),
// DefineShape2 (more styles), DefineShape3 (RGBA colours) and DefineShape4
// (line caps, joins and fills, focal gradients, and the bounds without the
// lines). Each holds its bounds, the fill and line style arrays and the
// shape records.
#pragma once

#include <cstdint>

#include <marblewick/swf/core/geometry_records.h>
#include <marblewick/swf/tags/shape_records.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFDefineShape : public TSWFObject {
public:
    TSWFDefineShape() : TSWFObject(tagDefineShape) {}
    void Assign(const TBasedSWFObject& source) override;
    // The tag's own version, or 8 when a bitmap fill is not smoothed.
    uint8_t RequiredVersion() const override;
    // A style index that selects no style of the arrays in force throws
    // FormatError.
    void ReadBody(TBitsEngine& engine) override;
    // The style index widths of the records follow from the style arrays;
    // the shape's colours take the tag's form (RGBA in DefineShape3).
    // Throws ValueError for more styles than the tag can hold,
    // and for a style index that selects no style.
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return ShapeId; }

    // Colours are RGBA (DefineShape3 and 4).
    bool HasAlpha() const { return TagID == tagDefineShape3 || TagID == tagDefineShape4; }
    // Line styles take the second form (DefineShape4).
    bool LineStyles2() const { return TagID == tagDefineShape4; }
    // Style counts may go past 255 (DefineShape2 and 3).
    bool ExtendedStyleCounts() const { return TagID != tagDefineShape; }

    uint16_t ShapeId = 0;
    TSWFRect ShapeBounds;
    TSWFFillStyles FillStyles;
    TSWFLineStyles LineStyles;
    TSWFShapeRecords ShapeRecords;  // ends with an end record once read
    // The records' first index widths as stored, where other than the
    // style arrays need (none: the narrowest). The records' indices must
    // fit them (ValueError).
    std::optional<uint8_t> StoredFillBits;
    std::optional<uint8_t> StoredLineBits;

protected:
    explicit TSWFDefineShape(uint16_t tagID) : TSWFObject(tagID) {}
    virtual uint8_t TagVersion() const { return 1; }
    // What a form stores between the bounds and the styles.
    virtual void ReadAfterBounds(TBitsEngine&) {}
    virtual void WriteAfterBounds(TBitsEngine&) {}
    virtual void FieldsAfterBounds(FieldVisitor&) {}
};

class TSWFDefineShape2 : public TSWFDefineShape {
public:
    TSWFDefineShape2() : TSWFDefineShape(tagDefineShape2) {}

protected:
    uint8_t TagVersion() const override { return 2; }
};

class TSWFDefineShape3 : public TSWFDefineShape {
public:
    TSWFDefineShape3() : TSWFDefineShape(tagDefineShape3) {}

protected:
    uint8_t TagVersion() const override { return 3; }
};

class TSWFDefineShape4 : public TSWFDefineShape {
public:
    TSWFDefineShape4() : TSWFDefineShape(tagDefineShape4) {}
    void Assign(const TBasedSWFObject& source) override;

    // The bounds of the edges alone, without the lines' widths.
    TSWFRect EdgeBounds;
    bool UsesFillWindingRule = false;  // non-zero fill rule (version 10)
    bool UsesNonScalingStrokes = false;
    bool UsesScalingStrokes = false;
    uint8_t Reserved = 0;  // the flag byte's top five bits

protected:
    uint8_t TagVersion() const override { return UsesFillWindingRule ? 10 : 8; }
    void ReadAfterBounds(TBitsEngine& engine) override;
    void WriteAfterBounds(TBitsEngine& engine) override;
    void FieldsAfterBounds(FieldVisitor& v) override;
};

}  // namespace marblewick
