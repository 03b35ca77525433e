/*
 * Checks the way from font data to shape records: the rounding of 16.16 values, outline bytes
 * built by hand and drawn into a TFlashEdges, and whole glyphs imported from installed fonts.
 * Native writes the bytes contour by contour, and Drawn holds the records that come out. Drawing
 * turns the y axis over, so heights above the baseline are expected as negative numbers. The glyph
 * tests name the font and add characters before LoadGlyphs(), and need DejaVu Sans, FreeSans and a
 * face with the CJK character they ask for.
 */
#include "swf/movie/font_reader.h"
#include "swf/movie/outline_drawer.h"

#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <random>

#include "swf/core/rounding.h"
#include <marblewick/swf/movie/flash_font.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/outline_builder.h>

namespace marblewick {
namespace {

// The fraction adds upwards whatever the sign, so a negative number takes the integer below it:
// -0.75 is Fx(-1, 0x4000), that is -1 + 0.25. TFixed is filled fraction first, the reverse of the
// arguments here.
TFixed Fx(int16_t value, uint16_t fract = 0) { return TFixed{fract, value}; }

// Native outline data built by hand.
class Native {
public:
    // Ends the contour before it, then writes a 16-byte header. The size stays 0 until End() fills
    // it in, since the records that follow are not yet known.
    Native& Contour(TFixed x, TFixed y) {
        End();
        start_ = bytes_.size();
        Put32(0);
        Put32(24);
        Put(x);
        Put(y);
        return *this;
    }
    // Belongs after Contour(), whose size takes in the record. It adds 4 bytes and 8 for each
    // point, so a contour with one record of three points comes to 16 + 4 + 24 = 44 bytes.
    Native& Record(uint16_t type, const std::vector<std::pair<TFixed, TFixed>>& points) {
        Put16(type);
        Put16(static_cast<uint16_t>(points.size()));
        for (const auto& [x, y] : points) Put(x), Put(y);
        return *this;
    }
    // Has to end the chain: it closes the open contour, and records added afterwards would not be
    // counted in its size.
    std::vector<uint8_t> Bytes() {
        End();
        return bytes_;
    }

private:
    // Writes the contour's length, header included, over the placeholder, low byte first. SIZE_MAX
    // means that no contour is open, so the first Contour() and a repeated Bytes() change nothing
    // here.
    void End() {
        if (start_ == SIZE_MAX) return;
        const auto size = static_cast<uint32_t>(bytes_.size() - start_);
        for (int i = 0; i < 4; ++i) bytes_[start_ + i] = static_cast<uint8_t>(size >> (8 * i));
        start_ = SIZE_MAX;
    }
    void Put16(uint16_t v) { bytes_.insert(bytes_.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void Put32(uint32_t v) { Put16(uint16_t(v)), Put16(uint16_t(v >> 16)); }
    // Fraction word before integer word, each low byte first, so the four bytes form one
    // little-endian 16.16 number: 10.5 is 00 80 0A 00.
    void Put(TFixed f) { Put16(f.Fract), Put16(static_cast<uint16_t>(f.Value)); }
    std::vector<uint8_t> bytes_;
    size_t start_ = SIZE_MAX;
};

// The builder writes into records as it draws, so records is declared first: it is constructed
// before edges binds to it and destroyed after it. Moving a Drawn would leave edges bound to the
// old object's list.
struct Drawn {
    TSWFShapeRecords records;
    std::unique_ptr<TFlashEdges> edges = std::make_unique<TFlashEdges>(records);
};

TEST(FixedToInt, RoundsHalvesToEven) {
    EXPECT_EQ(FixedToInt(Fx(10)), 10);
    EXPECT_EQ(FixedToInt(Fx(10, 0x8000)), 10);
    EXPECT_EQ(FixedToInt(Fx(11, 0x8000)), 12);
    EXPECT_EQ(FixedToInt(Fx(2, 0x8000)), 2);
    EXPECT_EQ(FixedToInt(Fx(3, 0x8000)), 4);
    EXPECT_EQ(FixedToInt(Fx(-1, 0x8000)), 0);  // -0.5
    EXPECT_EQ(FixedToInt(Fx(-1, 0x4000)), -1);  // -0.75
    // Every fraction, about zero and at the ends of the range, as the real
    // value rounds in double precision.
    for (const int value : {-32768, -3, -2, -1, 0, 1, 2, 3, 32767}) {
        // An int counter, because a uint16_t would wrap at 65535 and the loop would not end. The
        // quotient is exact in a double, so the expected value brings no error of its own into the
        // rounding.
        for (int fract = 0; fract < 65536; ++fract) {
            const TFixed f = Fx(static_cast<int16_t>(value), static_cast<uint16_t>(fract));
            ASSERT_EQ(FixedToInt(f), RoundToInt32(value + fract / 65536.0)) << value << " + " << fract << "/65536";
        }
    }
}

// A spline record holds control points and one final end point; between two controls the curve
// passes through their midpoint. Three points thus make two curves: control B to the midpoint of B
// and C, then control C to D.
TEST(NativeOutline, SplineOfThreePointsMakesTwoCurves) {
    // From (0, 0): spline B (100, 0), C (200, 101), D (300.75, 0).
    auto bytes = Native()
                     .Contour(Fx(0), Fx(0))
                     .Record(nativeQSpline, {{Fx(100), Fx(0)}, {Fx(200), Fx(101)}, {Fx(300, 0xC000), Fx(0)}})
                     .Bytes();
    Drawn d;
    DrawNativeOutline(bytes, *d.edges);
    // Records: the move, two curves, a line back to the start; mirrored.
    ASSERT_EQ(d.records.size(), 4u);
    const auto& first = static_cast<TSWFCurvedEdgeRecord&>(*d.records[1]);
    // Control deltas count from the pen, anchor deltas from the control point: the anchor at 150
    // is 50 beyond the control at 100.
    EXPECT_EQ(first.ControlDeltaX, 100);
    EXPECT_EQ(first.ControlDeltaY, 0);
    EXPECT_EQ(first.AnchorDeltaX, 50);  // to the midpoint (150, 50.5 -> 50)
    EXPECT_EQ(first.AnchorDeltaY, -50);
    const auto& second = static_cast<TSWFCurvedEdgeRecord&>(*d.records[2]);
    EXPECT_EQ(second.ControlDeltaX, 50);  // control C (200, 101) from (150, 50)
    EXPECT_EQ(second.ControlDeltaY, -51);
    EXPECT_EQ(second.AnchorDeltaX, 100);  // D cut to its integer part: 300
    EXPECT_EQ(second.AnchorDeltaY, 101);
    const auto& back = static_cast<TSWFStraightEdgeRecord&>(*d.records[3]);
    EXPECT_EQ(back.DeltaX, -300);
    EXPECT_EQ(back.DeltaY, 0);
}

TEST(NativeOutline, SplineOfTwoPointsAndClosingContours) {
    // A contour that ends on its start: no closing edge.
    auto closed = Native()
                      .Contour(Fx(0), Fx(0))
                      .Record(nativeLine, {{Fx(100), Fx(0)}})
                      .Record(nativeQSpline, {{Fx(100), Fx(100)}, {Fx(0), Fx(0)}})
                      .Bytes();
    Drawn d;
    DrawNativeOutline(closed, *d.edges);
    ASSERT_EQ(d.records.size(), 3u);
    const auto& curve = static_cast<TSWFCurvedEdgeRecord&>(*d.records[2]);
    EXPECT_EQ(curve.ControlDeltaX, 0);
    EXPECT_EQ(curve.ControlDeltaY, -100);  // mirrored
    EXPECT_EQ(curve.AnchorDeltaX, -100);
    EXPECT_EQ(curve.AnchorDeltaY, 100);

    // Two contours, the second not closed by its data; it starts at 10.5 -> 10.
    auto open = Native()
                    .Contour(Fx(0), Fx(0))
                    .Record(nativeLine, {{Fx(50), Fx(0)}, {Fx(50), Fx(700)}})
                    .Contour(Fx(10, 0x8000), Fx(700))
                    .Record(nativeLine, {{Fx(20), Fx(700)}})
                    .Bytes();
    Drawn e;
    DrawNativeOutline(open, *e.edges);
    // move, line, line, close; move, line, close
    ASSERT_EQ(e.records.size(), 7u);
    const auto& move = static_cast<TSWFStyleChangeRecord&>(*e.records[4]);
    EXPECT_EQ(move.DeltaX, 10);
    EXPECT_EQ(move.DeltaY, -700);  // a point 700 above the baseline becomes -700
}

TEST(NativeOutline, MalformedSizesStayInside) {
    auto bytes = Native().Contour(Fx(0), Fx(0)).Record(nativeLine, {{Fx(5), Fx(5)}}).Bytes();
    std::mt19937 random(3);
    for (int round = 0; round < 500; ++round) {
        auto broken = bytes;
        broken[random() % broken.size()] = static_cast<uint8_t>(random());
        // This only shortens: the new length lies between 0 and the full 28 bytes, so the buffer
        // may end inside the header, inside a point, or be empty.
        broken.resize(random() % (broken.size() + 1));
        Drawn d;
        DrawNativeOutline(broken, *d.edges);  // must neither crash nor loop
    }
}

TEST(CubicConversion, StaysWithinAQuarterUnit) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-1200, 1200);
    for (int round = 0; round < 300; ++round) {
        double p[4][2];
        for (auto& point : p) point[0] = coordinate(random), point[1] = coordinate(random);
        const auto pieces = CubicToQuadratics(p[0], p[1], p[2], p[3], 0.25);
        // A piece carries its control and end but no start: it begins where the one before ended,
        // and the first begins at the cubic's own start.
        double startX = p[0][0], startY = p[0][1];
        double worst = 0;
        for (const QuadPiece& q : pieces) {
            for (int k = 0; k <= 32; ++k) {
                const double s = k / 32.0;
                const double qx = (1 - s) * (1 - s) * startX + 2 * (1 - s) * s * q.ControlX + s * s * q.EndX;
                const double qy = (1 - s) * (1 - s) * startY + 2 * (1 - s) * s * q.ControlY + s * s * q.EndY;
                // A piece covers StartT to EndT of the cubic, and s maps linearly onto that span:
                // for 0.25 to 0.5, s = 0.5 gives t = 0.375. The distance at matching parameters is
                // never smaller than the distance to the curve itself, which makes the check
                // strict.
                const double t = q.StartT + (q.EndT - q.StartT) * s, u = 1 - t;
                const double cx = u * u * u * p[0][0] + 3 * u * u * t * p[1][0] + 3 * u * t * t * p[2][0] + t * t * t * p[3][0];
                const double cy = u * u * u * p[0][1] + 3 * u * u * t * p[1][1] + 3 * u * t * t * p[2][1] + t * t * t * p[3][1];
                worst = std::max(worst, std::hypot(qx - cx, qy - cy));
            }
            startX = q.EndX, startY = q.EndY;
        }
        EXPECT_LE(worst, 0.25);
        EXPECT_NEAR(pieces.back().EndX, p[3][0], 1e-9);
    }
}

// Imported glyphs against the font file as FreeType reads it directly: the
// advance, the number of contours, and every on-curve point (scaled to 1024
// units and mirrored) within one unit.
class ImportAgainstFreeType : public ::testing::TestWithParam<const char*> {};

TEST_P(ImportAgainstFreeType, AdvancesContoursAndPoints) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    TFlashFont* font = movie.AddFont();
    font->Name = GetParam();
    const std::u16string text = u"AaBbgQ%&@8 ";
    font->AddWideText(text);
    font->LoadGlyphs();
    const SelectedFont face(MakeLogFont(*font));
    // A missing face may be replaced by another, and the comparison would then run against the
    // wrong font, so the test stops here.
    ASSERT_EQ(face.FamilyName(), GetParam()) << "the test font is not installed";

    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face ft;
    ASSERT_EQ(FT_New_Face(library, face.FilePath().c_str(), face.FaceIndex(), &ft), 0);
    const double scale = 1024.0 / ft->units_per_EM;
    int compared = 0, curves = 0;
    for (char16_t unit : text) {
        const TFlashChar* glyph = font->FindChar(unit);
        ASSERT_NE(glyph, nullptr);
        ASSERT_EQ(FT_Load_Char(ft, unit, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        EXPECT_NEAR(glyph->Advance, ft->glyph->advance.x * scale, 1.0) << char(unit);
        const FT_Outline& outline = ft->glyph->outline;
        // Absolute end points of every record of the glyph.
        std::vector<std::pair<double, double>> ends;
        int moves = 0;
        double x = 0, y = 0;
        for (const auto& record : glyph->Records) {
            if (record->ShapeRecordKind == shapeStyleChange) {
                const auto& change = static_cast<const TSWFStyleChangeRecord&>(*record);
                x = change.DeltaX, y = change.DeltaY;
                ++moves;
            } else if (record->ShapeRecordKind == shapeStraightEdge) {
                const auto& edge = static_cast<const TSWFStraightEdgeRecord&>(*record);
                x += edge.DeltaX, y += edge.DeltaY;
            } else if (record->ShapeRecordKind == shapeCurvedEdge) {
                ++curves;
                const auto& curve = static_cast<const TSWFCurvedEdgeRecord&>(*record);
                // The anchor is relative to the control, so the pen moves by the sum of both.
                x += curve.ControlDeltaX + curve.AnchorDeltaX, y += curve.ControlDeltaY + curve.AnchorDeltaY;
            }
            ends.emplace_back(x, y);
        }
        // A glyph without contours, like the space, still has its opening style change, which
        // would count as one move against none. Both sides are therefore set to 1 for it.
        EXPECT_EQ(outline.n_contours == 0 ? 1 : moves, outline.n_contours == 0 ? 1 : outline.n_contours) << char(unit);
        for (int i = 0; i < outline.n_points; ++i) {
            // Off-curve points steer a curve without having to lie on it. The search runs one way
            // only, since drawn curves may also end at midpoints that the font does not store.
            if (FT_CURVE_TAG(outline.tags[i]) != FT_CURVE_TAG_ON) continue;
            const double px = outline.points[i].x * scale, py = -outline.points[i].y * scale;
            const bool found = std::any_of(ends.begin(), ends.end(), [&](const auto& end) {
                return std::abs(end.first - px) <= 1.0 && std::abs(end.second - py) <= 1.0;
            });
            EXPECT_TRUE(found) << "glyph " << char(unit) << " point " << i << " (" << px << ", " << py << ")";
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
    EXPECT_GT(curves, 20);
    // The face goes first, because closing the library frees the faces still open in it.
    FT_Done_Face(ft);
    FT_Done_FreeType(library);
}

// A TrueType face and a CFF (cubic) face from Debian's font packages.
INSTANTIATE_TEST_SUITE_P(Faces, ImportAgainstFreeType, ::testing::Values("DejaVu Sans", "FreeSans"));

TEST(GlyphImport, SpaceHasNoOutlineButAnAdvance) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    TFlashFont* font = movie.AddFont();
    font->Name = "DejaVu Sans";
    font->AddChar(' ');
    font->LoadGlyphs();
    const TFlashChar* space = font->FindChar(' ');
    EXPECT_EQ(space->Records.size(), 1u);
    EXPECT_GT(space->Advance, 0);
    EXPECT_TRUE(space->Loaded);
}

TEST(GlyphImport, MetricsFromTheFace) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    TFlashFont* font = movie.AddFont();
    font->Name = "DejaVu Sans";
    font->SetLayout(true);
    // DejaVu Sans: win ascent 1901, win descent 483 at 2048 units per em;
    // 950.5 and 241.5 round to even.
    EXPECT_EQ(font->Ascent, 950);
    EXPECT_EQ(font->Descent, 242);
    // Leading is the amount by which ascent and descent together exceed the 1024-unit em, here
    // 168.
    EXPECT_EQ(font->Leading, 950 + 242 - 1024);
}

TEST(GlyphImport, MissingFaceIsSubstitutedByCoverage) {
    TFlashMovie movie(0, 0, 100, 100, 12.0f);
    TFlashFont* font = movie.AddFont();
    font->Name = "No Such Face Anywhere";
    font->AddWideText(u"\u4E2D\u6587");
    // The second argument is the text the chosen face should cover. Which family that is depends
    // on the installed fonts, so only the glyph is checked.
    const SelectedFont face(MakeLogFont(*font), u"\u4E2D\u6587");
    EXPECT_TRUE(face.HasGlyph(u'\u4E2D')) << face.FamilyName();
}

}  // namespace
}  // namespace marblewick
