// The walk from a glyph's outline as the face stores it (points in font
// units: on-curve, quadratic and cubic controls) to the calls of the native
// outline format: per contour its start, its lines and quadratic splines,
// and its end, every point through the outline transform as 16.16 values.
// It is a template so that a sink on a hot path (the font writer's glyph
// encoder) gets its calls inlined; the native outline of SelectedFont goes
// through the same walk with a virtual sink, so both see the same values.
//
// Points are scaled to 1024 units and transformed in doubles, then rounded
// to 16.16 halves away from zero. When the scale is a power of two, the
// transform is the outline transform (the identity plus 1/65536 in each
// term) and no point is cubic, every one of those double operations is
// exact, so the same values come from integers alone: that is the walk's
// fast way, taken whenever it gives the same result.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/font_engine.h"

namespace marblewick {

// Coordinates in doubles: 1024 units, through any transform.
class DoubleCoordinates {
public:
    using Point = std::pair<double, double>;

    DoubleCoordinates(double scale, const TMat2& m)
        : scale_(scale), m11_(m.eM11.ToDouble()), m12_(m.eM12.ToDouble()), m21_(m.eM21.ToDouble()),
          m22_(m.eM22.ToDouble()) {}

    Point At(const FaceOutline::Point& p) const {
        return {static_cast<double>(p.X) * scale_, static_cast<double>(p.Y) * scale_};
    }
    static Point Middle(const Point& a, const Point& b) {
        return {(a.first + b.first) / 2, (a.second + b.second) / 2};
    }
    std::pair<TFixed, TFixed> Fixed(const Point& p) const {
        return {TFixed::FromDouble(m11_ * p.first + m21_ * p.second),
                TFixed::FromDouble(m12_ * p.first + m22_ * p.second)};
    }

private:
    double scale_, m11_, m12_, m21_, m22_;
};

// Coordinates in integers, for a scale of 2^shift under the outline
// transform: a point is kept in font units doubled (so that the implied
// point between two controls is whole), and its 16.16 value is
// (65537 x + y) 2^shift for x and (x + 65537 y) 2^shift for y, which is what
// the double operations give, exactly, for font units below 2^20.
class ExactCoordinates {
public:
    using Point = std::pair<int64_t, int64_t>;
    static constexpr int64_t kLimit = int64_t{1} << 20;

    explicit ExactCoordinates(int shift) : shift_(shift - 1) {}

    // Whether this way gives the double way's values for the outline, and
    // the shift when it does.
    static bool Applies(const FaceOutline& outline, double scale, const TMat2& m, int& shift) {
        const TFixed one{1, 1}, tiny{1, 0};
        const auto same = [](TFixed a, TFixed b) { return a.Value == b.Value && a.Fract == b.Fract; };
        if (!same(m.eM11, one) || !same(m.eM22, one) || !same(m.eM12, tiny) || !same(m.eM21, tiny)) return false;
        int exponent = 0;
        if (std::frexp(scale, &exponent) != 0.5 || exponent - 1 < -8 || exponent - 1 > 8) return false;
        for (const FaceOutline::Point& p : outline.Points) {
            if (p.Kind == FaceOutline::cubic || p.X <= -kLimit || p.X >= kLimit || p.Y <= -kLimit || p.Y >= kLimit) {
                return false;
            }
        }
        shift = exponent - 1;
        return true;
    }

    static Point At(const FaceOutline::Point& p) { return {2 * p.X, 2 * p.Y}; }
    static Point Middle(const Point& a, const Point& b) { return {(a.first + b.first) / 2, (a.second + b.second) / 2}; }
    std::pair<TFixed, TFixed> Fixed(const Point& p) const {
        return {ToFixed(65537 * p.first + p.second), ToFixed(p.first + 65537 * p.second)};
    }

private:
    // value 2^shift_ to the nearest integer, halves away from zero, kept
    // to 32 bits as FromDouble keeps it.
    TFixed ToFixed(int64_t value) const {
        int64_t raw;
        if (shift_ >= 0) {
            raw = value * (int64_t{1} << shift_);
        } else {
            const int k = -shift_;
            const int64_t magnitude = value < 0 ? -value : value;
            const int64_t rounded = (magnitude + (int64_t{1} << (k - 1))) >> k;
            raw = value < 0 ? -rounded : rounded;
        }
        const auto bits = static_cast<uint32_t>(raw);
        return TFixed{static_cast<uint16_t>(bits & 0xFFFF), static_cast<int16_t>(bits >> 16)};
    }

    int shift_;  // of the doubled units
};

// Scratch reused from call to call.
template <typename Coordinates>
struct OutlineWalkBuffers {
    std::vector<typename Coordinates::Point> Conics, Cubics;
    std::vector<std::pair<TFixed, TFixed>> Fixed;
};

struct OutlineWalkScratch {
    OutlineWalkBuffers<DoubleCoordinates> Doubles;
    OutlineWalkBuffers<ExactCoordinates> Exact;
};

// The outline walked into calls on the sink. Each contour starts on an
// on-curve point (a contour of controls only, at the implied point between
// its last and first points) and ends back there; a cubic between two
// on-curve points becomes quadratic pieces. Contours of fewer than two
// points draw nothing.
template <typename Coordinates, typename Sink>
void WalkContours(const FaceOutline& outline, const Coordinates& coordinates, Sink& sink,
                  OutlineWalkBuffers<Coordinates>& buffers) {
    using Point = typename Coordinates::Point;
    std::vector<Point>& conics = buffers.Conics;
    std::vector<Point>& cubics = buffers.Cubics;
    std::vector<std::pair<TFixed, TFixed>>& fixed = buffers.Fixed;
    const auto spline = [&](std::span<const Point> controls, const Point& end) {
        fixed.clear();
        for (const Point& control : controls) fixed.push_back(coordinates.Fixed(control));
        fixed.push_back(coordinates.Fixed(end));
        sink.Spline(std::span<const std::pair<TFixed, TFixed>>(fixed));
    };
    const std::span<const FaceOutline::Point> all(outline.Points);
    size_t first = 0;
    for (const size_t last : outline.ContourEnds) {
        if (last < first || last >= all.size()) break;
        const std::span<const FaceOutline::Point> contour = all.subspan(first, last - first + 1);
        first = last + 1;
        const size_t n = contour.size();
        if (n < 2) continue;
        // Indices run up to twice round the contour.
        const auto at = [&](size_t i) -> const FaceOutline::Point& { return contour[i >= n ? i - n : i]; };
        size_t start = n;
        for (size_t i = 0; i < n; ++i) {
            if (contour[i].Kind == FaceOutline::onCurve) {
                start = i;
                break;
            }
        }
        const bool implied = start == n;
        Point startPoint;
        size_t from, count;
        if (!implied) {
            startPoint = coordinates.At(contour[start]);
            from = start + 1;
            count = n;  // ends with the start point itself
        } else {
            startPoint = Coordinates::Middle(coordinates.At(contour[n - 1]), coordinates.At(contour[0]));
            from = 0;
            count = n + 1;  // then back to the implied start
        }
        {
            const auto [fx, fy] = coordinates.Fixed(startPoint);
            sink.StartContour(fx, fy);
        }
        Point pen = startPoint;
        conics.clear();
        cubics.clear();
        for (size_t k = 0; k < count; ++k) {
            const bool closing = implied && k == n;
            const Point p = closing ? startPoint : coordinates.At(at(from + k));
            const uint8_t kind = closing ? uint8_t{FaceOutline::onCurve} : at(from + k).Kind;
            if (kind == FaceOutline::conic) {
                conics.push_back(p);
                continue;
            }
            if (kind == FaceOutline::cubic) {
                cubics.push_back(p);
                continue;
            }
            if (!conics.empty()) {
                spline(conics, p);
                conics.clear();
            } else if (cubics.size() == 2) {
                if constexpr (std::is_same_v<Coordinates, DoubleCoordinates>) {
                    const double p0[2] = {pen.first, pen.second}, p1[2] = {cubics[0].first, cubics[0].second},
                                 p2[2] = {cubics[1].first, cubics[1].second}, p3[2] = {p.first, p.second};
                    for (const QuadPiece& q : CubicToQuadratics(p0, p1, p2, p3, 0.25)) {
                        const Point control{q.ControlX, q.ControlY};
                        spline(std::span(&control, 1), Point{q.EndX, q.EndY});
                    }
                }
                cubics.clear();
            } else {
                cubics.clear();
                if (p != pen) {
                    const auto [fx, fy] = coordinates.Fixed(p);
                    sink.Line(fx, fy);
                }
            }
            pen = p;
        }
        sink.EndContour();
    }
}

// The walk, the fast way when it applies. scale takes font units to 1024
// units.
template <typename Sink>
void WalkOutline(const FaceOutline& outline, double scale, const TMat2& transform, Sink& sink,
                 OutlineWalkScratch& scratch) {
    int shift = 0;
    if (ExactCoordinates::Applies(outline, scale, transform, shift)) {
        WalkContours(outline, ExactCoordinates(shift), sink, scratch.Exact);
    } else {
        WalkContours(outline, DoubleCoordinates(scale, transform), sink, scratch.Doubles);
    }
}

}  // namespace marblewick
