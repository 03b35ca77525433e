// The walk from a glyph's outline as the face stores it (points in font
// units: on-curve, quadratic and cubic controls) to the calls of the native
// outline format: per contour its start, its lines and quadratic splines,
// and its end, every point through the outline transform as 16.16 values.
// It is a template so that a sink on a hot path (the font writer's glyph
// encoder) gets its calls inlined; the native outline of SelectedFont goes
// through the same walk with a virtual sink, so both see the same values.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/font_engine.h"

namespace marblewick {

// Points in 1024 units, y up, through the transform to the sink.
template <typename Sink>
class TransformedOutline {
public:
    TransformedOutline(const TMat2& m, Sink& sink)
        : m11_(m.eM11.ToDouble()), m12_(m.eM12.ToDouble()), m21_(m.eM21.ToDouble()), m22_(m.eM22.ToDouble()),
          sink_(sink) {}

    void StartContour(double x, double y) {
        const auto [fx, fy] = Point(x, y);
        sink_.StartContour(fx, fy);
    }
    void Line(double x, double y) {
        const auto [fx, fy] = Point(x, y);
        sink_.Line(fx, fy);
    }
    void Spline(std::span<const std::pair<double, double>> controls, double x, double y) {
        points_.clear();
        for (const auto& [cx, cy] : controls) points_.push_back(Point(cx, cy));
        points_.push_back(Point(x, y));
        sink_.Spline(std::span<const std::pair<TFixed, TFixed>>(points_));
    }
    void EndContour() { sink_.EndContour(); }

private:
    std::pair<TFixed, TFixed> Point(double x, double y) const {
        return {TFixed::FromDouble(m11_ * x + m21_ * y), TFixed::FromDouble(m12_ * x + m22_ * y)};
    }

    double m11_, m12_, m21_, m22_;
    Sink& sink_;
    std::vector<std::pair<TFixed, TFixed>> points_;
};

// The outline walked into calls on the sink: scale takes font units to 1024
// units. Each contour starts on an on-curve point (a contour of controls
// only, at the implied point between its last and first points) and ends
// back there; a cubic between two on-curve points becomes quadratic pieces.
// Contours of fewer than two points draw nothing. Scratch is reused from
// call to call.
struct OutlineWalkScratch {
    std::vector<std::pair<double, double>> Conics, Cubics;
};

template <typename Sink>
void WalkOutline(const FaceOutline& outline, double scale, const TMat2& transform, Sink& sink,
                 OutlineWalkScratch& scratch) {
    TransformedOutline<Sink> writer(transform, sink);
    std::vector<std::pair<double, double>>& conics = scratch.Conics;
    std::vector<std::pair<double, double>>& cubics = scratch.Cubics;
    const std::span<const FaceOutline::Point> all(outline.Points);
    size_t first = 0;
    for (const size_t last : outline.ContourEnds) {
        if (last < first || last >= all.size()) break;
        const std::span<const FaceOutline::Point> contour = all.subspan(first, last - first + 1);
        first = last + 1;
        const size_t n = contour.size();
        if (n < 2) continue;
        // Indices run up to twice round the contour.
        auto at = [&](size_t i) -> const FaceOutline::Point& { return contour[i >= n ? i - n : i]; };
        auto point = [&](size_t i) {
            const FaceOutline::Point& p = at(i);
            return std::pair<double, double>{static_cast<double>(p.X) * scale, static_cast<double>(p.Y) * scale};
        };
        size_t start = n;
        for (size_t i = 0; i < n; ++i) {
            if (contour[i].Kind == FaceOutline::onCurve) {
                start = i;
                break;
            }
        }
        const bool implied = start == n;
        std::pair<double, double> startPoint;
        size_t from, count;
        if (!implied) {
            startPoint = point(start);
            from = start + 1;
            count = n;  // ends with the start point itself
        } else {
            const auto a = point(n - 1), b = point(0);
            startPoint = {(a.first + b.first) / 2, (a.second + b.second) / 2};
            from = 0;
            count = n + 1;  // then back to the implied start
        }
        writer.StartContour(startPoint.first, startPoint.second);
        std::pair<double, double> pen = startPoint;
        conics.clear();
        cubics.clear();
        for (size_t k = 0; k < count; ++k) {
            const bool closing = implied && k == n;
            const auto p = closing ? startPoint : point(from + k);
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
                writer.Spline(conics, p.first, p.second);
                conics.clear();
            } else if (cubics.size() == 2) {
                const double p0[2] = {pen.first, pen.second}, p1[2] = {cubics[0].first, cubics[0].second},
                             p2[2] = {cubics[1].first, cubics[1].second}, p3[2] = {p.first, p.second};
                for (const QuadPiece& q : CubicToQuadratics(p0, p1, p2, p3, 0.25)) {
                    const std::pair<double, double> control{q.ControlX, q.ControlY};
                    writer.Spline(std::span(&control, 1), q.EndX, q.EndY);
                }
                cubics.clear();
            } else {
                cubics.clear();
                if (p != pen) writer.Line(p.first, p.second);
            }
            pen = p;
        }
        writer.EndContour();
    }
}

}  // namespace marblewick
