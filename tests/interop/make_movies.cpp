// Builds the movies the interoperability checks feed to independent tools,
// and writes what each was built with (header and tag list, in the field
// names of the dump command) to expected.json beside them.
//
// usage: make_movies OUTPUT_DIR
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include <cmath>

#include "app/tag_fields.h"
#include "swf/movie/flash_movie.h"
#include "swf/movie/outline_builder.h"
#include "swf/tags/font_tags.h"
#include "swf/tags/frame_tags.h"

namespace marblewick {
namespace {

// What a movie is expected to hold, tag by tag; each entry is evaluated
// after the movie was built, so it can describe what the build wrote.
struct Expected {
    std::vector<std::function<Json()>> tags;
    void Add(Json tag) {
        tags.push_back([tag] { return tag; });
    }
};

struct MovieCase {
    std::string name;
    TRect frame;
    float rate;
    std::function<void(TFlashMovie&, Expected&)> fill;
};

void Background(TFlashMovie& movie, Expected& tags, uint8_t r, uint8_t g, uint8_t b) {
    movie.GetBackgroundColor().SetRGB(MakeRGB(r, g, b));
    tags.Add(Json{{"TagID", 9}, {"Color", {{"R", r}, {"G", g}, {"B", b}}}});
}

void Label(TFlashMovie& movie, Expected& tags, const std::string& name, bool anchor) {
    auto label = std::make_unique<TSWFFrameLabel>(name);
    label->NamedAnchor = anchor;
    movie.AddObject(std::move(label));
    tags.Add(Json{{"TagID", 43}, {"Name", name}, {"NamedAnchor", anchor}});
}

void Frames(TFlashMovie& movie, Expected& tags, uint16_t count) {
    movie.ShowFrame(count);
    for (uint16_t i = 0; i < std::max<uint16_t>(count, 1); ++i) tags.Add(Json{{"TagID", 1}});
}

// Glyph outlines drawn through the outline builder in the 1024-unit glyph
// square, y up, then mirrored as glyphs are.
void Square(TFlashEdges& e) {
    e.MoveTo(100, 0);
    e.LineTo(900, 0);
    e.LineTo(900, 800);
    e.LineTo(100, 800);
    e.ClosePath();
}

void Circle(TFlashEdges& e) {
    const double pi = std::acos(-1.0);
    const double r = 400, cx = 512, cy = 400;
    const double control = r / std::cos(pi / 8);
    e.MoveTo(static_cast<int32_t>(cx + r), static_cast<int32_t>(cy));
    for (int k = 1; k <= 8; ++k) {
        const double a = k * pi / 4, mid = a - pi / 8;
        e.CurveTo(static_cast<int32_t>(std::lround(cx + control * std::cos(mid))),
                  static_cast<int32_t>(std::lround(cy + control * std::sin(mid))),
                  static_cast<int32_t>(std::lround(cx + r * std::cos(a))),
                  static_cast<int32_t>(std::lround(cy + r * std::sin(a))));
    }
    e.ClosePath();
}

void LongLines(TFlashEdges& e) {
    e.MoveTo(0, 0);
    e.LineTo(140000, 0);
    e.LineTo(140000, -70000);
    e.ClosePath();
}

void DegenerateCurves(TFlashEdges& e) {
    e.MoveTo(10, 10);
    e.CurveTo(10, 10, 200, 10);   // control at the pen
    e.CurveTo(300, 10, 400, 10);  // flat, horizontal
    e.CurveTo(400, 200, 400, 300);  // flat, vertical
    e.CurveTo(200, 500, 10, 300);   // a real curve
    e.ClosePath();
    e.MoveTo(600, 600);  // a second contour
    e.LineTo(700, 650);
    e.ClosePath();
}

Json DescribeGlyphAsWritten(const TSWFShapeRecords& glyph) {
    Json records = Json::array();
    for (const auto& record : glyph) records.push_back(DescribeShapeRecord(*record));
    if (glyph.empty() || glyph.back()->ShapeRecordKind != shapeEnd) records.push_back(Json{{"Kind", "End"}});
    return Json{{"Records", records}};
}

// A DefineFont2 (or a DefineFont) of outline-builder glyphs, optionally with
// layout and kerning.
void Font(TFlashMovie& movie, Expected& tags, bool font2, bool layout, bool wideCodes) {
    const std::vector<void (*)(TFlashEdges&)> shapes = {Square, Circle, LongLines, DegenerateCurves, nullptr};
    std::unique_ptr<TSWFDefineFont> tag;
    if (font2) {
        auto f2 = std::make_unique<TSWFDefineFont2>();
        f2->FontName = "Marblewick Test";
        f2->SWFVersion = movie.Version;
        f2->LanguageCode = 1;
        f2->FontFlagsBold = layout;
        f2->FontFlagsItalic = !layout;
        f2->FontFlagsHasLayout = layout;
        f2->FontFlagsWideCodes = wideCodes;
        f2->FontFlagsWideOffsets = true;  // the long lines need more than 16-bit offsets
        const uint16_t base = wideCodes ? 0x4E00 : 0x41;
        for (size_t i = 0; i < shapes.size(); ++i) f2->CodeTable.push_back(static_cast<uint16_t>(base + i * 3));
        if (layout) {
            f2->FontAscent = 905;
            f2->FontDescent = 212;
            f2->FontLeading = 33;
            for (size_t i = 0; i < shapes.size(); ++i) {
                f2->FontAdvanceTable.push_back(static_cast<int16_t>(600 + 10 * i));
                f2->FontBoundsTable.emplace_back().FromTRect(TRect{0, -800, static_cast<int32_t>(900 + i), 0});
            }
            f2->GetKerningTable().push_back(TSWFKerningRecord{-45, base, static_cast<uint16_t>(base + 3)});
            f2->GetKerningTable().push_back(TSWFKerningRecord{12, static_cast<uint16_t>(base + 6), base});
        }
        tag = std::move(f2);
    } else {
        tag = std::make_unique<TSWFDefineFont>();
    }
    tag->FontID = 1;
    for (auto draw : shapes) {
        TSWFShapeRecords& glyph = tag->AddGlyph();
        if (draw) {
            TFlashEdges edges(glyph);
            draw(edges);
            edges.Mirror(false, true);
        }
    }
    const TSWFDefineFont* written = tag.get();
    movie.AddObject(std::move(tag));
    const uint8_t version = movie.Version;
    tags.tags.push_back([written, version] {
        Json out{{"TagID", written->TagID}};
        DescribeTagFields(*written, out, DescribeOptions{version, true});
        Json glyphs = Json::array();
        for (const auto* glyph : written->GlyphShapeTable) glyphs.push_back(DescribeGlyphAsWritten(*glyph));
        out["GlyphShapeTable"] = glyphs;
        return out;
    });
}

std::vector<MovieCase> Cases() {
    return {
        {"empty", {0, 0, 11000, 8000}, 12.0f, [](TFlashMovie&, Expected&) {}},
        {"background", {0, 0, 10000, 5000}, 24.0f,
         [](TFlashMovie& m, Expected& t) {
             Background(m, t, 0xFF, 0x80, 0x00);
             Frames(m, t, 1);
         }},
        {"labels", {-200, -100, 4000, 3000}, 12.5f,
         [](TFlashMovie& m, Expected& t) {
             Label(m, t, "plain", false);
             Frames(m, t, 1);
             Label(m, t, "anchor", true);
             Frames(m, t, 1);
             Label(m, t, "", false);
             Frames(m, t, 1);
         }},
        {"frames", {0, 0, 550, 400}, 30.0f,
         [](TFlashMovie& m, Expected& t) {
             Background(m, t, 0, 0, 0);
             m.PendingFrameLabel = "pending";
             t.Add(Json{{"TagID", 43}, {"Name", "pending"}, {"NamedAnchor", false}});
             Frames(m, t, 3);
             Frames(m, t, 0);
             Frames(m, t, 2);
         }},
        {"font2-layout", {0, 0, 4000, 2000}, 12.0f,
         [](TFlashMovie& m, Expected& t) {
             Font(m, t, true, true, true);
             Frames(m, t, 1);
         }},
        {"font2-plain", {0, 0, 4000, 2000}, 12.0f,
         [](TFlashMovie& m, Expected& t) {
             Font(m, t, true, false, false);
             Frames(m, t, 1);
         }},
        {"font1", {0, 0, 4000, 2000}, 12.0f,
         [](TFlashMovie& m, Expected& t) {
             Font(m, t, false, false, false);
             Frames(m, t, 1);
         }},
    };
}

Json Rect(const TRect& r) {
    return Json{{"Xmin", std::min(r.Left, r.Right)},
                {"Xmax", std::max(r.Left, r.Right)},
                {"Ymin", std::min(r.Top, r.Bottom)},
                {"Ymax", std::max(r.Top, r.Bottom)}};
}

}  // namespace
}  // namespace marblewick

int main(int argc, char** argv) {
    using namespace marblewick;
    if (argc != 2) {
        std::cerr << "usage: make_movies OUTPUT_DIR\n";
        return 1;
    }
    const std::string folder = argv[1];
    Json movies = Json::array();
    for (const auto& c : Cases()) {
        for (const bool compressed : {false, true}) {
            TFlashMovie movie(c.frame.Left, c.frame.Top, c.frame.Right, c.frame.Bottom, c.rate);
            movie.SetCompressed(compressed);
            Expected expected;
            c.fill(movie, expected);
            movie.BuildBody();
            Json tags = Json::array();
            for (const auto& tag : expected.tags) tags.push_back(tag());
            const std::string file = c.name + (compressed ? "-cws.swf" : ".swf");
            movie.SaveToFile(folder + "/" + file);
            movies.push_back(Json{{"File", file},
                                  {"Signature", compressed ? "CWS" : "FWS"},
                                  {"Version", movie.Version},
                                  {"FileLength", movie.FileLength},
                                  {"FrameSize", Rect(c.frame)},
                                  {"FrameRate", movie.GetFrameRate()},
                                  {"FrameCount", movie.FrameCount},
                                  {"Tags", tags}});
        }
    }
    std::ofstream(folder + "/expected.json") << movies.dump(2) << "\n";
    std::cout << "wrote " << movies.size() << " movies to " << folder << "\n";
    return 0;
}
