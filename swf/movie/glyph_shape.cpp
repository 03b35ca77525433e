#include "swf/movie/glyph_shape.h"

#include <algorithm>
#include <bit>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/movie/outline_builder.h>
#include <marblewick/swf/tags/font_tags.h>

namespace marblewick {
namespace {

// Integer arithmetic wraps to 32 bits, as TFlashEdges' does.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(value); }

uint32_t Magnitude(int32_t value) {
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// SignedBitCount of the larger magnitude, as the record writers count.
int SignedWidth(uint32_t magnitude) { return magnitude == 0 ? 0 : std::bit_width(magnitude) + 1; }

// EdgeWidth, without its general path for the usual deltas.
int EdgeBits(int32_t a, int32_t b) {
    const int usual = SignedWidth(std::max(Magnitude(a), Magnitude(b)));
    return usual <= 17 ? usual : EdgeWidth({a, b});
}

int EdgeBits(int32_t a, int32_t b, int32_t c, int32_t d) {
    const int usual = SignedWidth(std::max(std::max(Magnitude(a), Magnitude(b)), std::max(Magnitude(c), Magnitude(d))));
    return usual <= 17 ? usual : EdgeWidth({a, b, c, d});
}

// Bits, most significant first, into bytes at a position with room enough
// for them.
class BitPacker {
public:
    explicit BitPacker(uint8_t* at) : at_(at) {}

    // The low count bits of value (count 0 writes nothing; at most 32, as
    // the bits engine writes).
    void Put(int32_t value, int count) {
        count = std::min(count, 32);
        const uint64_t bits = static_cast<uint32_t>(value) & ((uint64_t{1} << count) - 1);
        buffer_ = (buffer_ << count) | bits;
        used_ += count;
        if (used_ >= 32) {
            used_ -= 32;
            const auto word = static_cast<uint32_t>(buffer_ >> used_);
            at_[0] = static_cast<uint8_t>(word >> 24);
            at_[1] = static_cast<uint8_t>(word >> 16);
            at_[2] = static_cast<uint8_t>(word >> 8);
            at_[3] = static_cast<uint8_t>(word);
            at_ += 4;
        }
    }
    // What is held, the last byte padded with zero bits; returns the end.
    uint8_t* Flush() {
        while (used_ >= 8) {
            used_ -= 8;
            *at_++ = static_cast<uint8_t>(buffer_ >> used_);
        }
        if (used_ > 0) *at_++ = static_cast<uint8_t>(buffer_ << (8 - used_));
        used_ = 0;
        buffer_ = 0;
        return at_;
    }

private:
    uint8_t* at_;
    uint64_t buffer_ = 0;  // the last used_ bits are pending, fewer than 32
    int used_ = 0;
};

}  // namespace

void TFlatEdges::Clear() {
    records_.clear();
    records_.push_back(TFlatEdge{});
    penX_ = penY_ = startX_ = startY_ = 0;
}

void TFlatEdges::MoveTo(int32_t x, int32_t y) {
    if (records_.empty() || records_.back().Kind != shapeStyleChange) records_.push_back(TFlatEdge{});
    if (x == penX_ && y == penY_ && records_.size() <= 1) return;
    TFlatEdge& change = records_.back();
    penX_ = x;
    penY_ = y;
    change.A = x;
    change.B = y;
    change.MoveTo = true;
    startX_ = x;
    startY_ = y;
}

void TFlatEdges::AddLine(int64_t dx, int64_t dy) {
    SplitLine(dx, dy, [this](int32_t x, int32_t y) { records_.push_back(TFlatEdge{shapeStraightEdge, false, x, y}); });
}

void TFlatEdges::LineTo(int32_t x, int32_t y) {
    AddLine(int64_t{x} - penX_, int64_t{y} - penY_);
    penX_ = x;
    penY_ = y;
}

void TFlatEdges::CurveTo(int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY) {
    if (anchorX == penX_ && anchorY == penY_) return;
    const int32_t cx = Wrap(int64_t{controlX} - penX_);
    const int32_t cy = Wrap(int64_t{controlY} - penY_);
    const int32_t ax = Wrap(int64_t{anchorX} - controlX);
    const int32_t ay = Wrap(int64_t{anchorY} - controlY);
    // A curve whose points lie on one line is a straight edge.
    if (cx == 0 && cy == 0) {
        AddLine(ax, ay);
    } else if (cy == 0 && ay == 0) {
        AddLine(Wrap(int64_t{cx} + ax), 0);
    } else if (cx == 0 && ax == 0) {
        AddLine(0, Wrap(int64_t{cy} + ay));
    } else {
        records_.push_back(TFlatEdge{shapeCurvedEdge, false, cx, cy, ax, ay});
    }
    penX_ = anchorX;
    penY_ = anchorY;
}

void TFlatEdges::ClosePath() {
    if (penX_ == startX_ && penY_ == startY_) return;
    LineTo(startX_, startY_);
}

void TFlatEdges::Mirror(bool flipX, bool flipY) {
    for (TFlatEdge& record : records_) {
        if (flipX) record.A = Wrap(-int64_t{record.A});
        if (flipY) record.B = Wrap(-int64_t{record.B});
        if (record.Kind == shapeCurvedEdge) {
            if (flipX) record.C = Wrap(-int64_t{record.C});
            if (flipY) record.D = Wrap(-int64_t{record.D});
        }
    }
}

void EncodeFont2Glyph(std::span<const TFlatEdge> records, std::vector<uint8_t>& out) {
    // Room for the most the records can take: 74 bits a record, the widths
    // byte, the end record and a word the packer may write ahead.
    const size_t start = out.size();
    out.resize(start + 1 + 10 * records.size() + 8);
    out[start] = 0x10;  // one fill bit, no line bits
    BitPacker bits(out.data() + start + 1);
    for (const TFlatEdge& record : records) {
        switch (record.Kind) {
            case shapeStyleChange:
                // No new styles; line style (0 bits), fill style 1 selected.
                bits.Put(0b00110, 5);
                bits.Put(record.MoveTo, 1);
                if (record.MoveTo) {
                    const int m = SignedWidth(std::max(Magnitude(record.A), Magnitude(record.B)));
                    bits.Put(m, 5);
                    bits.Put(record.A, m);
                    bits.Put(record.B, m);
                }
                bits.Put(1, 1);
                break;
            case shapeStraightEdge: {
                if (record.A == 0 && record.B == 0) break;
                const int n = EdgeBits(record.A, record.B);
                bits.Put(0b11, 2);
                bits.Put(n - 2, 4);
                if (record.A != 0 && record.B != 0) {
                    bits.Put(1, 1);
                    bits.Put(record.A, n);
                    bits.Put(record.B, n);
                } else {
                    bits.Put(0, 1);
                    bits.Put(record.A == 0, 1);
                    bits.Put(record.A == 0 ? record.B : record.A, n);
                }
                break;
            }
            case shapeCurvedEdge: {
                if (record.A == 0 && record.B == 0 && record.C == 0 && record.D == 0) break;
                const int n = EdgeBits(record.A, record.B, record.C, record.D);
                bits.Put(0b10, 2);
                bits.Put(n - 2, 4);
                bits.Put(record.A, n);
                bits.Put(record.B, n);
                bits.Put(record.C, n);
                bits.Put(record.D, n);
                break;
            }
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
