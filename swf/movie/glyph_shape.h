// Glyph outlines drawn straight into the form a DefineFont2 writes them in.
// TGlyphShapeWriter draws through the same edge drawer as TFlashEdges (the
// same records, the same rounding) and writes each record's bits as it is
// made, with the records' own encoder, instead of keeping heap objects.
// A font being written loads its glyphs this way: each glyph then costs the
// bytes it is written as, and no more.
#pragma once

#include <cstdint>
#include <vector>

#include <marblewick/swf/tags/shape_records.h>
#include "platform/font_engine.h"

namespace marblewick {

struct OutlineWalkScratch;

// Draws a glyph straight into the SHAPE a DefineFont2 writes for it: the
// drawing calls of TFlashEdges (no owner, so no unit factor) make the same
// records through the same edge drawer, mirrored to y down, and each record
// is written as soon as it is known, with one fill bit and no line bits,
// every style change selecting fill style 1. Nothing is kept per record.
class TGlyphShapeWriter {
public:
    // Starts a glyph at the end of out: one style change, the pen at the
    // origin. out must stay alive and untouched until End.
    void Begin(std::vector<uint8_t>& out);
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    void CurveTo(int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY);
    void ClosePath();
    // Writes what is pending and the end record, in whole bytes.
    void End();

private:
    class Sink;
    class Bits;
    struct Pen {
        int32_t PenX = 0, PenY = 0, StartX = 0, StartY = 0;
    };
    // The last record while it is a style change: the next edge writes it.
    struct Change {
        bool MoveTo = false;
        int32_t X = 0, Y = 0;
    };

    uint8_t* Room();
    void WriteChange();
    void Straight(int32_t dx, int32_t dy);
    void Curved(int32_t cx, int32_t cy, int32_t ax, int32_t ay);

    std::vector<uint8_t>* out_ = nullptr;  // not owned
    size_t at_ = 0;                         // where the next whole word goes
    uint64_t buffer_ = 0;                   // the last used_ bits are pending
    int used_ = 0;
    Pen pen_;
    Change change_;
    bool changePending_ = false;
    size_t records_ = 0;
};

// Appends the SHAPE of a glyph's stored outline (font units times scale,
// under the outline transform): what TGlyphShapeWriter makes of it through
// the outline drawer, all in one place so that the compiler sees the whole
// path. scratch is reused from glyph to glyph.
void WriteGlyphShape(const FaceOutline& outline, double scale, const TMat2& transform, OutlineWalkScratch& scratch,
                     std::vector<uint8_t>& out);

// The same for a record list, through the tag's own glyph writer (which sets
// the style flags of its style changes as it writes them).
std::vector<uint8_t> EncodeFont2Glyph(TSWFShapeRecords& records);

}  // namespace marblewick
