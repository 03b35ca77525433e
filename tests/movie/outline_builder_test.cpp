/*
 * Checks how TFlashEdges turns drawing calls into a list of shape records that the caller holds.
 * Line and curve calls take absolute positions and store steps from the pen, while a move is kept
 * in a style-change record as an absolute position. The opening style change is added at
 * construction or, with OpenLater, when drawing starts. The tests draw, then read the records back
 * by index, where 0 is the opening record, or through StraightEdges().
 */
#include <marblewick/swf/movie/outline_builder.h>

#include <gtest/gtest.h>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/tags/font_tags.h>

namespace marblewick {
namespace {

struct Edge {
    int32_t dx, dy;
    bool operator==(const Edge&) const = default;
};

// Keeps the order but passes over moves and curves, so a test that must rule those out also has to
// look at records.size() or at what CurveTo() returned.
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

// A builder whose opening record waits for the first drawing ends with the
// records of one that opened at once, whatever the drawing starts with.
TEST(OutlineBuilder, OpeningLaterGivesTheRecordsOfOpeningAtOnce) {
    const struct {
        const char* Name;
        void (*Draw)(TFlashEdges&);
    } cases[] = {
        {"opened, nothing drawn", [](TFlashEdges& e) { e.Open(); }},
        {"a move first", [](TFlashEdges& e) { e.MoveTo(10, 20), e.LineTo(30, 20); }},
        {"a move to the origin", [](TFlashEdges& e) { e.MoveTo(0, 0), e.LineTo(5, 5); }},
        {"a line first", [](TFlashEdges& e) { e.LineTo(40, -3); }},
        {"a curve first", [](TFlashEdges& e) { e.CurveTo(10, 0, 10, 10); }},
        {"a closed path", [](TFlashEdges& e) { e.LineTo(8, 0), e.LineTo(8, 8), e.ClosePath(); }},
        {"the style change first", [](TFlashEdges& e) { e.CurrentStyleChange().StateLineStyle = true; }},
        {"cleared, then drawn", [](TFlashEdges& e) { e.LineTo(1, 1), e.Clear(TFlashEdges::OpenLater), e.LineTo(2, 2); }},
        {"cleared, opening now", [](TFlashEdges& e) { e.LineTo(1, 1), e.Clear(TFlashEdges::OpenNow); }},
    };
    // The lists are compared as written glyph bytes, because they hold separately allocated
    // records whose pointers would differ even when the contents match.
    const auto bytes = [](TSWFShapeRecords& records) {
        MemoryStream stream;
        TBitsEngine engine(stream);
        TSWFDefineFont::WriteGlyph(engine, records, true);
        return stream.Bytes();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSWFShapeRecords now, later;
        TFlashEdges atOnce(now);
        TFlashEdges waiting(later, TFlashEdges::OpenLater);
        EXPECT_TRUE(later.empty());
        EXPECT_FALSE(waiting.Opened());
        c.Draw(atOnce);
        c.Draw(waiting);
        EXPECT_TRUE(waiting.Opened());
        EXPECT_EQ(later.size(), now.size());
        EXPECT_EQ(bytes(later), bytes(now));
    }
}

// A piece reaches at most 65535 units on an axis, so 65537 takes two: half is 32768.5, rounded to
// even 32768, and the second gets the remaining 32769. A y of 3 splits the same way, 1.5 to 2 and
// then 1.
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
    // At 65535 units a piece this takes at least 30519 pieces. The y share of one piece is far
    // below half a unit, so rounding each piece by itself would lose all 7 units.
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
    // The second move overwrites the first with its absolute position: 30, not the 20 between the
    // two.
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
        // Null says that no curve record was made; a straight edge took its place.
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
        // The control lies on the other side of the pen from the anchor, yet only the step to the
        // anchor is kept: one line of 25.
        edges.CurveTo(0, -10, 0, 25);
        EXPECT_EQ(StraightEdges(records), (std::vector<Edge>{{0, 25}}));
    }
    {  // anchor at the pen: nothing
        TSWFShapeRecords records;
        TFlashEdges edges(records);
        // The anchor decides: the control is away from the pen, but a curve that ends where it
        // began is dropped entirely.
        EXPECT_EQ(edges.CurveTo(10, 10, 0, 0), nullptr);
        EXPECT_EQ(records.size(), 1u);
    }
    {  // a real curve
        TSWFShapeRecords records;
        TFlashEdges edges(records);
        edges.MoveTo(10, 10);
        auto* curve = edges.CurveTo(20, 0, 30, 10);
        ASSERT_NE(curve, nullptr);
        // Absolute points become steps: control 20 - 10 and 0 - 10 from the pen, then anchor 30 -
        // 20 and 10 - 0 from the control.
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
    // The start is the last move, not the origin: from (20, 30) the closing line goes -10, -20 to
    // reach (10, 10).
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
    // Mirror() rewrites the records and leaves the pen alone: the mirrored path ends at -20 + 20 -
    // 10 = -10, while PenY still holds 10.
    EXPECT_EQ(edges.PenY, 10);
}

TEST(OutlineBuilder, UnitFactorFromTheMovie) {
    TFlashMovie movie(0, 0, 100, 100, 1.0f);
    movie.SetPixelUnits(true);
    TSWFShapeRecords records;
    TFlashEdges edges(records);
    edges.Owner = &movie;
    // With pixel units a pixel counts as 20 twips. The factor is applied as edges are added, so
    // LineTo(1, 2) is stored as 20, 40.
    EXPECT_EQ(edges.UnitFactor(), 20);
    edges.LineTo(1, 2);
    EXPECT_EQ(StraightEdges(records), (std::vector<Edge>{{20, 40}}));
    edges.RawUnits = true;
    EXPECT_EQ(edges.UnitFactor(), 1);

    struct Visual : TFlashVisualObject {
        void WriteTag(TBitsEngine&) override {}
    } visual;
    // Without an owner there is no movie to take the unit from, and the factor is 1.
    EXPECT_EQ(visual.UnitFactor(), 1);
    visual.SetOwner(&movie);
    EXPECT_EQ(visual.UnitFactor(), 20);
    visual.RawUnits = true;
    EXPECT_EQ(visual.UnitFactor(), 1);
}

}  // namespace
}  // namespace marblewick
