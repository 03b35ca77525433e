#include <marblewick/swf/movie/outline_builder.h>

#include <gtest/gtest.h>

#include <marblewick/swf/movie/flash_movie.h>

namespace marblewick {
namespace {

struct Edge {
    int32_t dx, dy;
    bool operator==(const Edge&) const = default;
};

std::vector<Edge> StraightEdges(const TSWFShapeRecords& records) {
    std::vector<Edge> edges;
    for (const auto& record : records) {
        if (record->ShapeRecordKind == shapeStraightEdge) {
            const auto& edge = static_cast<const TSWFStraightEdgeRecord&>(*record);
            edges.push_back({edge.DeltaX, edge.DeltaY});
        }
    }
    return edges;
}

TEST(OutlineBuilder, StartsWithAStyleChangeSelectingFill1) {
    TSWFShapeRecords records;
    TFlashEdges edges(records);
    ASSERT_EQ(records.size(), 1u);
    auto& first = static_cast<TSWFStyleChangeRecord&>(*records[0]);
    EXPECT_TRUE(first.StateFillStyle1);
    EXPECT_EQ(&edges.MoveTo(0, 0), &first);
    EXPECT_FALSE(first.StateMoveTo);  // a move to the origin at the start sets nothing
}

TEST(OutlineBuilder, LinesSplitIntoPiecesThatAddUp) {
    const struct {
        int32_t x, y;
        std::vector<Edge> pieces;
    } cases[] = {
        {0, 0, {}},
        {100, -50, {{100, -50}}},
        {131070, 10, {{65535, 5}, {65535, 5}}},
        {65537, 0, {{32768, 0}, {32769, 0}}},
        {-65536, 3, {{-32768, 2}, {-32768, 1}}},
    };
    for (const auto& c : cases) {
        TSWFShapeRecords records;
        TFlashEdges edges(records);
        const auto* last = edges.LineTo(c.x, c.y);
        EXPECT_EQ(StraightEdges(records), c.pieces) << c.x << "," << c.y;
        EXPECT_EQ(last == nullptr, c.pieces.empty());
        EXPECT_EQ(edges.PenX, c.x);
        EXPECT_EQ(edges.PenY, c.y);
    }
}

TEST(OutlineBuilder, VeryLongLineKeepsItsLength) {
    TSWFShapeRecords records;
    TFlashEdges edges(records);
    edges.MoveTo(-1000000000, 0);
    edges.LineTo(1000000000, 7);
    int64_t sumX = 0, sumY = 0;
    for (const auto& e : StraightEdges(records)) {
        EXPECT_LE(std::abs(e.dx), 65535);
        sumX += e.dx, sumY += e.dy;
    }
    EXPECT_EQ(sumX, 2000000000);
    EXPECT_EQ(sumY, 7);
}

TEST(OutlineBuilder, MovesReuseTheStyleChange) {
    TSWFShapeRecords records;
    TFlashEdges edges(records);
    edges.MoveTo(10, 10);
    edges.MoveTo(30, 40);
    ASSERT_EQ(records.size(), 1u);
    auto& move = static_cast<TSWFStyleChangeRecord&>(*records[0]);
    EXPECT_EQ(move.DeltaX, 30);
    EXPECT_EQ(move.DeltaY, 40);
    edges.LineTo(50, 40);
    auto& again = edges.MoveTo(50, 40);  // to the pen, later on: still a move
    EXPECT_TRUE(again.StateMoveTo);
    EXPECT_EQ(records.size(), 3u);
}

TEST(OutlineBuilder, DegenerateCurvesBecomeLines) {
    {  // the control point is the pen
        TSWFShapeRecords records;
        TFlashEdges edges(records);
        EXPECT_EQ(edges.CurveTo(0, 0, 50, 60), nullptr);
        EXPECT_EQ(StraightEdges(records), (std::vector<Edge>{{50, 60}}));
    }
    {  // all on one horizontal line
        TSWFShapeRecords records;
        TFlashEdges edges(records);
        EXPECT_EQ(edges.CurveTo(100, 0, 300, 0), nullptr);
        EXPECT_EQ(StraightEdges(records), (std::vector<Edge>{{300, 0}}));
        EXPECT_EQ(edges.PenX, 300);
        EXPECT_EQ(edges.PenY, 0);
    }
    {  // all on one vertical line
        TSWFShapeRecords records;
        TFlashEdges edges(records);
        edges.CurveTo(0, -10, 0, 25);
        EXPECT_EQ(StraightEdges(records), (std::vector<Edge>{{0, 25}}));
    }
    {  // anchor at the pen: nothing
        TSWFShapeRecords records;
        TFlashEdges edges(records);
        EXPECT_EQ(edges.CurveTo(10, 10, 0, 0), nullptr);
        EXPECT_EQ(records.size(), 1u);
    }
    {  // a real curve
        TSWFShapeRecords records;
        TFlashEdges edges(records);
        edges.MoveTo(10, 10);
        auto* curve = edges.CurveTo(20, 0, 30, 10);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->ControlDeltaX, 10);
        EXPECT_EQ(curve->ControlDeltaY, -10);
        EXPECT_EQ(curve->AnchorDeltaX, 10);
        EXPECT_EQ(curve->AnchorDeltaY, 10);
    }
}

TEST(OutlineBuilder, ClosePathReturnsToTheStart) {
    TSWFShapeRecords records;
    TFlashEdges edges(records);
    edges.MoveTo(10, 10);
    edges.ClosePath();
    EXPECT_EQ(records.size(), 1u);
    edges.LineTo(20, 10);
    edges.LineTo(20, 30);
    edges.ClosePath();
    EXPECT_EQ(StraightEdges(records), (std::vector<Edge>{{10, 0}, {0, 20}, {-10, -20}}));
}

TEST(OutlineBuilder, MirrorNegatesOneAxis) {
    TSWFShapeRecords records;
    TFlashEdges edges(records);
    edges.MoveTo(10, 20);
    edges.CurveTo(20, 0, 30, 10);
    edges.Mirror(false, true);
    const auto& move = static_cast<TSWFStyleChangeRecord&>(*records[0]);
    EXPECT_EQ(move.DeltaX, 10);
    EXPECT_EQ(move.DeltaY, -20);
    const auto& curve = static_cast<TSWFCurvedEdgeRecord&>(*records[1]);
    EXPECT_EQ(curve.ControlDeltaX, 10);
    EXPECT_EQ(curve.ControlDeltaY, 20);
    EXPECT_EQ(curve.AnchorDeltaX, 10);
    EXPECT_EQ(curve.AnchorDeltaY, -10);
    EXPECT_EQ(edges.PenY, 10);
}

TEST(OutlineBuilder, UnitFactorFromTheMovie) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    movie.SetPixelUnits(true);
    TSWFShapeRecords records;
    TFlashEdges edges(records);
    edges.Owner = &movie;
    EXPECT_EQ(edges.UnitFactor(), 20);
    edges.LineTo(1, 2);
    EXPECT_EQ(StraightEdges(records), (std::vector<Edge>{{20, 40}}));
    edges.RawUnits = true;
    EXPECT_EQ(edges.UnitFactor(), 1);

    struct Visual : TFlashVisualObject {
        void WriteTag(TBitsEngine&) override {}
    } visual;
    EXPECT_EQ(visual.UnitFactor(), 1);
    visual.SetOwner(&movie);
    EXPECT_EQ(visual.UnitFactor(), 20);
    visual.RawUnits = true;
    EXPECT_EQ(visual.UnitFactor(), 1);
}

}  // namespace
}  // namespace marblewick
