// Glyph outlines drawn straight into the form a DefineFont2 writes them in.
// TFlatEdges draws through the same edge drawer as TFlashEdges (the same
// records, the same rounding) but keeps the records flat in one reusable
// array instead of one heap object each; EncodeFont2Glyph then writes them
// as the glyph's SHAPE through the records' own encoder.
// A font being written loads its glyphs this way: each glyph then costs the
// bytes it is written as, and no more.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <marblewick/swf/tags/shape_records.h>

namespace marblewick {

// One shape record, flat: a style change (its move, when MoveTo), a straight
// edge (A, B) or a curved edge (control A, B; anchor C, D).
struct TFlatEdge {
    ShapeRecordKinds Kind = shapeStyleChange;
    bool MoveTo = false;
    int32_t A = 0, B = 0, C = 0, D = 0;
};

// The drawing calls of TFlashEdges for a glyph (no owner, so no unit factor),
// appending flat records.
class TFlatEdges {
public:
    TFlatEdges() { Clear(); }

    // Back to a fresh glyph: one style change, the pen at the origin.
    void Clear();
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    void CurveTo(int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY);
    void ClosePath();
    void Mirror(bool flipX, bool flipY);

    const std::vector<TFlatEdge>& Records() const { return records_; }

private:
    class Sink;
    struct Pen {
        int32_t PenX = 0, PenY = 0, StartX = 0, StartY = 0;
    };

    std::vector<TFlatEdge> records_;
    Pen pen_;
};

// Appends the SHAPE that TSWFDefineFont2 writes for these records: one fill
// bit and no line bits, every style change selecting fill style 1, an end
// record, whole bytes.
void EncodeFont2Glyph(std::span<const TFlatEdge> records, std::vector<uint8_t>& out);

// The same for a record list, through the tag's own glyph writer (which sets
// the style flags of its style changes as it writes them).
std::vector<uint8_t> EncodeFont2Glyph(TSWFShapeRecords& records);

}  // namespace marblewick
