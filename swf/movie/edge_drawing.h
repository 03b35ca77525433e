// The one pen-style edge drawer: move, line, quadratic curve and close in
// absolute coordinates, turned into relative shape records. It is written
// once, on a record sink, for the shape records of TFlashEdges and for the
// flat records of the glyph fast path, so both draw the very same records.
//
// A pen has PenX, PenY, StartX and StartY (the start of the contour). A sink
// gives:
//   change = StyleChange()   the last record if it is a style change, else
//                            a new one appended
//   Count()                  the records so far
//   SetMove(change, x, y)    makes the change a move to (x, y)
//   Straight(dx, dy)         appends a straight edge; returns a pointer to
//                            it, or nothing (void) for a sink whose callers
//                            never ask
//   Curved(cx, cy, ax, ay)   appends a curved edge; returns as Straight
// Coordinates are scaled by a unit factor (20 for pixels, else 1); integer
// arithmetic wraps to 32 bits, as the format's integers do.
#pragma once

#include <cstdint>
#include <type_traits>

#include <marblewick/swf/movie/outline_builder.h>

namespace marblewick {
namespace edge_drawing {

inline int32_t Wrap(int64_t value) { return static_cast<int32_t>(value); }
inline int32_t Scaled(int64_t value, uint8_t factor) { return Wrap(value * factor); }

// Straight edges for a move of (dx, dy), already scaled, cut into pieces the
// records can state; the last made, or null when nothing moved.
template <typename Sink>
auto Line(Sink& sink, int64_t dx, int64_t dy) {
    using Made = decltype(sink.Straight(0, 0));
    if constexpr (std::is_void_v<Made>) {
        SplitLine(dx, dy, [&](int32_t x, int32_t y) { sink.Straight(x, y); });
    } else {
        Made last = nullptr;
        SplitLine(dx, dy, [&](int32_t x, int32_t y) { last = sink.Straight(x, y); });
        return last;
    }
}

template <typename Pen, typename Sink>
auto& MoveTo(Pen& pen, Sink& sink, int32_t x, int32_t y, uint8_t factor) {
    auto& change = sink.StyleChange();
    if (x == pen.PenX && y == pen.PenY && sink.Count() <= 1) return change;
    pen.PenX = Scaled(x, factor);
    pen.PenY = Scaled(y, factor);
    sink.SetMove(change, pen.PenX, pen.PenY);
    pen.StartX = pen.PenX;
    pen.StartY = pen.PenY;
    return change;
}

template <typename Pen, typename Sink>
auto LineTo(Pen& pen, Sink& sink, int32_t x, int32_t y, uint8_t factor) {
    const int32_t tx = Scaled(x, factor);
    const int32_t ty = Scaled(y, factor);
    const int64_t dx = int64_t{tx} - pen.PenX;
    const int64_t dy = int64_t{ty} - pen.PenY;
    pen.PenX = tx;
    pen.PenY = ty;
    return Line(sink, dx, dy);
}

template <typename Pen, typename Sink>
auto LineBy(Pen& pen, Sink& sink, int32_t dx, int32_t dy, uint8_t factor) {
    const int32_t sx = Scaled(dx, factor);
    const int32_t sy = Scaled(dy, factor);
    pen.PenX = Wrap(int64_t{pen.PenX} + sx);
    pen.PenY = Wrap(int64_t{pen.PenY} + sy);
    return Line(sink, sx, sy);
}

// One quadratic segment; a curve whose points lie on one line is drawn as a
// straight edge, else curved(cx, cy, ax, ay) makes the curved edge.
template <typename Pen, typename Sink, typename Curved>
void DrawCurve(Pen& pen, Sink& sink, int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY,
               uint8_t factor, Curved&& curved) {
    if (anchorX == pen.PenX && anchorY == pen.PenY) return;
    const int32_t cx = Wrap(int64_t{Scaled(controlX, factor)} - pen.PenX);
    const int32_t cy = Wrap(int64_t{Scaled(controlY, factor)} - pen.PenY);
    const int32_t ax = Scaled(int64_t{anchorX} - controlX, factor);
    const int32_t ay = Scaled(int64_t{anchorY} - controlY, factor);
    pen.PenX = Scaled(anchorX, factor);
    pen.PenY = Scaled(anchorY, factor);
    if (cx == 0 && cy == 0) {
        Line(sink, ax, ay);
    } else if (cy == 0 && ay == 0) {
        Line(sink, Wrap(int64_t{cx} + ax), 0);
    } else if (cx == 0 && ax == 0) {
        Line(sink, 0, Wrap(int64_t{cy} + ay));
    } else {
        curved(cx, cy, ax, ay);
    }
}

// DrawCurve on the sink's curved edges. Returns the curved edge made, or
// null (a straight edge, or an anchor at the pen), for a sink that returns
// one.
template <typename Pen, typename Sink>
auto CurveTo(Pen& pen, Sink& sink, int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY,
             uint8_t factor) {
    using Made = decltype(sink.Curved(0, 0, 0, 0));
    if constexpr (std::is_void_v<Made>) {
        DrawCurve(pen, sink, controlX, controlY, anchorX, anchorY, factor,
                  [&](int32_t cx, int32_t cy, int32_t ax, int32_t ay) { sink.Curved(cx, cy, ax, ay); });
    } else {
        Made made = nullptr;
        DrawCurve(pen, sink, controlX, controlY, anchorX, anchorY, factor,
                  [&](int32_t cx, int32_t cy, int32_t ax, int32_t ay) { made = sink.Curved(cx, cy, ax, ay); });
        return made;
    }
}

// A straight edge back to the start of the contour, unless the pen is there.
template <typename Pen, typename Sink>
void ClosePath(Pen& pen, Sink& sink) {
    if (pen.PenX == pen.StartX && pen.PenY == pen.StartY) return;
    LineTo(pen, sink, pen.StartX, pen.StartY, 1);
}

}  // namespace edge_drawing
}  // namespace marblewick
