#include <marblewick/swf/movie/outline_builder.h>

#include <algorithm>
#include <cmath>

#include "swf/core/rounding.h"
#include <marblewick/swf/core/swf_stream.h>

namespace marblewick {
namespace {

// Integer arithmetic of the builder wraps to 32 bits, as the format's
// integers do, instead of overflowing.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(value); }

int32_t Scaled(int64_t value, uint8_t factor) { return Wrap(value * factor); }

int64_t CeilDiv(int64_t value, int64_t divisor) { return (value + divisor - 1) / divisor; }

// Nearest integer, ties to even, in extended precision.
int64_t RoundLong(long double value) { return static_cast<int64_t>(RoundHalfEven(value)); }

// Runs body with RawUnits switched on, then restores it.
template <typename Body>
auto WithRawUnits(TFlashEdges& edges, Body body) {
    const bool saved = edges.RawUnits;
    edges.RawUnits = true;
    struct Restore {
        TFlashEdges& edges;
        bool saved;
        ~Restore() { edges.RawUnits = saved; }
    } restore{edges, saved};
    return body();
}

}  // namespace

TFlashEdges::TFlashEdges(TSWFShapeRecords& records) : Records(&records) {
    CurrentStyleChange().StateFillStyle1 = true;
}

uint8_t TFlashEdges::UnitFactor() const { return (RawUnits || !Owner) ? 1 : Owner->PixelMultiplier; }

TSWFStyleChangeRecord& TFlashEdges::CurrentStyleChange() {
    if (!Records->empty()) {
        if (auto* change = dynamic_cast<TSWFStyleChangeRecord*>(Records->back().get())) return *change;
    }
    Records->push_back(std::make_unique<TSWFStyleChangeRecord>());
    return static_cast<TSWFStyleChangeRecord&>(*Records->back());
}

TSWFStyleChangeRecord& TFlashEdges::MoveTo(int32_t x, int32_t y) {
    TSWFStyleChangeRecord& change = CurrentStyleChange();
    if (x == PenX && y == PenY && Records->size() <= 1) return change;
    const uint8_t f = UnitFactor();
    PenX = Scaled(x, f);
    PenY = Scaled(y, f);
    change.DeltaX = PenX;
    change.DeltaY = PenY;
    change.StateMoveTo = true;
    StartX = PenX;
    StartY = PenY;
    return change;
}

void SplitLine(int64_t dx, int64_t dy, void (*piece)(void* context, int32_t dx, int32_t dy), void* context) {
    // The count is not capped, so a very long line still adds up to its full
    // length.
    const int64_t pieces = std::max(CeilDiv(std::abs(dx), 65535), CeilDiv(std::abs(dy), 65535));
    const long double stepX = static_cast<long double>(dx) / pieces;
    const long double stepY = static_cast<long double>(dy) / pieces;
    for (int64_t k = 1; k <= pieces; ++k) {
        piece(context, Wrap(RoundLong(stepX * k) - RoundLong(stepX * (k - 1))),
              Wrap(RoundLong(stepY * k) - RoundLong(stepY * (k - 1))));
    }
}

TSWFStraightEdgeRecord* TFlashEdges::AddLine(int64_t dx, int64_t dy) {
    TSWFStraightEdgeRecord* last = nullptr;
    SplitLine(dx, dy, [&](int32_t x, int32_t y) {
        auto edge = std::make_unique<TSWFStraightEdgeRecord>(x, y);
        last = edge.get();
        Records->push_back(std::move(edge));
    });
    return last;
}

TSWFStraightEdgeRecord* TFlashEdges::LineTo(int32_t x, int32_t y) {
    const uint8_t f = UnitFactor();
    const int32_t tx = Scaled(x, f);
    const int32_t ty = Scaled(y, f);
    TSWFStraightEdgeRecord* last = AddLine(int64_t{tx} - PenX, int64_t{ty} - PenY);
    PenX = tx;
    PenY = ty;
    return last;
}

TSWFStraightEdgeRecord* TFlashEdges::LineBy(int32_t dx, int32_t dy) {
    const uint8_t f = UnitFactor();
    const int32_t sx = Scaled(dx, f);
    const int32_t sy = Scaled(dy, f);
    TSWFStraightEdgeRecord* last = AddLine(sx, sy);
    PenX = Wrap(int64_t{PenX} + sx);
    PenY = Wrap(int64_t{PenY} + sy);
    return last;
}

TSWFCurvedEdgeRecord* TFlashEdges::CurveTo(int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY) {
    if (anchorX == PenX && anchorY == PenY) return nullptr;
    const uint8_t f = UnitFactor();
    auto curve = std::make_unique<TSWFCurvedEdgeRecord>();
    curve->ControlDeltaX = Wrap(int64_t{Scaled(controlX, f)} - PenX);
    curve->ControlDeltaY = Wrap(int64_t{Scaled(controlY, f)} - PenY);
    curve->AnchorDeltaX = Scaled(int64_t{anchorX} - controlX, f);
    curve->AnchorDeltaY = Scaled(int64_t{anchorY} - controlY, f);
    TSWFCurvedEdgeRecord* result = nullptr;
    const int32_t endX = Scaled(anchorX, f);
    const int32_t endY = Scaled(anchorY, f);
    if (curve->ControlDeltaX == 0 && curve->ControlDeltaY == 0) {
        WithRawUnits(*this, [&] { return LineBy(curve->AnchorDeltaX, curve->AnchorDeltaY); });
    } else if (curve->ControlDeltaY == 0 && curve->AnchorDeltaY == 0) {
        WithRawUnits(*this, [&] { return LineBy(Wrap(int64_t{curve->ControlDeltaX} + curve->AnchorDeltaX), 0); });
    } else if (curve->ControlDeltaX == 0 && curve->AnchorDeltaX == 0) {
        WithRawUnits(*this, [&] { return LineBy(0, Wrap(int64_t{curve->ControlDeltaY} + curve->AnchorDeltaY)); });
    } else {
        result = curve.get();
        Records->push_back(std::move(curve));
    }
    PenX = endX;
    PenY = endY;
    return result;
}

void TFlashEdges::ClosePath() {
    if (PenX == StartX && PenY == StartY) return;
    WithRawUnits(*this, [&] { return LineTo(StartX, StartY); });
}

void TFlashEdges::Mirror(bool flipX, bool flipY) {
    for (auto& record : *Records) {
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
