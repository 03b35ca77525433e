// Fonts out as TrueType: FreeType loads the file and decomposes each glyph
// into the same moves, lines and quadratic curves as the font's shape
// records, with its codes, advances, metrics, kerning and name.
#include <marblewick/swf/extract/truetype_writer.h>

#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>
#include <sstream>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/extract/asset_extractor.h>
#include <marblewick/swf/movie/flash_font.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/tags/font_info_tags.h>
#include <marblewick/swf/tags/font_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

// A font file opened by FreeType.
class LoadedFace {
public:
    explicit LoadedFace(std::vector<uint8_t> file) : file_(std::move(file)) {
        EXPECT_EQ(FT_Init_FreeType(&library_), 0);
        error = FT_New_Memory_Face(library_, file_.data(), static_cast<FT_Long>(file_.size()), 0, &face);
    }
    ~LoadedFace() {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library_);
    }
    // A glyph's outline in font units as "M x y", "L x y" and "Q cx cy x y"
    // steps, and its advance.
    std::string Outline(FT_UInt glyph, long* advance = nullptr) const {
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return "unloadable";
        if (advance) *advance = face->glyph->metrics.horiAdvance;
        std::ostringstream out;
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector* to, void* user) {
            *static_cast<std::ostringstream*>(user) << "M " << to->x << " " << to->y << " ";
            return 0;
        };
        funcs.line_to = [](const FT_Vector* to, void* user) {
            *static_cast<std::ostringstream*>(user) << "L " << to->x << " " << to->y << " ";
            return 0;
        };
        funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
            *static_cast<std::ostringstream*>(user) << "Q " << c->x << " " << c->y << " " << to->x << " " << to->y << " ";
            return 0;
        };
        funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user) {
            *static_cast<std::ostringstream*>(user) << "cubic ";
            return 0;
        };
        FT_Outline outline = face->glyph->outline;
        if (FT_Outline_Decompose(&outline, &funcs, &out) != 0) return "undecomposable";
        return out.str();
    }

    FT_Face face = nullptr;
    FT_Error error = 0;

private:
    std::vector<uint8_t> file_;
    FT_Library library_ = nullptr;
};

// What FreeType should give for a glyph's shape records, worked out from
// the records alone: y turned upwards, coordinates divided as given, each
// contour from its move to its end and back to its start by a line unless
// it ends there; a contour that never leaves its start draws nothing.
std::string ExpectedOutline(const TSWFShapeRecords& records, int64_t divide = 1) {
    std::ostringstream out;
    int64_t x = 0, y = 0, startX = 0, startY = 0;
    bool open = false, left = false;
    std::string pending;
    const auto p = [divide](int64_t v) { return v / divide; };
    const auto close = [&] {
        if (open && (x != startX || y != startY)) pending += "L " + std::to_string(p(startX)) + " " + std::to_string(-p(startY)) + " ";
        if (left) out << pending;
        pending.clear();
        open = false;
    };
    for (const auto& record : records) {
        if (const auto* style = dynamic_cast<const TSWFStyleChangeRecord*>(record.get())) {
            if (style->StateMoveTo) close(), x = style->DeltaX, y = style->DeltaY;
            continue;
        }
        if (!open) {
            startX = x, startY = y, open = true, left = false;
            pending = "M " + std::to_string(p(x)) + " " + std::to_string(-p(y)) + " ";
        }
        if (const auto* curve = dynamic_cast<const TSWFCurvedEdgeRecord*>(record.get())) {
            const int64_t cx = x + curve->ControlDeltaX, cy = y + curve->ControlDeltaY;
            x = cx + curve->AnchorDeltaX, y = cy + curve->AnchorDeltaY;
            left = left || cx != startX || cy != startY || x != startX || y != startY;
            pending += "Q " + std::to_string(p(cx)) + " " + std::to_string(-p(cy)) + " " + std::to_string(p(x)) + " " +
                       std::to_string(-p(y)) + " ";
        } else if (const auto* line = dynamic_cast<const TSWFStraightEdgeRecord*>(record.get())) {
            x += line->DeltaX, y += line->DeltaY;
            left = left || x != startX || y != startY;
            pending += "L " + std::to_string(p(x)) + " " + std::to_string(-p(y)) + " ";
        }
    }
    close();
    return out.str();
}

void Move(TSWFShapeRecords& glyph, int32_t x, int32_t y) {
    auto move = std::make_unique<TSWFStyleChangeRecord>();
    move->StateMoveTo = true, move->DeltaX = x, move->DeltaY = y;
    move->StateFillStyle1 = true, move->Fill1Id = 1;
    glyph.push_back(std::move(move));
}
void Line(TSWFShapeRecords& glyph, int32_t dx, int32_t dy) {
    glyph.push_back(std::make_unique<TSWFStraightEdgeRecord>(dx, dy));
}
void Curve(TSWFShapeRecords& glyph, int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
    auto curve = std::make_unique<TSWFCurvedEdgeRecord>();
    curve->ControlDeltaX = cx, curve->ControlDeltaY = cy, curve->AnchorDeltaX = ax, curve->AnchorDeltaY = ay;
    glyph.push_back(std::move(curve));
}

// 'A': a closed contour with a curve, ending where it began, and an open
// triangle; 'B': no outline (a space).
void DrawTwoGlyphs(TSWFDefineFont& font, int32_t unit) {
    TSWFShapeRecords& a = font.AddGlyph();
    Move(a, 100 * unit, 0);
    Line(a, 400 * unit, 0);
    Curve(a, 0, -700 * unit, -400 * unit, 0);
    Line(a, 0, 700 * unit);
    Move(a, 200 * unit, -100 * unit);
    Line(a, 100 * unit, 0);
    Line(a, 0, -100 * unit);
    font.AddGlyph();
}

TEST(TrueTypeFile, FreeTypeReadsOutlinesCodesMetricsAndKerning) {
    TSWFDefineFont2 font;
    font.FontID = 3;
    font.FontName = "Hand Drawn";
    font.FontFlagsBold = true;
    DrawTwoGlyphs(font, 1);
    font.CodeTable = {'A', 'B'};
    font.FontFlagsHasLayout = true;
    font.FontAdvanceTable = {600, 300};
    font.FontAscent = 900, font.FontDescent = 200, font.FontLeading = 50;
    font.FontBoundsTable.resize(2);
    font.KerningTable = {{-40, 'A', 'B'}, {7, 'B', 'Z'}};  // 'Z' has no glyph
    const LoadedFace face(TrueTypeFile(FontOutlines(font)));
    ASSERT_EQ(face.error, 0);
    EXPECT_EQ(face.face->num_glyphs, 3);
    EXPECT_EQ(face.face->units_per_EM, 1024);
    EXPECT_EQ(face.face->ascender, 900);
    EXPECT_EQ(face.face->descender, -200);
    EXPECT_STREQ(face.face->family_name, "Hand Drawn");
    EXPECT_STREQ(face.face->style_name, "Bold");
    EXPECT_TRUE(face.face->style_flags & FT_STYLE_FLAG_BOLD);
    ASSERT_EQ(FT_Get_Char_Index(face.face, 'A'), 1u);
    ASSERT_EQ(FT_Get_Char_Index(face.face, 'B'), 2u);
    EXPECT_EQ(FT_Get_Char_Index(face.face, 'C'), 0u);
    long advance = 0;
    EXPECT_EQ(face.Outline(1, &advance), ExpectedOutline(*font.GlyphShapeTable[0]));
    EXPECT_EQ(face.Outline(1),
              "M 100 0 L 500 0 Q 500 700 100 700 L 100 0 "  // the last edge closes the contour
              "M 200 100 L 300 100 L 300 200 L 200 100 ");   // the closing line is implied
    EXPECT_EQ(advance, 600);
    EXPECT_EQ(face.Outline(2, &advance), "");
    EXPECT_EQ(advance, 300);
    FT_Vector kerning{};
    ASSERT_EQ(FT_Get_Kerning(face.face, 1, 2, FT_KERNING_UNSCALED, &kerning), 0);
    EXPECT_EQ(kerning.x, -40);
}

// Every glyph of faces written by the library (quadratic TrueType, cubic
// outlines made quadratic, a CJK face) comes back with its outline.
TEST(TrueTypeFile, GlyphsOfWrittenFontsComeBackAsTheirRecords) {
    const struct {
        const char* Face;
        std::u16string Text;
    } cases[] = {
        {"DejaVu Sans", u"The quick brown fox, 0123456789! \u00e9\u00df\u20ac\u0416\u03a9"},
        {"FreeSans", u"Sphinx of black quartz (judge my vow) \u00e5\u00f8"},
        {"WenQuanYi Zen Hei", u"\u4e2d\u6587\u5b57\u4f53\u6d4b\u8bd5 abc"},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.Face);
        TFlashMovie movie(0, 0, 100, 100, 12.0f);
        TFlashFont* written = movie.AddFont();
        written->Name = sample.Face;
        written->Size = 300;
        written->DeviceFont = false;
        written->SetLayout(true);
        written->AddWideText(sample.Text);
        const auto tag = test::ReadBack(*written);
        const auto& font = dynamic_cast<const TSWFDefineFont2&>(*tag);
        ASSERT_GE(font.GlyphShapeTable.size(), 10u);
        const LoadedFace face(TrueTypeFile(FontOutlines(font)));
        ASSERT_EQ(face.error, 0);
        EXPECT_EQ(face.face->num_glyphs, static_cast<FT_Long>(font.GlyphShapeTable.size() + 1));
        for (size_t i = 0; i < font.GlyphShapeTable.size(); ++i) {
            SCOPED_TRACE(font.CodeTable[i]);
            EXPECT_EQ(FT_Get_Char_Index(face.face, font.CodeTable[i]), i + 1);
            long advance = 0;
            EXPECT_EQ(face.Outline(static_cast<FT_UInt>(i + 1), &advance), ExpectedOutline(*font.GlyphShapeTable[i]));
            EXPECT_EQ(advance, font.FontAdvanceTable[i]);
        }
    }
}

TEST(TrueTypeFile, DefineFont3UnitsBecomeTheLargestExactEm) {
    // Multiples of 20: the em of 1024, every value divided exactly.
    TSWFDefineFont3 twenties;
    DrawTwoGlyphs(twenties, 20);
    twenties.CodeTable = {'A', 'B'};
    const TrueTypeFontData exact = FontOutlines(twenties);
    EXPECT_EQ(exact.UnitsPerEm, 1024);
    const LoadedFace face(TrueTypeFile(exact));
    ASSERT_EQ(face.error, 0);
    EXPECT_EQ(face.Outline(1), ExpectedOutline(*twenties.GlyphShapeTable[0], 20));
    // Another value: 16384, four fifths of each.
    TSWFDefineFont3 fives;
    DrawTwoGlyphs(fives, 1);
    dynamic_cast<TSWFStyleChangeRecord&>(*fives.GlyphShapeTable[0]->front()).DeltaX = 105;
    const TrueTypeFontData scaled = FontOutlines(fives);
    EXPECT_EQ(scaled.UnitsPerEm, 16384);
    ASSERT_FALSE(scaled.Glyphs[0].Contours.empty());
    EXPECT_EQ(scaled.Glyphs[0].Contours[0][0], (OutlinePoint{84, 0, true}));
    EXPECT_EQ(scaled.Glyphs[0].Contours[0][2], (OutlinePoint{404, 560, false}));
    EXPECT_FALSE(scaled.Glyphs[0].Code.has_value());
    EXPECT_EQ(scaled.Glyphs[1].Advance, 16384 / 4) << "an empty glyph without layout";
}

TEST(TrueTypeFile, RefusesWhatSixteenBitsCannotHold) {
    TSWFDefineFont2 font;
    TSWFShapeRecords& glyph = font.AddGlyph();
    Move(glyph, 0, 0);
    Line(glyph, 40000, 0);
    Line(glyph, 0, 100);
    EXPECT_THROW(TrueTypeFile(FontOutlines(font)), ValueError);
    TrueTypeFontData many;
    many.Glyphs.resize(65535);
    EXPECT_THROW(TrueTypeFile(many), ValueError);
}

// DefineFont has its codes, name and style in a DefineFontInfo that follows
// it: the font comes out once the movie is through, with them.
TEST(AssetExtractor, DefineFontTakesItsCodesFromDefineFontInfo) {
    AssetExtractor extractor;
    extractor.Version = 5;
    TSWFDefineFont font;
    font.FontID = 2;
    DrawTwoGlyphs(font, 1);
    EXPECT_TRUE(extractor.Extract(font).empty());
    TSWFDefineFontInfo info;
    info.FontID = 2;
    info.FontName = "Old";
    info.FontFlagsItalic = true;
    info.CodeTable = {0x80, 'B'};  // the euro sign in Windows-1252
    EXPECT_TRUE(extractor.Extract(info).empty());
    const auto assets = extractor.Finish();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].Kind, "font");
    EXPECT_EQ(assets[0].Tag, "DefineFont");
    EXPECT_EQ(assets[0].GlyphCount, 2u);
    const LoadedFace face(assets[0].Bytes);
    ASSERT_EQ(face.error, 0);
    EXPECT_STREQ(face.face->family_name, "Old");
    EXPECT_STREQ(face.face->style_name, "Italic");
    EXPECT_EQ(FT_Get_Char_Index(face.face, 0x20AC), 1u);
    EXPECT_EQ(face.Outline(1), ExpectedOutline(*font.GlyphShapeTable[0]));
}

}  // namespace
}  // namespace marblewick
