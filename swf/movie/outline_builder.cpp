/*
 * Turns pen moves, lines and curves into a caller-owned list of shape records. Each drawing call
 * first makes sure that the opening style change exists, then wraps the list in a short-lived sink
 * and passes it, with the builder itself, to the shared edge_drawing templates, which hold the
 * drawing rules. Mirroring works afterwards on the stored records. The line splitter stands apart
 * and hands its pieces to a plain callback.
 */
#include <marblewick/swf/movie/outline_builder.h>

#include <algorithm>
#include <cmath>

#include "swf/core/rounding.h"
#include "swf/movie/edge_drawing.h"
#include <marblewick/swf/core/swf_stream.h>

namespace marblewick {
namespace {

using edge_drawing::Wrap;

// Rounds up only for a value of zero or more and a positive divisor, which is why SplitLine passes
// absolute lengths: 65535 / 65535 gives 1, 65536 / 65535 gives 2, and 0 gives 0.
int64_t CeilDiv(int64_t value, int64_t divisor) { return (value + divisor - 1) / divisor; }

// Nearest integer, ties to even, in extended precision.
int64_t RoundLong(long double value) { return static_cast<int64_t>(RoundHalfEven(value)); }

// The edge drawer's sink over a list of shape records.
class RecordSink {
public:
    explicit RecordSink(TSWFShapeRecords& records) : records_(records) {}
    TSWFStyleChangeRecord& StyleChange() {
        // A style change at the end of the list is used again, so two moves in a row leave one
        // record holding the later point.
        if (!records_.empty() && records_.back()->ShapeRecordKind == shapeStyleChange) {
            return static_cast<TSWFStyleChangeRecord&>(*records_.back());
        }
        // The list owns the record through a pointer, so the reference returned stays good while
        // the list grows, until the record is removed.
        records_.push_back(std::make_unique<TSWFStyleChangeRecord>());
        return static_cast<TSWFStyleChangeRecord&>(*records_.back());
    }
    size_t Count() const { return records_.size(); }
    void SetMove(TSWFStyleChangeRecord& change, int32_t x, int32_t y) {
        change.DeltaX = x;
        change.DeltaY = y;
        change.StateMoveTo = true;
    }
    TSWFStraightEdgeRecord* Straight(int32_t dx, int32_t dy) {
        records_.push_back(std::make_unique<TSWFStraightEdgeRecord>(dx, dy));
        return static_cast<TSWFStraightEdgeRecord*>(records_.back().get());
    }
    TSWFCurvedEdgeRecord* Curved(int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
        auto curve = std::make_unique<TSWFCurvedEdgeRecord>();
        curve->ControlDeltaX = cx;
        curve->ControlDeltaY = cy;
        curve->AnchorDeltaX = ax;
        curve->AnchorDeltaY = ay;
        records_.push_back(std::move(curve));
        return static_cast<TSWFCurvedEdgeRecord*>(records_.back().get());
    }

private:
    TSWFShapeRecords& records_;  // not owned
};

}  // namespace

TFlashEdges::TFlashEdges(TSWFShapeRecords& records, Opening opening) : Records(&records) {
    if (opening == OpenNow) Open();
}

void TFlashEdges::Open() {
    // Lets every drawing call begin with Open at no cost. Without the flag, a call made after an
    // edge would append a further style change each time.
    if (opened_) return;
    opened_ = true;
    RecordSink(*Records).StyleChange().StateFillStyle1 = true;
}

uint8_t TFlashEdges::UnitFactor() const { return (RawUnits || !Owner) ? 1 : Owner->PixelMultiplier; }

void TFlashEdges::Clear(Opening opening) {
    // The flag has to fall together with the records; if it stayed set, the next drawing call
    // would skip the opening style change that selects fill style 1.
    Records->clear();
    opened_ = false;
    if (opening == OpenNow) Open();
}

TSWFStyleChangeRecord& TFlashEdges::CurrentStyleChange() {
    Open();
    return RecordSink(*Records).StyleChange();
}

TSWFStyleChangeRecord& TFlashEdges::MoveTo(int32_t x, int32_t y) {
    Open();
    RecordSink sink(*Records);
    return edge_drawing::MoveTo(*this, sink, x, y, UnitFactor());
}

void SplitLine(int64_t dx, int64_t dy, void (*piece)(void* context, int32_t dx, int32_t dy), void* context) {
    // The count is not capped, so a very long line still adds up to its full
    // length.
    const int64_t pieces = std::max(CeilDiv(std::abs(dx), 65535), CeilDiv(std::abs(dy), 65535));
    const long double stepX = static_cast<long double>(dx) / pieces;
    const long double stepY = static_cast<long double>(dy) / pieces;
    for (int64_t k = 1; k <= pieces; ++k) {
        // Each piece is the difference of two rounded running totals, so rounding errors cancel
        // and the pieces add up exactly. A dx of 131071 needs 3 pieces: the totals 43690, 87381
        // and 131071 give 43690, 43691 and 43690. A line of no length has no pieces and never
        // reaches the callback.
        piece(context, Wrap(RoundLong(stepX * k) - RoundLong(stepX * (k - 1))),
              Wrap(RoundLong(stepY * k) - RoundLong(stepY * (k - 1))));
    }
}

TSWFStraightEdgeRecord* TFlashEdges::LineTo(int32_t x, int32_t y) {
    Open();
    RecordSink sink(*Records);
    return edge_drawing::LineTo(*this, sink, x, y, UnitFactor());
}

TSWFStraightEdgeRecord* TFlashEdges::LineBy(int32_t dx, int32_t dy) {
    Open();
    RecordSink sink(*Records);
    return edge_drawing::LineBy(*this, sink, dx, dy, UnitFactor());
}

TSWFCurvedEdgeRecord* TFlashEdges::CurveTo(int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY) {
    Open();
    RecordSink sink(*Records);
    return edge_drawing::CurveTo(*this, sink, controlX, controlY, anchorX, anchorY, UnitFactor());
}

void TFlashEdges::ClosePath() {
    Open();
    RecordSink sink(*Records);
    edge_drawing::ClosePath(*this, sink);
}

// Changing signs is enough, because edges hold deltas and moves hold points measured from the
// origin. Only the records change, not the builder's pen, so mirror after the last drawing call.
void TFlashEdges::Mirror(bool flipX, bool flipY) {
    for (auto& record : *Records) {
        // The negation is done in 64 bits, since the lowest int32_t has no positive counterpart.
        if (auto* edge = dynamic_cast<TSWFStraightEdgeRecord*>(record.get())) {
            // Style changes are straight-edge records too: their delta is the move-to point.
            if (flipX) edge->DeltaX = Wrap(-int64_t{edge->DeltaX});
            if (flipY) edge->DeltaY = Wrap(-int64_t{edge->DeltaY});
        } else if (auto* curve = dynamic_cast<TSWFCurvedEdgeRecord*>(record.get())) {
            if (flipX) {
                curve->ControlDeltaX = Wrap(-int64_t{curve->ControlDeltaX});
                curve->AnchorDeltaX = Wrap(-int64_t{curve->AnchorDeltaX});
            }
            if (flipY) {
                curve->ControlDeltaY = Wrap(-int64_t{curve->ControlDeltaY});
                curve->AnchorDeltaY = Wrap(-int64_t{curve->AnchorDeltaY});
            }
        }
    }
}

}  // namespace marblewick
