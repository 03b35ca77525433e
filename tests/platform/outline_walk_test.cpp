#include "platform/outline_walk.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace marblewick {
namespace {

// Writes down every call, so that two walks can be compared call for call.
class Recorder {
public:
    void StartContour(TFixed x, TFixed y) { Put('S', x, y); }
    void Line(TFixed x, TFixed y) { Put('L', x, y); }
    void Spline(std::span<const std::pair<TFixed, TFixed>> points) {
        calls_ += 'Q';
        for (const auto& [x, y] : points) Put(',', x, y);
    }
    void EndContour() { calls_ += "E\n"; }
    const std::string& Calls() const { return calls_; }

private:
    void Put(char kind, TFixed x, TFixed y) {
        calls_ += kind + std::to_string(x.Value) + ':' + std::to_string(x.Fract) + '/' + std::to_string(y.Value) +
                  ':' + std::to_string(y.Fract);
    }
    std::string calls_;
};

TMat2 OutlineTransformForTest() { return TMat2{TFixed{1, 1}, TFixed{1, 0}, TFixed{1, 0}, TFixed{1, 1}}; }

// Random contours of on-curve points and quadratic controls, some of
// controls only (their start is implied), with coordinates up to the
// given size, odd and negative ones included.
FaceOutline RandomOutline(std::mt19937& random, int64_t size) {
    FaceOutline outline;
    std::uniform_int_distribution<int64_t> coordinate(-size, size);
    std::uniform_int_distribution<int> points(1, 9), kind(0, 2);
    const int contours = std::uniform_int_distribution<int>(1, 4)(random);
    for (int c = 0; c < contours; ++c) {
        const bool controlsOnly = kind(random) == 0;
        for (int n = points(random); n > 0; --n) {
            FaceOutline::Point p;
            p.X = coordinate(random);
            p.Y = coordinate(random);
            p.Kind = controlsOnly || kind(random) == 0 ? FaceOutline::conic : FaceOutline::onCurve;
            outline.Points.push_back(p);
        }
        outline.ContourEnds.push_back(outline.Points.size() - 1);
    }
    return outline;
}

// The integer way must give what the double way gives, call for call, for
// every scale it is taken for: this is what keeps fonts byte-identical.
TEST(OutlineWalk, IntegersGiveTheDoubleValuesAtEveryPowerOfTwoScale) {
    std::mt19937 random(20261216);
    const TMat2 transform = OutlineTransformForTest();
    OutlineWalkScratch scratch;
    for (const double scale : {1.0 / 64, 0.25, 0.5, 1.0, 2.0, 4.0, 16.0}) {
        for (const int64_t size : {int64_t{40}, int64_t{4096}, int64_t{600000}}) {
            for (int round = 0; round < 200; ++round) {
                const FaceOutline outline = RandomOutline(random, size);
                int shift = 0;
                ASSERT_TRUE(ExactCoordinates::Applies(outline, scale, transform, shift)) << scale;
                Recorder exact, doubles;
                WalkContours(outline, ExactCoordinates(shift), exact, scratch.Exact);
                WalkContours(outline, DoubleCoordinates(scale, transform), doubles, scratch.Doubles);
                ASSERT_EQ(exact.Calls(), doubles.Calls()) << "scale " << scale << ", size " << size;
            }
        }
    }
}

TEST(OutlineWalk, TheIntegerWayIsNotTakenWhereItWouldDiffer) {
    FaceOutline outline;
    outline.Points = {{0, 0, FaceOutline::onCurve}, {100, 0, FaceOutline::onCurve}, {100, 100, FaceOutline::onCurve}};
    outline.ContourEnds = {2};
    int shift = 0;
    EXPECT_FALSE(ExactCoordinates::Applies(outline, 1.024, OutlineTransformForTest(), shift));  // 1000 units to the em
    TMat2 identity{TFixed{0, 1}, TFixed{}, TFixed{}, TFixed{0, 1}};
    EXPECT_FALSE(ExactCoordinates::Applies(outline, 1.0, identity, shift));
    outline.Points[1].Kind = FaceOutline::cubic;
    EXPECT_FALSE(ExactCoordinates::Applies(outline, 1.0, OutlineTransformForTest(), shift));
    outline.Points[1] = {int64_t{1} << 21, 0, FaceOutline::onCurve};
    EXPECT_FALSE(ExactCoordinates::Applies(outline, 1.0, OutlineTransformForTest(), shift));
}

}  // namespace
}  // namespace marblewick
