#include "swf/movie/glyph_shape.h"

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/tags/font_tags.h>
#include "swf/core/bit_packer.h"
#include "swf/movie/edge_drawing.h"
#include "swf/tags/shape_record_bits.h"

namespace marblewick {

// The edge drawer's sink over flat records.
class TFlatEdges::Sink {
public:
    explicit Sink(std::vector<TFlatEdge>& records) : records_(records) {}
    TFlatEdge& StyleChange() {
        if (records_.empty() || records_.back().Kind != shapeStyleChange) records_.push_back(TFlatEdge{});
        return records_.back();
    }
    size_t Count() const { return records_.size(); }
    void SetMove(TFlatEdge& change, int32_t x, int32_t y) {
        change.A = x;
        change.B = y;
        change.MoveTo = true;
    }
    void Straight(int32_t dx, int32_t dy) { records_.push_back(TFlatEdge{shapeStraightEdge, false, dx, dy}); }
    void Curved(int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
        records_.push_back(TFlatEdge{shapeCurvedEdge, false, cx, cy, ax, ay});
    }

private:
    std::vector<TFlatEdge>& records_;  // not owned
};

void TFlatEdges::Clear() {
    records_.clear();
    records_.push_back(TFlatEdge{});
    pen_ = Pen{};
}

void TFlatEdges::MoveTo(int32_t x, int32_t y) {
    Sink sink(records_);
    edge_drawing::MoveTo(pen_, sink, x, y, 1);
}

void TFlatEdges::LineTo(int32_t x, int32_t y) {
    Sink sink(records_);
    edge_drawing::LineTo(pen_, sink, x, y, 1);
}

void TFlatEdges::CurveTo(int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY) {
    Sink sink(records_);
    edge_drawing::CurveTo(pen_, sink, controlX, controlY, anchorX, anchorY, 1);
}

void TFlatEdges::ClosePath() {
    Sink sink(records_);
    edge_drawing::ClosePath(pen_, sink);
}

void TFlatEdges::Mirror(bool flipX, bool flipY) {
    for (TFlatEdge& record : records_) {
        if (flipX) record.A = edge_drawing::Wrap(-int64_t{record.A});
        if (flipY) record.B = edge_drawing::Wrap(-int64_t{record.B});
        if (record.Kind == shapeCurvedEdge) {
            if (flipX) record.C = edge_drawing::Wrap(-int64_t{record.C});
            if (flipY) record.D = edge_drawing::Wrap(-int64_t{record.D});
        }
    }
}

void EncodeFont2Glyph(std::span<const TFlatEdge> records, std::vector<uint8_t>& out) {
    // Room for the most the records can take: 74 bits a record, the widths
    // byte, the end record and a word the packer may write ahead.
    const size_t start = out.size();
    out.resize(start + 1 + 10 * records.size() + 8);
    out[start] = 0x10;  // one fill bit, no line bits
    TBitPacker bits(out.data() + start + 1);
    for (const TFlatEdge& record : records) {
        switch (record.Kind) {
            case shapeStyleChange:
                // No new styles; line style (0 bits), fill style 1 selected.
                bits.Put(0b00110, 5);
                bits.Put(record.MoveTo, 1);
                if (record.MoveTo) shape_bits::Move(bits, shape_bits::MoveBits(record.A, record.B), record.A, record.B);
                bits.Put(1, 1);
                break;
            case shapeStraightEdge:
                shape_bits::StraightEdge(bits, record.A, record.B);
                break;
            case shapeCurvedEdge:
                shape_bits::CurvedEdge(bits, record.A, record.B, record.C, record.D);
                break;
            default:
                break;
        }
    }
    bits.Put(0, 6);  // end record
    out.resize(static_cast<size_t>(bits.Flush() - out.data()));
}

std::vector<uint8_t> EncodeFont2Glyph(TSWFShapeRecords& records) {
    MemoryStream stream;
    TBitsEngine engine(stream);
    TSWFDefineFont::WriteGlyph(engine, records, true);
    return stream.Bytes();
}

}  // namespace marblewick
