// From the native outline's 16.16 points to a builder's integer drawing
// calls: points round to the nearest integer (ties to even), a spline's
// implied on-curve points are the rounded exact midpoints of their
// controls, and the end of a spline is cut to its integer part. One drawer
// for every builder, so that records drawn any way are the same.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "platform/font_engine.h"

namespace marblewick {

// A value in units of 1/2^shift to the nearest integer, ties to even: the
// rounding of its exact real value, done in integers.
inline int32_t RoundUnits(int64_t units, int shift) {
    const int64_t whole = units >> shift;  // floor
    const int64_t rest = units - (whole << shift);
    const int64_t half = int64_t{1} << (shift - 1);
    if (rest < half) return static_cast<int32_t>(whole);
    if (rest > half) return static_cast<int32_t>(whole + 1);
    return static_cast<int32_t>(whole % 2 == 0 ? whole : whole + 1);
}

inline int64_t Units(TFixed value) { return int64_t{value.Value} * 65536 + value.Fract; }

// The implied on-curve point between two control points, from their exact values.
inline int32_t Midpoint(TFixed a, TFixed b) { return RoundUnits(Units(a) + Units(b), 17); }

inline int32_t FixedToInt(TFixed value) {
    if (value.Fract == 0) return value.Value;
    return RoundUnits(Units(value), 16);
}

// Draws what the native outline holds into a builder of either kind; the
// caller mirrors it once the outline is complete.
template <typename Builder>
class OutlineDrawer final : public NativeOutlineSink {
public:
    explicit OutlineDrawer(Builder& builder) : builder_(builder) {}

    void StartContour(TFixed x, TFixed y) override { builder_.MoveTo(FixedToInt(x), FixedToInt(y)); }
    void Line(TFixed x, TFixed y) override { builder_.LineTo(FixedToInt(x), FixedToInt(y)); }
    void Spline(std::span<const std::pair<TFixed, TFixed>> points) override {
        auto [bx, by] = points[0];
        for (size_t i = 1; i < points.size(); ++i) {
            const auto [cx, cy] = points[i];
            const bool last = i + 1 == points.size();
            // The end of the last curve is cut to its integer part.
            const int32_t ex = last ? cx.Value : Midpoint(bx, cx);
            const int32_t ey = last ? cy.Value : Midpoint(by, cy);
            builder_.CurveTo(FixedToInt(bx), FixedToInt(by), ex, ey);
            bx = cx;
            by = cy;
        }
    }
    void EndContour() override { builder_.ClosePath(); }

private:
    Builder& builder_;
};

}  // namespace marblewick
