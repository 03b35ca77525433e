#include "swf/movie/glyph_shape.h"

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/tags/font_tags.h>
#include "swf/core/bit_packer.h"
#include "swf/movie/edge_drawing.h"
#include "swf/movie/outline_drawer.h"
#include "platform/outline_walk.h"
#include "swf/tags/shape_record_bits.h"

namespace marblewick {

// The edge drawer's sink over the writer: a record is written when the next
// one starts, since a style change may still take a move.
class TGlyphShapeWriter::Sink {
public:
    explicit Sink(TGlyphShapeWriter& writer) : writer_(writer) {}
    Change& StyleChange() {
        if (!writer_.changePending_) {
            writer_.change_ = Change{};
            writer_.changePending_ = true;
            ++writer_.records_;
        }
        return writer_.change_;
    }
    size_t Count() const { return writer_.records_; }
    void SetMove(Change& change, int32_t x, int32_t y) {
        change.MoveTo = true;
        change.X = x;
        change.Y = y;
    }
    void Straight(int32_t dx, int32_t dy) { writer_.Straight(dx, dy); }
    void Curved(int32_t cx, int32_t cy, int32_t ax, int32_t ay) { writer_.Curved(cx, cy, ax, ay); }

private:
    TGlyphShapeWriter& writer_;
};

namespace {

// y mirrored, wrapping as the format's integers do.
int32_t Flip(int32_t value) { return edge_drawing::Wrap(-int64_t{value}); }

}  // namespace

void TGlyphShapeWriter::Begin(std::vector<uint8_t>& out) {
    out_ = &out;
    at_ = out.size();
    buffer_ = 0x10;  // one fill bit, no line bits
    used_ = 8;
    pen_ = Pen{};
    change_ = Change{};
    changePending_ = true;
    records_ = 1;
}

// Room for one record (a glyph's coordinates are 16-bit, so at most 80
// bits) and the words the packer holds. The output may hold many glyphs
// before this one: it grows by a few records at a time (the vector's
// capacity by its own steps), never in proportion to what it holds, as End
// cuts it back to what was written.
uint8_t* TGlyphShapeWriter::Room() {
    constexpr size_t kRecord = 24;
    constexpr size_t kStep = 16 * kRecord;
    if (out_->size() < at_ + kRecord) out_->resize(at_ + kStep);
    return out_->data() + at_;
}

// The writer as a bit sink for one record, its state held in a packer of
// its own: a store through the output bytes could, for all the compiler
// knows, change the writer's fields, which it would then read again after
// every byte.
class TGlyphShapeWriter::Bits {
public:
    explicit Bits(TGlyphShapeWriter& writer) : writer_(writer), packer_(writer.Room(), writer.buffer_, writer.used_) {}
    ~Bits() {
        writer_.at_ = static_cast<size_t>(packer_.At() - writer_.out_->data());
        writer_.buffer_ = packer_.Buffer();
        writer_.used_ = packer_.Used();
    }
    Bits(const Bits&) = delete;
    Bits& operator=(const Bits&) = delete;

    [[gnu::always_inline]] void Put(int32_t value, int count) { packer_.Put(value, count); }

private:
    TGlyphShapeWriter& writer_;
    TBitPacker packer_;
};

void TGlyphShapeWriter::WriteChange() {
    changePending_ = false;
    Bits bits(*this);
    // No new styles; line style (0 bits), fill style 1 selected.
    bits.Put(0b00110, 5);
    bits.Put(change_.MoveTo, 1);
    if (change_.MoveTo) {
        const int32_t y = Flip(change_.Y);
        shape_bits::Move(bits, shape_bits::MoveBits(change_.X, y), change_.X, y);
    }
    bits.Put(1, 1);
}

void TGlyphShapeWriter::Straight(int32_t dx, int32_t dy) {
    if (changePending_) WriteChange();
    ++records_;
    Bits bits(*this);
    shape_bits::StraightEdge(bits, dx, Flip(dy));
}

void TGlyphShapeWriter::Curved(int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
    if (changePending_) WriteChange();
    ++records_;
    Bits bits(*this);
    shape_bits::CurvedEdge(bits, cx, Flip(cy), ax, Flip(ay));
}

void TGlyphShapeWriter::MoveTo(int32_t x, int32_t y) {
    Sink sink(*this);
    edge_drawing::MoveTo(pen_, sink, x, y, 1);
}

void TGlyphShapeWriter::LineTo(int32_t x, int32_t y) {
    Sink sink(*this);
    edge_drawing::LineTo(pen_, sink, x, y, 1);
}

void TGlyphShapeWriter::CurveTo(int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY) {
    Sink sink(*this);
    edge_drawing::CurveTo(pen_, sink, controlX, controlY, anchorX, anchorY, 1);
}

void TGlyphShapeWriter::ClosePath() {
    Sink sink(*this);
    edge_drawing::ClosePath(pen_, sink);
}

void TGlyphShapeWriter::End() {
    if (changePending_) WriteChange();
    TBitPacker packer(Room(), buffer_, used_);
    packer.Put(0, 6);  // end record
    out_->resize(static_cast<size_t>(packer.Flush() - out_->data()));
    used_ = 0;
    buffer_ = 0;
    out_ = nullptr;
}

void WriteGlyphShape(const FaceOutline& outline, double scale, const TMat2& transform, OutlineWalkScratch& scratch,
                     std::vector<uint8_t>& out) {
    TGlyphShapeWriter writer;
    OutlineDrawer<TGlyphShapeWriter> drawer(writer);
    writer.Begin(out);
    WalkOutline(outline, scale, transform, drawer, scratch);
    writer.End();
}

std::vector<uint8_t> EncodeFont2Glyph(TSWFShapeRecords& records) {
    MemoryStream stream;
    TBitsEngine engine(stream);
    TSWFDefineFont::WriteGlyph(engine, records, true);
    return stream.Bytes();
}

}  // namespace marblewick
