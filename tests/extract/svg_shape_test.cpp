// Shapes as SVG: the two-fill model's edges joined into each fill's closed
// outlines, strokes in drawing order, paints as SVG paints, twips as exact
// pixels, and a morph shape's end drawn with its start's styles.
#include <marblewick/swf/extract/svg_shape.h>

#include <gtest/gtest.h>

#include <marblewick/swf/tags/morph_shape_tags.h>
#include <marblewick/swf/tags/shape_tags.h>

namespace marblewick {
namespace {

// Builds a style change record in which -1 leaves that selection untouched, while 0 is stored and
// selects no style. A caller that passes -1 therefore keeps whatever fill or line an earlier
// record chose. Ids count from 1 into the shape's style arrays. The move is an absolute position
// in twips, not an offset from the pen.
std::unique_ptr<TSWFStyleChangeRecord> Style(std::optional<std::pair<int32_t, int32_t>> move, int fill0, int fill1,
                                             int line = -1) {
    auto style = std::make_unique<TSWFStyleChangeRecord>();
    if (move) style->StateMoveTo = true, style->DeltaX = move->first, style->DeltaY = move->second;
    if (fill0 >= 0) style->StateFillStyle0 = true, style->Fill0Id = static_cast<uint16_t>(fill0);
    if (fill1 >= 0) style->StateFillStyle1 = true, style->Fill1Id = static_cast<uint16_t>(fill1);
    if (line >= 0) style->StateLineStyle = true, style->LineId = static_cast<uint16_t>(line);
    return style;
}

// The edge is relative to the pen, so where it lands depends on the records pushed before it.
std::unique_ptr<TSWFShapeRecord> Line(int32_t dx, int32_t dy) { return std::make_unique<TSWFStraightEdgeRecord>(dx, dy); }

// The colour is told to carry alpha so that a value below 255 can reach the SVG as an opacity.
std::unique_ptr<TSWFFillStyle> Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    auto fill = std::make_unique<TSWFColorFill>();
    fill->Color.SetHasAlpha(true);
    fill->Color.R = r, fill->Color.G = g, fill->Color.B = b, fill->Color.A = a;
    return fill;
}

// The d attributes of the paths whose attributes start as given.
std::vector<std::string> Paths(const std::string& svg, const std::string& start = "<path ") {
    std::vector<std::string> found;
    // The search resumes one character past the last hit, so paths come back in document order.
    // The space in the d pattern keeps attributes whose names merely end in d, such as id, from
    // matching.
    for (size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        const size_t d = svg.find(" d=\"", at) + 4;
        found.push_back(svg.substr(d, svg.find('"', d) - d));
    }
    return found;
}

TEST(ShapeSvg, TwoFillModelGivesEachFillItsClosedOutlines) {
    // A 40 x 20 twip rectangle split down the middle: red on the left, blue
    // on the right; the middle edge has red on one side, blue on the other.
    // The outer edges come in an order that must be joined end to start.
    TSWFDefineShape3 shape;
    shape.ShapeBounds.Xmin = -20, shape.ShapeBounds.Xmax = 20, shape.ShapeBounds.Ymin = 0, shape.ShapeBounds.Ymax = 20;
    shape.FillStyles.push_back(Solid(255, 0, 0));
    shape.FillStyles.push_back(Solid(0, 0, 255, 51));
    auto& r = shape.ShapeRecords;
    // Fill 1 keeps an edge's direction and fill 0 reverses it: red gets (0,0) to (0,20), blue gets
    // (0,20) to (0,0).
    r.push_back(Style(std::pair{0, 0}, 2, 1));  // the middle, downwards: blue on the left, red on the right
    r.push_back(Line(0, 20));
    // No move, so the pen goes on from (0,20). The explicit 0 clears fill 0, which would otherwise
    // stay blue for the left half's outer edges.
    r.push_back(Style(std::nullopt, 0, 1));     // the left half's lower edges
    r.push_back(Line(-20, 0));
    r.push_back(Line(0, -20));
    // This edge ends at (0,0), where red's outline began, and so closes it. Fill 0 is still 0 from
    // the record before.
    r.push_back(Style(std::pair{-20, 0}, -1, 1));  // and its top
    r.push_back(Line(20, 0));
    r.push_back(Style(std::pair{0, 0}, -1, 2));    // the right half, fill 1 this time
    r.push_back(Line(20, 0));
    r.push_back(Line(0, 20));
    r.push_back(Line(-20, 0));
    // With red on both sides the edge must be dropped; if it were kept, it would add to the red
    // path compared below.
    r.push_back(Style(std::pair{0, 0}, 1, 1));  // an edge inside red alone bounds nothing
    r.push_back(Line(-10, 10));
    const std::string svg = ShapeSvg(shape);
    // Twenty twips make a pixel: bounds of -20 to 20 by 0 to 20 give a 2 x 1 view starting at -1.
    EXPECT_NE(svg.find("width=\"2\" height=\"1\" viewBox=\"-1 0 2 1\""), std::string::npos) << svg;
    ASSERT_EQ(Paths(svg).size(), 2u) << svg;
    EXPECT_EQ(Paths(svg)[0], "M0 0L0 1L-1 1L-1 0L0 0Z");
    EXPECT_EQ(Paths(svg)[1], "M0 1L0 0L1 0L1 1L0 1Z");  // from the middle edge, run backwards
    // Opaque red has no fill-opacity between its colour and its fill-rule; blue's alpha of 51 out
    // of 255 prints as 0.2.
    EXPECT_NE(svg.find("<path fill=\"#ff0000\" fill-rule=\"evenodd\""), std::string::npos);
    EXPECT_NE(svg.find("<path fill=\"#0000ff\" fill-opacity=\"0.2\" fill-rule=\"evenodd\""), std::string::npos);
}

TEST(ShapeSvg, TwipsPrintAsExactPixels) {
    TSWFDefineShape shape;
    // Values that are not multiples of 20 need decimals: -15 / 20 is -0.75, the width 46 / 20 is
    // 2.3, and a height of one twip is 0.05.
    shape.ShapeBounds.Xmin = -15, shape.ShapeBounds.Xmax = 31, shape.ShapeBounds.Ymin = 1, shape.ShapeBounds.Ymax = 2;
    shape.LineStyles.push_back(std::make_unique<TSWFLineStyle>());
    shape.LineStyles[0]->Width = 30;
    shape.ShapeRecords.push_back(Style(std::pair{-15, 1}, -1, -1, 1));
    shape.ShapeRecords.push_back(Line(46, 0));
    const std::string svg = ShapeSvg(shape);
    EXPECT_NE(svg.find("viewBox=\"-0.75 0.05 2.3 0.05\""), std::string::npos) << svg;
    // The stroke runs from -15 to 31 twips, which is 1.55 pixels, and has no Z because it never
    // returns to its start.
    EXPECT_EQ(Paths(svg), std::vector<std::string>{"M-0.75 0.05L1.55 0.05"});
    EXPECT_NE(svg.find("stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\""), std::string::npos) << svg;
}

TEST(ShapeSvg, StrokesCloseOnlyWhereTheyComeBack) {
    TSWFDefineShape4 shape;
    shape.UsesFillWindingRule = true;
    // Line style 1 may close and line style 2 may not; they are otherwise the same, so the
    // difference in the paths comes from NoClose.
    for (bool noClose : {false, true}) {
        auto line = std::make_unique<TSWFLineStyle>();
        line->Width = 2;  // thinner than a pixel: drawn a pixel wide
        // The miter limit is 8.8 fixed point, so 2 << 8 prints as 2.
        line->JoinStyle = joinMiter, line->MiterLimitFactor = 2 << 8, line->StartCapStyle = capNone;
        line->NoClose = noClose;
        shape.LineStyles.push_back(std::move(line));
    }
    shape.FillStyles.push_back(Solid(1, 2, 3));
    auto& r = shape.ShapeRecords;
    r.push_back(Style(std::pair{0, 0}, -1, 1, 1));
    // The square comes back to (0,0) under line style 1, so its stroke ends in Z.
    for (auto [dx, dy] : {std::pair{20, 0}, {0, 20}, {-20, 0}, {0, -20}}) r.push_back(Line(dx, dy));
    // This triangle also comes back to its start, at (40,0), but under line style 2 it must stay
    // open. Fill 1 is cleared, so it is stroked without being filled.
    r.push_back(Style(std::pair{40, 0}, -1, 0, 2));
    for (auto [dx, dy] : {std::pair{20, 0}, {0, 20}, {-20, -20}}) r.push_back(Line(dx, dy));
    r.push_back(Style(std::pair{100, 0}, -1, -1, -1));  // a move: the same style, a new run
    r.push_back(Line(20, 0));
    const std::string svg = ShapeSvg(shape);
    EXPECT_NE(svg.find("fill-rule=\"nonzero\""), std::string::npos);
    // Matching on fill="none" leaves out the square's fill path. Both runs of line style 2 share
    // one path, the second starting with its own M at 100 / 20 = 5.
    EXPECT_EQ(Paths(svg, "<path fill=\"none\""),
              (std::vector<std::string>{"M0 0L1 0L1 1L0 1L0 0Z", "M2 0L3 0L3 1L2 0M5 0L6 0"}));
    EXPECT_NE(svg.find("stroke-width=\"1\" stroke-linecap=\"butt\" stroke-linejoin=\"miter\" stroke-miterlimit=\"2\""),
              std::string::npos) << svg;
}

TEST(ShapeSvg, PaintsBecomeGradientsAndPatterns) {
    TSWFDefineShape4 shape;
    auto gradient = std::make_unique<TSWFGradientFill>();
    gradient->FillStyleType = fillFocalRadialGradient;
    gradient->GradientCount = 2;
    // Gradient entries count from 1. The packed colour has alpha in its top byte and red in its
    // lowest: 0xFF0000FF is opaque red, and 0x80FF0000 is blue at 128 / 255, the long opacity
    // expected below.
    gradient->GetGradientColor(1).SetRGBA(0xFF0000FF);
    gradient->SetRatio(1, 0);
    gradient->GetGradientColor(2).SetRGBA(0x80FF0000);
    gradient->SetRatio(2, 255);
    // The focal point is 8.8 fixed point: -128 is -0.5, and half of the 819.2 radius gives fx
    // -409.6.
    gradient->SpreadMode = 1, gradient->InterpolationMode = 1, gradient->FocalPoint = -128;
    // Scales are 16.16 fixed point, so these are 0.5 and 0.25. The translation is in twips: 200
    // and -10 become 10 and -0.5 pixels.
    gradient->GradientMatrix.HasScale = true, gradient->GradientMatrix.ScaleX = 1 << 15, gradient->GradientMatrix.ScaleY = 1 << 14;
    gradient->GradientMatrix.TranslateX = 200, gradient->GradientMatrix.TranslateY = -10;
    shape.FillStyles.push_back(std::move(gradient));
    for (uint16_t id : {7, 8}) {
        auto bitmap = std::make_unique<TSWFImageFill>();
        bitmap->FillStyleType = fillNonSmoothedRepeatingBitmap;
        bitmap->BitmapID = id;
        // A bitmap matrix maps image pixels to twips, so a scale of 20 comes out as 1 in the
        // pattern's transform, and the translation of 40 as 2.
        bitmap->BitmapMatrix.HasScale = true, bitmap->BitmapMatrix.ScaleX = bitmap->BitmapMatrix.ScaleY = 20 << 16;
        bitmap->BitmapMatrix.TranslateX = 40;
        shape.FillStyles.push_back(std::move(bitmap));
    }
    // One open corner for each of the three fills, so that a fill without a path can be told from
    // a fill that was never used.
    for (int fill = 1; fill <= 3; ++fill) {
        shape.ShapeRecords.push_back(Style(std::pair{0, 0}, -1, fill));
        shape.ShapeRecords.push_back(Line(20, 0));
        shape.ShapeRecords.push_back(Line(0, 20));
    }
    // The map gives image 7 a file name and a size of 4 x 3, which becomes the pattern's tile.
    // Image 8 is left out on purpose.
    const std::string svg = ShapeSvg(shape, {{7, {"image-7.png", 4, 3}}});
    for (const char* part : {"<radialGradient id=\"gradient1\" gradientUnits=\"userSpaceOnUse\" spreadMethod=\"reflect\" "
                             "gradientTransform=\"matrix(0.5 0 0 0.25 10 -0.5)\" color-interpolation=\"linearRGB\" "
                             "cx=\"0\" cy=\"0\" r=\"819.2\" fx=\"-409.6\" fy=\"0\">",
                             "<stop offset=\"0\" stop-color=\"#ff0000\"/>",
                             "<stop offset=\"1\" stop-color=\"#0000ff\" stop-opacity=\"0.5019607843137255\"/>",
                             "<pattern id=\"bitmap2\" patternUnits=\"userSpaceOnUse\" width=\"4\" height=\"3\" "
                             "patternTransform=\"matrix(1 0 0 1 2 0)\">",
                             "href=\"image-7.png\"", "image-rendering:pixelated",
                             "<path fill=\"url(#gradient1)\"", "<path fill=\"url(#bitmap2)\""}) {
        EXPECT_NE(svg.find(part), std::string::npos) << part << "\n" << svg;
    }
    EXPECT_EQ(Paths(svg).size(), 2u) << "bitmap 8 is missing: its fill draws nothing";
}

TEST(MorphShapeSvg, EndDrawsTheEndEdgesInTheStartStyles) {
    TSWFDefineMorphShape morph;
    morph.EndBounds.Xmax = 400, morph.EndBounds.Ymax = 400;
    TSWFMorphFillStyle fill;
    // Packed with red in the lowest byte, as in the gradient: the start is red and the end is
    // blue.
    fill.StartColor = 0xFF0000FF, fill.EndColor = 0xFFFF0000;
    morph.MorphFillStyles.push_back(fill);
    morph.StartEdges.push_back(Style(std::pair{0, 0}, -1, 1));
    morph.StartEdges.push_back(Line(20, 0));
    morph.StartEdges.push_back(Line(0, 20));
    morph.StartEdges.push_back(std::make_unique<TSWFEndShapeRecord>());
    // The end's move selects no fill. The end edges must take fill 1 from the start's records, yet
    // be painted with that fill's end colour.
    auto move = std::make_unique<TSWFStyleChangeRecord>();
    move->StateMoveTo = true, move->DeltaX = 200, move->DeltaY = 100;
    morph.EndEdges.push_back(std::move(move));
    morph.EndEdges.push_back(Line(0, 40));
    morph.EndEdges.push_back(Line(-40, 0));
    morph.EndEdges.push_back(std::make_unique<TSWFEndShapeRecord>());
    const std::string start = MorphShapeSvg(morph, false), end = MorphShapeSvg(morph, true);
    // The outline stops at (20,20) without returning, so Z supplies the closing line.
    EXPECT_EQ(Paths(start), std::vector<std::string>{"M0 0L1 0L1 1Z"});
    EXPECT_NE(start.find("fill=\"#ff0000\""), std::string::npos);
    // The end edges have their own position and lengths: (200,100) is 10 5, then 40 down and 40
    // left give 10 7 and 8 7.
    EXPECT_EQ(Paths(end), std::vector<std::string>{"M10 5L10 7L8 7Z"});
    EXPECT_NE(end.find("fill=\"#0000ff\""), std::string::npos);
    // The end drawing is framed by EndBounds, 400 / 20 = 20 pixels each way.
    EXPECT_NE(end.find("viewBox=\"0 0 20 20\""), std::string::npos);
}

}  // namespace
}  // namespace marblewick
