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

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "app/tag_fields.h"
#include <marblewick/swf/movie/flash_movie.h>
#include "platform/font_engine.h"
#include <marblewick/swf/actions/simple_actions.h>
#include <marblewick/swf/movie/flash_action_script.h>
#include <marblewick/swf/movie/flash_button.h>
#include <marblewick/swf/movie/flash_morph_shape.h>
#include <marblewick/swf/movie/picture_files.h>
#include <marblewick/swf/tags/asset_tags.h>
#include <marblewick/swf/tags/bitmap_tags.h>
#include <marblewick/swf/tags/button_tags.h>
#include <marblewick/swf/tags/remove_object.h>
#include <marblewick/swf/movie/flash_font.h>
#include <marblewick/swf/movie/flash_image.h>
#include <marblewick/swf/movie/flash_shape.h>
#include <marblewick/swf/movie/flash_sprite.h>
#include <marblewick/swf/movie/flash_text.h>
#include "swf/movie/font_reader.h"
#include <marblewick/swf/movie/outline_builder.h>
#include <marblewick/swf/movie/place_object.h>
#include <marblewick/swf/tags/font_tags.h>
#include <marblewick/swf/tags/frame_tags.h>

namespace marblewick {
namespace {

// What a movie is expected to hold, tag by tag; each entry is evaluated
// after the movie was built, so it can describe what the build wrote.
struct Expected {
    // One entry per tag, in the order the tags are expected in the file. Main calls them one after
    // another into the movie's "Tags" list, so an entry added too early or too late describes the
    // wrong place.
    std::vector<std::function<Json()>> tags;
    // What the Ruffle player must show, evaluated after the build; empty for
    // movies that are not played.
    std::function<Json()> render;
    // Adds a tag whose fields are already known while the movie is being filled. The value is
    // copied into the closure, so later changes to it have no effect; fields settled only by the
    // build need a function pushed to tags directly, as Font does.
    void Add(Json tag) {
        tags.push_back([tag] { return tag; });
    }
};

// One movie to build. The frame is in twips, 20 to the pixel. Main calls fill twice, for an
// uncompressed and a compressed file, each time with a new movie and a new Expected, so fill must
// keep no state between calls.
struct MovieCase {
    std::string name;
    TRect frame;
    float rate;
    std::function<void(TFlashMovie&, Expected&)> fill;
};

// Sets the colour in the movie and expects the tag at the current place in the list. Cases that
// use it call it before defining characters; AttachedClip puts only its metadata ahead of it.
void Background(TFlashMovie& movie, Expected& tags, uint8_t r, uint8_t g, uint8_t b) {
    movie.GetBackgroundColor().SetRGB(MakeRGB(r, g, b));
    tags.Add(Json{{"TagID", 9}, {"Color", {{"R", r}, {"G", g}, {"B", b}}}});
}

// Adds the label as a tag object of its own, which lets it carry the anchor flag. It belongs to
// the frame that the next Frames call ends, so it has to come before that call.
void Label(TFlashMovie& movie, Expected& tags, const std::string& name, bool anchor) {
    auto label = std::make_unique<TSWFFrameLabel>(name);
    label->NamedAnchor = anchor;
    movie.AddObject(std::move(label));
    tags.Add(Json{{"TagID", 43}, {"Name", name}, {"NamedAnchor", anchor}});
}

// Ends count frames and expects one ShowFrame tag for each. A count of 0 still yields one: the
// calls with 3, 0 and 2 in the "frames" case give 3 + 1 + 2 = 6 tags.
void Frames(TFlashMovie& movie, Expected& tags, uint16_t count) {
    movie.ShowFrame(count);
    for (uint16_t i = 0; i < std::max<uint16_t>(count, 1); ++i) tags.Add(Json{{"TagID", 1}});
}

// Glyph outlines drawn through the outline builder in the 1024-unit glyph
// square, y up, then mirrored as glyphs are.
void Square(TFlashEdges& e) {
    // Runs 100 to 900 across and 0 to 800 up from the baseline. ClosePath supplies the left side,
    // from (100, 800) back to (100, 0).
    e.MoveTo(100, 0);
    e.LineTo(900, 0);
    e.LineTo(900, 800);
    e.LineTo(100, 800);
    e.ClosePath();
}

// Approximates a circle of radius 400 with eight quadratic curves of 45 degrees each. A curve's
// control point lies where the tangents at its two ends meet, at half the angle and at distance r
// / cos(pi / 8), about 433.
void Circle(TFlashEdges& e) {
    const double pi = std::acos(-1.0);
    const double r = 400, cx = 512, cy = 400;
    const double control = r / std::cos(pi / 8);
    e.MoveTo(static_cast<int32_t>(cx + r), static_cast<int32_t>(cy));
    // Step k = 1 has its control point at (912, 566) and ends at (795, 683). Each point is
    // computed from the centre instead of from the rounded point before, so errors do not add up,
    // and k = 8 lands on the starting point (912, 400).
    for (int k = 1; k <= 8; ++k) {
        const double a = k * pi / 4, mid = a - pi / 8;
        e.CurveTo(static_cast<int32_t>(std::lround(cx + control * std::cos(mid))),
                  static_cast<int32_t>(std::lround(cy + control * std::sin(mid))),
                  static_cast<int32_t>(std::lround(cx + r * std::cos(a))),
                  static_cast<int32_t>(std::lround(cy + r * std::sin(a))));
    }
    e.ClosePath();
}

// Exercises edges too long for one record. A straight edge stores each delta in at most 17 signed
// bits, up to 65535, so 140000 units across needs at least three records and 70000 down at least
// two.
void LongLines(TFlashEdges& e) {
    e.MoveTo(0, 0);
    e.LineTo(140000, 0);
    e.LineTo(140000, -70000);
    e.ClosePath();
}

// Feeds the builder curves that are really straight lines beside one that is not. Each starts
// where the one before ended, so changing an end point also changes the next case. The second
// contour goes out and back along one line and encloses no area.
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

// Lists a glyph's records as a reader of the file finds them. The records in memory may lack the
// closing end record, which is then added to the description only; the glyph itself stays as it
// is.
Json DescribeGlyphAsWritten(const TSWFShapeRecords& glyph) {
    Json records = Json::array();
    for (const auto& record : glyph) records.push_back(DescribeShapeRecord(*record));
    // The empty test has to come first, because back() on an empty list is undefined. A glyph
    // without any records is described as a single End record.
    if (glyph.empty() || glyph.back()->ShapeRecordKind != shapeEnd) records.push_back(Json{{"Kind", "End"}});
    return Json{{"Records", records}};
}

// A DefineFont2 (or a DefineFont) of outline-builder glyphs, optionally with
// layout and kerning.
void Font(TFlashMovie& movie, Expected& tags, bool font2, bool layout, bool wideCodes) {
    // The null entry makes a fifth glyph with no outline, like a space. The tables below are
    // filled by the size of this list, so adding a shape here extends the codes, advances and
    // bounds with it.
    const std::vector<void (*)(TFlashEdges&)> shapes = {Square, Circle, LongLines, DegenerateCurves, nullptr};
    std::unique_ptr<TSWFDefineFont> tag;
    if (font2) {
        auto f2 = std::make_unique<TSWFDefineFont2>();
        f2->FontName = "Marblewick Test";
        f2->LanguageCode = 1;
        f2->FontFlagsBold = layout;
        f2->FontFlagsItalic = !layout;
        f2->FontFlagsHasLayout = layout;
        f2->FontFlagsWideCodes = wideCodes;
        f2->FontFlagsWideOffsets = true;  // the long lines need more than 16-bit offsets
        // 0x4E00 does not fit in one byte and so really needs wide codes, while the codes counted
        // from 0x41 stay within a byte.
        const uint16_t base = wideCodes ? 0x4E00 : 0x41;
        // Codes rise by 3 per glyph, for example 0x41, 0x44, 0x47, 0x4A and 0x4D. They must stay
        // in ascending order, and the gaps keep a code from being mistaken for a glyph index plus
        // the base.
        for (size_t i = 0; i < shapes.size(); ++i) f2->CodeTable.push_back(static_cast<uint16_t>(base + i * 3));
        if (layout) {
            f2->FontAscent = 905;
            f2->FontDescent = 212;
            f2->FontLeading = 33;
            for (size_t i = 0; i < shapes.size(); ++i) {
                // Advances and bounds run parallel to the glyphs, one entry each: advances 600,
                // 610 up to 640. The values differ from glyph to glyph, so a shifted or repeated
                // entry shows up in the comparison.
                f2->FontAdvanceTable.push_back(static_cast<int16_t>(600 + 10 * i));
                // The top is negative because finished glyphs have y pointing down. The right edge
                // grows by one per glyph to tell the entries apart; it is not measured from the
                // outline.
                f2->FontBoundsTable.emplace_back().FromTRect(TRect{0, -800, static_cast<int32_t>(900 + i), 0});
            }
            // Kerning pairs name character codes, not glyph indices: base and base + 3 are the
            // first two glyphs, base + 6 is the third. One adjustment is negative and one
            // positive, so the sign is exercised too.
            f2->GetKerningTable().push_back(TSWFKerningRecord{-45, base, static_cast<uint16_t>(base + 3)});
            f2->GetKerningTable().push_back(TSWFKerningRecord{12, static_cast<uint16_t>(base + 6), base});
        }
        tag = std::move(f2);
    } else {
        // The older tag is given only its ID and glyphs here, so layout and wideCodes have no
        // effect when font2 is false.
        tag = std::make_unique<TSWFDefineFont>();
    }
    // The ID is fixed by hand instead of being taken from the movie, so a case that calls Font
    // must not have another character with ID 1.
    tag->FontID = 1;
    for (auto draw : shapes) {
        TSWFShapeRecords& glyph = tag->AddGlyph();
        if (draw) {
            TFlashEdges edges(glyph);
            draw(edges);
            // Turns the y-up drawing into the y-down form of glyphs: the square's top at 800 ends
            // up at -800. It must follow the drawing, since it works on edges that are already
            // there.
            edges.Mirror(false, true);
        }
    }
    // Keeps a plain pointer before ownership moves to the movie. It stays usable only as long as
    // the movie lives, which is why main evaluates the expectations before the movie goes out of
    // scope.
    const TSWFDefineFont* written = tag.get();
    movie.AddObject(std::move(tag));
    // The version is copied now, not when the entry is evaluated, so a case that wants another
    // version has to set it before calling Font.
    const uint8_t version = movie.Version;
    // Describes the tag after the build, with the values it has by then. The glyph list is set
    // last, from DescribeGlyphAsWritten, so that it includes the end records.
    tags.tags.push_back([written, version] {
        Json out{{"TagID", written->TagID}};
        DescribeTagFields(*written, out, DescribeOptions{version, true});
        Json glyphs = Json::array();
        for (const auto* glyph : written->GlyphShapeTable) glyphs.push_back(DescribeGlyphAsWritten(*glyph));
        out["GlyphShapeTable"] = glyphs;
        return out;
    });
}

// --- texts ------------------------------------------------------------------------

struct PixelBox {
    // Bounds in whole pixels. Left and top are the first inked pixel, right and bottom lie one
    // past the last, so right - left is the width.
    int left = 0, top = 0, right = 0, bottom = 0;
};

Json BoxJson(const PixelBox& b) {
    return Json{{"left", b.left}, {"top", b.top}, {"right", b.right}, {"bottom", b.bottom}};
}

// The ink of a string drawn by FreeType itself from the face file, unhinted,
// at an em of emPixels with the pen starting at (x, baseline): the pixels
// whose coverage is at least half.
PixelBox FreeTypeInk(const std::string& file, int index, const std::u16string& text, double emPixels, double x,
                     double baseline) {
    FT_Library library;
    FT_Face face;
    // Starts inside out, so that the first inked pixel sets all four sides through min and max. If
    // FreeType cannot start, the face cannot be opened or nothing reaches half coverage, the box
    // is returned in this state, with left greater than right.
    PixelBox box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    if (FT_Init_FreeType(&library) != 0) return box;
    if (FT_New_Face(library, file.c_str(), index, &face) == 0) {
        // Sizes are in 1/64 point, and at 72 dpi a point is a pixel. A font size of 600 twips
        // gives an em of 30 pixels, passed as 1920.
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64)), 72, 72);
        double pen = x;
        for (char16_t unit : text) {
            // Each UTF-16 unit is looked up on its own, so the text must stay within the Basic
            // Multilingual Plane. A character that fails to load is skipped and does not move the
            // pen.
            if (FT_Load_Char(face, unit, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    // Coverage runs from 0 to 255, so 128 is the half-way mark. Rows are pitch
                    // bytes apart, which can be more than the width.
                    if (bitmap.buffer[row * bitmap.pitch + column] < 128) continue;
                    // The pen is cut to a whole pixel because the glyph bitmap was rendered from a
                    // whole-pixel origin. That can shift a glyph by less than a pixel, which the
                    // tolerance of 3 in StaticText absorbs.
                    const int px = static_cast<int>(std::floor(pen)) + slot->bitmap_left + static_cast<int>(column);
                    // bitmap_top counts upwards from the baseline to the first row, while pixel
                    // rows count downwards, hence the subtraction.
                    const int py = static_cast<int>(std::floor(baseline)) - slot->bitmap_top + static_cast<int>(row);
                    box.left = std::min(box.left, px);
                    box.top = std::min(box.top, py);
                    // Adding one makes right and bottom exclusive: a single pixel at 50 gives left
                    // 50 and right 51.
                    box.right = std::max(box.right, px + 1);
                    box.bottom = std::max(box.bottom, py + 1);
                }
            }
            // Advances come in 1/64 pixel. The fraction is kept in the pen, so that rounding does
            // not build up along the line; no kerning is applied.
            pen += slot->advance.x / 64.0;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return box;
}

// A static text placed at depth 1; the player must draw it where FreeType does.
void StaticText(TFlashMovie& m, Expected& t, const char* face, const std::u16string& text, uint32_t color,
                uint16_t size) {
    // Call this before any other character is added: the expectations name the text as character
    // 2, which holds only if the font takes ID 1 and the text the next one.
    TFlashFont* font = m.AddFont();
    font->Name = face;
    font->Size = size;
    TFlashText* line = m.AddText(text, color, font, 1000, 1000, 9000, 2400);
    m.PlaceObject(line, 1);
    // The top byte of the colour is its alpha. An opaque 0xFF000000 expects DefineText (11);
    // 0xC0000000, with alpha 192, needs DefineText2 (33).
    const uint16_t textTag = (color >> 24) < 255 ? 33 : 11;
    // Pushed as a function because the glyph count is to be read after the build, not while the
    // movie is still being filled.
    t.tags.push_back([font] { return Json{{"TagID", 48}, {"FontID", font->GetCharacterID()}, {"GlyphCount", font->CharCount()}}; });
    t.Add(Json{{"TagID", textTag}, {"CharacterID", 2}});
    t.Add(Json{{"TagID", 26}, {"Depth", 1}, {"CharacterID", 2}});
    // Captures the font by pointer, so this has to run while the movie still exists. The text is
    // captured by value.
    t.render = [font, text] {
        // Asks the font engine for the face file behind the movie's font, so that FreeType draws
        // from the same outlines the movie was made from.
        const SelectedFont selected(MakeLogFont(*font), font->CharUnits());
        // The baseline lies one scaled ascent below the top of the text, which is at 1000 twips;
        // dividing by 20 turns the sum into pixels.
        const double baseline = (font->ScaleToSize(font->Ascent) + 1000) / 20.0;
        // The pen starts at x = 50 pixels, the text's left edge of 1000 twips. Moving the text in
        // AddText means changing this 50 and the 1000 in the baseline as well.
        const PixelBox ink = FreeTypeInk(selected.FilePath(), selected.FaceIndex(), text, font->Size / 20.0, 50, baseline);
        return Json::array({Json{{"kind", "inkBox"}, {"expected", BoxJson(ink)}, {"tolerance", 3}},
                            Json{{"kind", "background"}, {"x", 5}, {"y", 240}, {"rgb", {255, 255, 255}}, {"tolerance", 8}}});
    };
}

// A text field with embedded outlines at depth 1, no border: ink only inside it.
void DynamicText(TFlashMovie& m, Expected& t, const char* face, const std::u16string& text) {
    // The field is expected as character 2, so here too the font and the field must be the first
    // characters of the movie.
    TFlashFont* font = m.AddFont();
    font->Name = face;
    font->Size = 400;
    font->DeviceFont = false;
    TFlashText* field = m.AddDynamicText("field", text, 0xFF000000, font, 2000, 1200, 8000, 3800);
    field->Multiline = true;
    field->WordWrap = true;
    m.PlaceObject(field, 1);
    t.tags.push_back([font] { return Json{{"TagID", 48}, {"FontID", font->GetCharacterID()}, {"GlyphCount", font->CharCount()}}; });
    t.Add(Json{{"TagID", 37}, {"CharacterID", 2}, {"VariableName", "field"}});
    t.Add(Json{{"TagID", 26}, {"Depth", 1}, {"CharacterID", 2}});
    t.render = [] {
        // The field's bounds in pixels: 2000, 1200, 8000 and 3800 twips divided by 20. Only
        // containment is checked, so it does not matter where the player breaks the lines.
        const Json field{{"left", 100}, {"top", 60}, {"right", 400}, {"bottom", 190}};
        // Two pixels wider on each side than the field, which leaves room for smoothed glyph
        // edges. The minimum of 300 inked pixels keeps an empty field from passing.
        const Json margin{{"left", 98}, {"top", 58}, {"right", 402}, {"bottom", 192}};
        return Json::array({Json{{"kind", "inkInside"}, {"region", field}, {"minPixels", 300}},
                            Json{{"kind", "noInkOutside"}, {"region", margin}},
                            Json{{"kind", "background"}, {"x", 20}, {"y", 20}, {"rgb", {255, 255, 255}}, {"tolerance", 8}}});
    };
}

// --- drawings ---------------------------------------------------------------------

Json ColorJson(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return Json{{"R", r}, {"G", g}, {"B", b}, {"A", a}}; }

// Takes left, top, right, bottom, while the keys come out as Xmin, Xmax, Ymin, Ymax. The last two
// arguments are edges, unlike the width and height that Rectangle takes.
Json RectJson(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Json{{"Xmin", left}, {"Xmax", right}, {"Ymin", top}, {"Ymax", bottom}};
}

// A gradient over a box in twips: the 32768-twip gradient square scaled to
// the box (w / 32768 in 16.16 is 2w) and centred on it.
Json GradientMatrixJson(int32_t left, int32_t top, int32_t width, int32_t height) {
    // For the box at (200, 2000), 4000 by 1200 twips, the scales are 8000 and 2400 and the centre
    // is (2200, 2600). Width and height are passed here, not right and bottom.
    return Json{{"HasScale", true}, {"ScaleX", width * 2}, {"ScaleY", height * 2}, {"HasRotate", false},
                {"TranslateX", left + width / 2}, {"TranslateY", top + height / 2}};
}

Json SolidJson(Json color) { return Json{{"FillStyleType", 0}, {"Color", color}}; }

// Expects one pixel of the rendered stage to have a colour. x and y are pixels, although the
// shapes are drawn in twips, so divide by 20 when moving a shape. Checks near smoothed edges or on
// blended colours pass a larger tolerance.
Json PointCheck(int x, int y, std::vector<int> rgb, const char* what, int tolerance = 6) {
    return Json{{"kind", "colorAt"}, {"x", x}, {"y", y}, {"rgb", rgb}, {"tolerance", tolerance}, {"what", what}};
}

// One shape per drawing helper and style kind, placed side by side; all
// coordinates in twips. What each must show is checked at points well
// inside its parts.
void Drawings(TFlashMovie& m, Expected& t) {
    Background(m, t, 255, 255, 255);
    // Expects a shape's definition. Call it before place for the same shape, since a character has
    // to be defined before it can be placed.
    auto shapeTag = [&t](TFlashShape* shape, int tagID, Json bounds, Json fills, Json lines) {
        t.Add(Json{{"TagID", tagID}, {"ShapeId", shape->GetCharacterID()}, {"ShapeBounds", bounds},
                   {"FillStyles", fills}, {"LineStyles", lines}});
    };
    // Places the shape and expects the placement in one step, so the two stay in the same order.
    // Each shape gets a depth of its own; higher depths cover lower ones.
    auto place = [&m, &t](TFlashShape* shape, uint16_t depth) {
        m.PlaceObject(shape, depth);
        t.Add(Json{{"TagID", 26}, {"Depth", depth}, {"CharacterID", shape->GetCharacterID()}});
    };
    // A red rectangle, no line: (10, 10) to (110, 70) pixels.
    TFlashShape* red = m.AddShape();
    red->SetFill(red->AddSolidFill(MakeColor(255, 0, 0)));
    // Rectangle takes a corner and then width and height: 200 + 2000 gives the right edge 2200 and
    // 200 + 1200 the bottom edge 1400 in the bounds below.
    red->Rectangle(200, 200, 2000, 1200);
    shapeTag(red, 2, RectJson(200, 200, 2200, 1400), Json::array({SolidJson(ColorJson(255, 0, 0))}), Json::array());
    place(red, 1);
    // Half-transparent green over the rectangle's right half: DefineShape3.
    TFlashShape* glass = m.AddShape();
    // Alpha 128 is about half. Over red it mixes to roughly (127, 128, 0), checked at x = 85 where
    // the two overlap, and over white to (127, 255, 127), checked at x = 140.
    glass->SetFill(glass->AddSolidFill(MakeColor(0, 255, 0, 128)));
    glass->Rectangle(1200, 200, 2000, 1200);
    shapeTag(glass, 32, RectJson(1200, 200, 3200, 1400), Json::array({SolidJson(ColorJson(0, 255, 0, 128))}),
             Json::array());
    place(glass, 2);
    // A blue ellipse with a 4-pixel black outline, centred on (250, 50).
    TFlashShape* ellipse = m.AddShape();
    ellipse->SetFill(ellipse->AddSolidFill(MakeColor(0, 0, 255)));
    ellipse->SetLineStyle(ellipse->AddLineStyle(80, MakeColor(0, 0, 0)));
    // Takes the centre and the two radii, so the ellipse spans 180 to 320 by 15 to 85 pixels.
    ellipse->Ellipse(5000, 1000, 1400, 700);
    // Shape bounds include the line, and half its width of 80 lies outside the path, so each side
    // moves out by 40 twips: 3560 to 6440 across and 260 to 1740 down.
    shapeTag(ellipse, 2, RectJson(5000 - 1400 - 40, 1000 - 700 - 40, 5000 + 1400 + 40, 1000 + 700 + 40),
             Json::array({SolidJson(ColorJson(0, 0, 255))}),
             Json::array({Json{{"Width", 80}, {"Color", ColorJson(0, 0, 0)}}}));
    place(ellipse, 3);
    // A linear gradient, red to blue from left to right: (10, 100) to (210, 160).
    TFlashShape* linear = m.AddShape();
    const std::vector<TGradientStop> redToBlue = {{0, MakeColor(255, 0, 0)}, {255, MakeColor(0, 0, 255)}};
    // The gradient box equals the rectangle, so ratio 0 falls on the left edge and 255 on the
    // right. At x = 110 pixels, half way, the two colours mix to about (128, 0, 128).
    linear->SetFill(linear->AddLinearGradient(redToBlue, 200, 2000, 4000, 1200));
    linear->Rectangle(200, 2000, 4000, 1200);
    shapeTag(linear, 2, RectJson(200, 2000, 4200, 3200),
             Json::array({Json{{"FillStyleType", 16}, {"GradientMatrix", GradientMatrixJson(200, 2000, 4000, 1200)},
                               {"Gradient", Json::array({Json{{"Ratio", 0}, {"Color", ColorJson(255, 0, 0)}},
                                                         Json{{"Ratio", 255}, {"Color", ColorJson(0, 0, 255)}}})}}}),
             Json::array());
    place(linear, 4);
    // A radial gradient, white in the middle to green at the rim, in a
    // rounded rectangle: (250, 100) to (370, 220).
    TFlashShape* radial = m.AddShape();
    const std::vector<TGradientStop> whiteToGreen = {{0, MakeColor(255, 255, 255)}, {255, MakeColor(0, 128, 0)}};
    // The last stop is reached 60 pixels from the centre at (310, 160). The corner check at (257,
    // 107) is 75 pixels away, past the rim, where the last stop's colour continues.
    radial->SetFill(radial->AddRadialGradient(whiteToGreen, 5000, 2000, 2400, 2400));
    radial->RoundedRectangle(5000, 2000, 2400, 2400, 300);
    shapeTag(radial, 2, RectJson(5000, 2000, 7400, 4400),
             Json::array({Json{{"FillStyleType", 18}, {"GradientMatrix", GradientMatrixJson(5000, 2000, 2400, 2400)},
                               {"Gradient", Json::array({Json{{"Ratio", 0}, {"Color", ColorJson(255, 255, 255)}},
                                                         Json{{"Ratio", 255}, {"Color", ColorJson(0, 128, 0)}}})}}}),
             Json::array());
    place(radial, 5);
    // An outlined triangle without fill: 6-pixel magenta lines.
    TFlashShape* triangle = m.AddShape();
    triangle->SetLineStyle(triangle->AddLineStyle(120, MakeColor(255, 0, 255)));
    triangle->Polygon({{200, 5800}, {4200, 5800}, {2200, 3800}});
    // Half the line width of 120 is added around the corner points: 200 - 60 = 140 on the left,
    // 3800 - 60 = 3740 at the top.
    shapeTag(triangle, 2, RectJson(140, 3740, 4260, 5860), Json::array(),
             Json::array({Json{{"Width", 120}, {"Color", ColorJson(255, 0, 255)}}}));
    place(triangle, 6);
    // A 2x2 checker picture repeated without smoothing over (300, 250) to
    // (380, 290): a version-8 fill.
    std::vector<uint8_t> checker = {255, 255, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255, 255, 255, 0, 255};
    // Four RGBA pixels, row by row: yellow, cyan, then cyan, yellow. A stage pixel is therefore
    // yellow where its column and row offsets from (300, 250) add up to an even number, as at
    // (303, 251) with 3 + 1.
    TFlashImage* picture = m.AddImage(2, 2, checker);
    t.Add(Json{{"TagID", 20}, {"CharacterID", picture->GetCharacterID()}, {"BitmapWidth", 2}, {"BitmapHeight", 2}});
    TFlashShape* tiles = m.AddShape();
    // Each picture pixel is 20 twips (one pixel): the tiles are 1 pixel.
    tiles->SetFill(tiles->AddBitmapFill(*picture, 6000, 5000, fillNonSmoothedRepeatingBitmap));
    tiles->Rectangle(6000, 5000, 1600, 800);
    // The matrix scales by 20 in 16.16 fixed point, because one picture pixel covers 20 twips. Its
    // translation is the rectangle's corner, so the pattern starts with a whole tile there.
    shapeTag(tiles, 2, RectJson(6000, 5000, 7600, 5800),
             Json::array({Json{{"FillStyleType", 66}, {"BitmapID", picture->GetCharacterID()},
                               {"BitmapMatrix", Json{{"HasScale", true}, {"ScaleX", 20 << 16}, {"ScaleY", 20 << 16},
                                                     {"HasRotate", false}, {"TranslateX", 6000},
                                                     {"TranslateY", 5000}}}}}),
             Json::array());
    place(tiles, 7);
    Frames(m, t, 1);
    t.render = [] {
        return Json::array({
            PointCheck(40, 40, {255, 0, 0}, "red rectangle"),
            PointCheck(85, 40, {128, 128, 0}, "green at half alpha over red", 8),
            PointCheck(140, 40, {127, 255, 127}, "green at half alpha over white", 8),
            PointCheck(250, 50, {0, 0, 255}, "ellipse fill"),
            PointCheck(250, 16, {0, 0, 0}, "ellipse outline, top", 40),
            PointCheck(180, 50, {0, 0, 0}, "ellipse outline, left", 40),
            PointCheck(250, 5, {255, 255, 255}, "outside the ellipse"),
            PointCheck(15, 130, {250, 0, 5}, "gradient, left end", 12),
            PointCheck(205, 130, {5, 0, 250}, "gradient, right end", 12),
            PointCheck(110, 130, {128, 0, 128}, "gradient, middle", 12),
            PointCheck(310, 160, {255, 255, 255}, "radial gradient, centre", 12),
            PointCheck(257, 107, {0, 128, 0}, "radial gradient, corner", 12),
            PointCheck(110, 290, {255, 0, 255}, "triangle base line", 40),
            PointCheck(110, 270, {255, 255, 255}, "inside the unfilled triangle"),
            PointCheck(300, 250, {255, 255, 0}, "checker, top left", 2),
            PointCheck(301, 250, {0, 255, 255}, "checker, top right", 2),
            PointCheck(303, 251, {255, 255, 0}, "checker, repeated", 2),
            PointCheck(305, 295, {255, 255, 255}, "below the tiles"),
        });
    };
}

// A movie clip of three frames, each showing a square of another colour at
// the same depth, placed on the stage: it plays on its own.
void AnimatedSprite(TFlashMovie& m, Expected& t) {
    // The white background is what the check left of the sprite looks for.
    Background(m, t, 255, 255, 255);
    const std::vector<std::vector<int>> colors = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}};
    std::vector<TFlashShape*> squares;
    for (const auto& c : colors) {
        TFlashShape* square = m.AddShape();
        square->SetFill(square->AddSolidFill(MakeColor(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                                                       static_cast<uint8_t>(c[2]))));
        square->Rectangle(0, 0, 1000, 1000);
        t.Add(Json{{"TagID", 2}, {"ShapeId", square->GetCharacterID()}, {"ShapeBounds", RectJson(0, 0, 1000, 1000)}});
        squares.push_back(square);
    }
    TFlashSprite* sprite = m.AddSprite();
    Json control = Json::array();
    // Builds the sprite frame by frame and lists the expected control tags beside it. The list
    // must follow the order in which the sprite writes its tags, not the order of the calls.
    for (size_t i = 0; i < squares.size(); ++i) {
        if (i == 0) {
            // The pending label is set first but written only when ShowFrame ends the frame, so
            // its tag is expected after the script and the placement.
            sprite->PendingFrameLabel = "first";
            sprite->AddActionScript()->Add<TSWFActionPlay>();
            control.push_back(Json{{"TagID", 12}});
        }
        TFlashPlaceObject* placement = sprite->PlaceObject(squares[i], 1);
        // The first square is a new placement; the later ones must be moves, because depth 1 is
        // already taken and a plain placement cannot replace what is there.
        placement->SetMove(i > 0);
        control.push_back(
            Json{{"TagID", 26}, {"Depth", 1}, {"CharacterID", squares[i]->GetCharacterID()}, {"PlaceFlagMove", i > 0}});
        if (i == 0) control.push_back(Json{{"TagID", 43}, {"Name", "first"}, {"NamedAnchor", false}});
        sprite->ShowFrame();
        control.push_back(Json{{"TagID", 1}});
    }
    t.Add(Json{{"TagID", 39}, {"SpriteID", sprite->GetCharacterID()}, {"FrameCount", 3}, {"ControlTags", control}});
    TFlashPlaceObject* placement = m.PlaceObject(sprite, 1);
    // Shifts the sprite 50 pixels to the right, so its 50-pixel square covers x = 50 to 100. The
    // animation is sampled at 75 and the empty stage at 25.
    placement->PlaceObject.GetMatrix().TranslateX = 1000;
    t.Add(Json{{"TagID", 26}, {"Depth", 1}, {"CharacterID", sprite->GetCharacterID()}});
    Frames(m, t, 1);
    // The main timeline has a single frame, so a change of colour can only come from the sprite's
    // own timeline. At 4 frames a second a loop takes 750 ms, and the 4 seconds of watching cover
    // it several times.
    t.render = [colors] {
        return Json::array({Json{{"kind", "animates"}, {"x", 75}, {"y", 25}, {"colors", colors}, {"tolerance", 8},
                                 {"durationMs", 4000}},
                            PointCheck(25, 25, {255, 255, 255}, "left of the sprite")});
    };
}

// A square of one colour, 100 pixels wide, at the origin.
TFlashShape* ColorSquare(TFlashMovie& m, Expected& t, uint8_t r, uint8_t g, uint8_t b) {
    // Defines the square and expects its definition at once, but does not place it. The returned
    // shape can then go on the stage, into a sprite, into a button or be placed several times.
    TFlashShape* square = m.AddShape();
    square->SetFill(square->AddSolidFill(MakeColor(r, g, b)));
    square->Rectangle(0, 0, 2000, 2000);
    t.Add(Json{{"TagID", 2}, {"ShapeId", square->GetCharacterID()}, {"ShapeBounds", RectJson(0, 0, 2000, 2000)}});
    return square;
}

// A button at 50..150 pixels: red when up (which is also where it reacts),
// green with the pointer over it, blue while pressed; it traces on release,
// on the A key and on Enter.
void Button(TFlashMovie& m, Expected& t) {
    m.SetVersion(8);
    Background(m, t, 255, 255, 255);
    TFlashShape* red = ColorSquare(m, t, 255, 0, 0);
    TFlashShape* green = ColorSquare(m, t, 0, 160, 0);
    TFlashShape* blue = ColorSquare(m, t, 0, 0, 255);
    TFlashButton* button = m.AddButton();
    // Only this record carries the hit-test flag, so the red square's area is what reacts to the
    // pointer in every state, even while green or blue is shown.
    button->AddRecord(buttonStateUp | buttonStateHitTest, red, 1);
    button->AddRecord(buttonStateOver, green, 1);
    button->AddRecord(buttonStateDown, blue, 1);
    button->AddActions(
        "on (release) { trace(\"released\"); }\n"
        "on (keyPress \"a\") { trace(\"key a\"); }\n"
        "on (keyPress \"<Enter>\") { trace(\"enter\"); }");
    // As dump shows them: the state flags and the transitions by name.
    auto record = [](int states, int character) {
        // States are bits: 1 up, 2 over, 4 down, 8 hit test. The first record below passes 9,
        // which is up and hit test together.
        return Json{{"ButtonStateUp", (states & 1) != 0}, {"ButtonStateOver", (states & 2) != 0},
                    {"ButtonStateDown", (states & 4) != 0}, {"ButtonStateHitTest", (states & 8) != 0},
                    {"CharacterID", character}, {"PlaceDepth", 1}};
    };
    // One condition is expected per handler, in script order. A release over the button is the
    // transition from over-down to over-up; the keys are given by code, 'a' and 13 for Enter.
    t.Add(Json{{"TagID", 34},
               {"ButtonId", button->GetCharacterID()},
               {"Characters", Json::array({record(9, red->GetCharacterID()), record(2, green->GetCharacterID()),
                                           record(4, blue->GetCharacterID())})},
               {"Conditions", Json::array({Json{{"CondOverDownToOverUp", true}, {"CondKeyPress", 0}},
                                           Json{{"CondKeyPress", 'a'}}, Json{{"CondKeyPress", 13}}})}});
    TFlashPlaceObject* placement = m.PlaceObject(button, 1);
    // Moves the button's 100-pixel square to 50..150 in both directions, which puts (100, 100),
    // the point that is sampled and clicked, in its middle.
    placement->PlaceObject.GetMatrix().TranslateX = 1000;
    placement->PlaceObject.GetMatrix().TranslateY = 1000;
    t.Add(Json{{"TagID", 26}, {"Depth", 1}, {"CharacterID", button->GetCharacterID()}});
    Frames(m, t, 1);
    t.render = [] {
        // The colour is sampled at the button's centre whatever the pointer does, so the last step
        // still looks at the button after the pointer has moved to (250, 180).
        auto expect = [](std::vector<int> rgb, const char* what) {
            return Json{{"expect", PointCheck(100, 100, rgb, what, 8)}};
        };
        // The steps depend on one another. Each list of traces holds everything printed since the
        // start, so a new step that traces also lengthens the lists after it.
        return Json::array({Json{{"kind", "interact"},
                                 {"steps", Json::array({expect({255, 0, 0}, "up"),
                                                        Json{{"move", {100, 100}}},
                                                        expect({0, 160, 0}, "over"),
                                                        Json{{"down", true}},
                                                        expect({0, 0, 255}, "down"),
                                                        Json{{"up", true}},
                                                        expect({0, 160, 0}, "over after release"),
                                                        Json{{"traces", {"released"}}},
                                                        Json{{"key", "a"}},
                                                        Json{{"traces", {"released", "key a"}}},
                                                        Json{{"key", "Enter"}},
                                                        Json{{"traces", {"released", "key a", "enter"}}},
                                                        Json{{"move", {250, 180}}},
                                                        expect({255, 0, 0}, "up after the pointer left")})}}});
    };
}

// A yellow square in frame 1, taken off in frame 2, at one frame a second:
// the point shows yellow, then the background.
void Removal(TFlashMovie& m, Expected& t) {
    Background(m, t, 255, 255, 255);
    TFlashShape* yellow = ColorSquare(m, t, 255, 255, 0);
    m.PlaceObject(yellow, 1);
    t.Add(Json{{"TagID", 26}, {"Depth", 1}, {"CharacterID", yellow->GetCharacterID()}});
    // Ends frame 1 before the square is taken off. Without it the placement and the removal would
    // fall into the same frame and yellow would never be shown.
    Frames(m, t, 1);
    m.RemoveObject(1);
    // This removal tag names only the depth. The older one, which also names the character, is
    // covered in OlderRecords.
    t.Add(Json{{"TagID", 28}, {"Depth", 1}});
    Frames(m, t, 1);
    // The two frames loop in two seconds at one frame a second, so watching for four seconds sees
    // both colours.
    t.render = [] {
        return Json::array({Json{{"kind", "animates"}, {"x", 50}, {"y", 50}, {"colors", {{255, 255, 0}, {255, 255, 255}}},
                                 {"tolerance", 8}, {"durationMs", 4000}}});
    };
}

// A clip no frame places, exported as "box" and attached by a script at
// 100 pixels; its init actions run before the frame's script.
void AttachedClip(TFlashMovie& m, Expected& t) {
    m.SetVersion(8);
    // Metadata that is not empty also makes main expect HasMetadata in the FileAttributes tag. It
    // is expected before the background colour.
    m.Metadata = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>";
    t.Add(Json{{"TagID", 77}, {"Metadata", m.Metadata}});
    Background(m, t, 255, 255, 255);
    TFlashShape* blue = ColorSquare(m, t, 0, 0, 255);
    TFlashSprite* sprite = m.AddSprite();
    sprite->PlaceObject(blue, 1);
    // A sprite's frame must be ended like a movie's, and the expected control tags therefore close
    // with a ShowFrame.
    sprite->ShowFrame();
    t.Add(Json{{"TagID", 39},
               {"SpriteID", sprite->GetCharacterID()},
               {"FrameCount", 1},
               {"ControlTags", Json::array({Json{{"TagID", 26}, {"Depth", 1}, {"CharacterID", blue->GetCharacterID()}},
                                            Json{{"TagID", 1}}})}});
    // The exported name is what attachMovie looks up at run time, so it must match the "box" in
    // the script below.
    m.ExportAs(*sprite, "box");
    t.Add(Json{{"TagID", 56}, {"Assets", Json::array({Json{{"CharacterID", sprite->GetCharacterID()}, {"Name", "box"}}})}});
    m.AddInitActions(*sprite, "trace(\"init\");");
    t.Add(Json{{"TagID", 59}, {"SpriteID", sprite->GetCharacterID()}});
    // Script coordinates are in pixels, not twips: _x = 100 puts the 100-pixel square at 100..200,
    // which is why blue is checked at 150 and white at 50.
    m.AddActionScript("attachMovie(\"box\", \"b1\", 5);\nb1._x = 100;\ntrace(\"attached \" + b1._name);");
    t.Add(Json{{"TagID", 12}});
    Frames(m, t, 1);
    // The order of the two lines is part of the check: "init" has to come out before the frame's
    // script reports the attached clip.
    t.render = [] {
        return Json::array({Json{{"kind", "traces"}, {"lines", {"init", "attached b1"}}},
                            PointCheck(150, 50, {0, 0, 255}, "the attached clip"),
                            PointCheck(50, 50, {255, 255, 255}, "left of the attached clip")});
    };
}

// A square at (x, y) pixels, 100 pixels wide, placed at depth with
// effects; its expectation for swf-parser as a PlaceObject3.
TFlashPlaceObject* PlaceWithEffects(TFlashMovie& m, Expected& t, TFlashShape* shape, uint16_t depth, int x, int y,
                                    std::vector<TSWFFilter> filters, uint8_t blend) {
    // x and y come in pixels and are turned into twips below. A PlaceObject3 tag is expected in
    // each case, so pass at least one filter or a blend mode, which are what call for that tag.
    TFlashPlaceObject* placement = m.PlaceObject(shape, depth);
    placement->PlaceObject.GetMatrix().TranslateX = x * 20;
    placement->PlaceObject.GetMatrix().TranslateY = y * 20;
    placement->Filters = filters;
    placement->BlendMode = blend;
    Json tag{{"TagID", 70}, {"Depth", depth}, {"CharacterID", shape->GetCharacterID()}, {"FilterIDs", Json::array()}};
    for (const auto& f : filters) tag["FilterIDs"].push_back(f.FilterID);
    // Zero means no blend mode was asked for; the field is then left out of the expectation
    // instead of being expected as 0.
    if (blend) tag["BlendMode"] = blend;
    t.Add(tag);
    return placement;
}

// A drop shadow 10 pixels away at 45 degrees, and a blur of 20 pixels:
// both put colour beyond the square's edge, by the offset and by about
// half the blur.
void Filters(TFlashMovie& m, Expected& t) {
    m.SetVersion(8);
    Background(m, t, 255, 255, 255);
    TFlashShape* red = ColorSquare(m, t, 255, 0, 0);
    TFlashShape* blue = ColorSquare(m, t, 0, 0, 255);
    TSWFFilter shadow;
    shadow.FilterID = filterDropShadow;
    shadow.Colors = {MakeRGBA(0, 0, 0, 255)};
    // Blur and distance are 16.16 fixed point, so these are 2 and 10 pixels. Strength is 8.8,
    // where 0x100 is 1.
    shadow.BlurX = shadow.BlurY = 2 << 16;
    shadow.Angle = 51472;  // pi / 4
    // Ten pixels at 45 degrees move the shadow about 7 pixels each way. The square covers 50 to
    // 150 and its shadow 57 to 157, so x = 154 shows shadow at y = 120 but background at y = 53.
    shadow.Distance = 10 << 16;
    shadow.Strength = 0x100;
    shadow.CompositeSource = true;
    PlaceWithEffects(m, t, red, 1, 50, 50, {shadow}, 0);
    TSWFFilter blur;
    blur.FilterID = filterBlur;
    blur.BlurX = blur.BlurY = 20 << 16;
    // The square spans 250 to 350 pixels. The blur reaches about 10 pixels past its edge, so 246
    // is partly coloured and 225 is still white.
    PlaceWithEffects(m, t, blue, 2, 250, 50, {blur}, 0);
    Frames(m, t, 1);
    t.render = [] {
        return Json::array({PointCheck(100, 100, {255, 0, 0}, "the shadowed square"),
                            PointCheck(154, 120, {0, 0, 0}, "the shadow, 7 pixels right of and below the square", 40),
                            PointCheck(154, 53, {255, 255, 255}, "above the shadow's offset edge", 40),
                            PointCheck(175, 120, {255, 255, 255}, "beyond the shadow", 6),
                            PointCheck(300, 100, {0, 0, 255}, "the blurred square's middle", 40),
                            PointCheck(246, 100, {160, 160, 255}, "blur spread 4 pixels beyond the edge", 70),
                            PointCheck(225, 100, {255, 255, 255}, "25 pixels beyond the blurred edge", 6)});
    };
}

// Three squares of (100, 200, 250) over a backdrop of (200, 100, 50): the
// multiply, screen and difference of the two.
void BlendModes(TFlashMovie& m, Expected& t) {
    m.SetVersion(8);
    Background(m, t, 255, 255, 255);
    TFlashShape* backdrop = m.AddShape();
    backdrop->SetFill(backdrop->AddSolidFill(MakeColor(200, 100, 50)));
    // Covers the whole 400 by 200 pixel stage, so each square blends with this colour and not with
    // the white background.
    backdrop->Rectangle(0, 0, 8000, 4000);
    t.Add(Json{{"TagID", 2}, {"ShapeId", backdrop->GetCharacterID()}, {"ShapeBounds", RectJson(0, 0, 8000, 4000)}});
    m.PlaceObject(backdrop, 1);
    t.Add(Json{{"TagID", 26}, {"Depth", 1}, {"CharacterID", backdrop->GetCharacterID()}});
    TFlashShape* square = ColorSquare(m, t, 100, 200, 250);
    // Multiply takes a * b / 255 per channel: 200 * 100 / 255 = 78, 100 * 200 / 255 = 78 and 50 *
    // 250 / 255 = 49.
    PlaceWithEffects(m, t, square, 2, 20, 50, {}, blendMultiply);
    // Screen is 255 - (255 - a) * (255 - b) / 255: for red 255 - 55 * 155 / 255 = 222, for blue
    // 255 - 205 * 5 / 255 = 251.
    PlaceWithEffects(m, t, square, 3, 140, 50, {}, blendScreen);
    // Difference is |a - b|: 100, 100 and 200. The same shape is placed three times with 20 pixels
    // between the squares; if they overlapped, they would blend with one another.
    PlaceWithEffects(m, t, square, 4, 260, 50, {}, blendDifference);
    Frames(m, t, 1);
    t.render = [] {
        return Json::array({PointCheck(70, 100, {78, 78, 49}, "multiply"),
                            PointCheck(190, 100, {222, 222, 251}, "screen"),
                            PointCheck(310, 100, {100, 100, 200}, "difference"),
                            PointCheck(5, 5, {200, 100, 50}, "the backdrop")});
    };
}

// Three black lines 20 pixels wide from x = 50 to 150 pixels: round caps
// at y = 40, none at 100, square at 160. Round and square caps reach 10
// pixels past the ends, only square ones into the corners; none stop at
// the ends.
void LineCaps(TFlashMovie& m, Expected& t) {
    Background(m, t, 255, 255, 255);
    TFlashShape* shape = m.AddShape();
    Json lines = Json::array();
    const uint8_t caps[] = {capRound, capNone, capSquare};
    // Draws the three lines into one shape, each with a style of its own, so a single tag covers
    // the three cap kinds. Lines lie 1200 twips, 60 pixels, apart.
    for (int i = 0; i < 3; ++i) {
        TLineOptions options;
        options.StartCap = options.EndCap = caps[i];
        shape->SetLineStyle(shape->AddLineStyle(400, MakeRGBA(0, 0, 0, 255), options));
        shape->Edges().MoveTo(1000, 800 + i * 1200);
        shape->Edges().LineTo(3000, 800 + i * 1200);
        lines.push_back(Json{{"Width", 400}, {"StartCapStyle", caps[i]}, {"EndCapStyle", caps[i]}});
    }
    // Square caps reach out at the corners: half the width times the root
    // of two around each end.
    const TRect bounds = shape->Bounds();
    // The shape bounds come from the shape itself because they depend on the caps, while the edge
    // bounds are the bare path without line width and can be given as numbers.
    t.Add(Json{{"TagID", 83},
               {"ShapeId", shape->GetCharacterID()},
               {"ShapeBounds", RectJson(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom)},
               {"EdgeBounds", RectJson(1000, 800, 3000, 3200)},
               {"LineStyles", lines}});
    m.PlaceObject(shape, 1);
    t.Add(Json{{"TagID", 26}, {"Depth", 1}, {"CharacterID", shape->GetCharacterID()}});
    Frames(m, t, 1);
    // The point (159, 49) is 9 pixels past the end both ways, 12.7 in all, outside the round cap's
    // radius of 10. The point (158, 168) is 8 both ways, inside the square cap, which reaches 10
    // each way.
    t.render = [] {
        return Json::array({PointCheck(100, 40, {0, 0, 0}, "the round-capped line"),
                            PointCheck(155, 40, {0, 0, 0}, "its round cap, 5 pixels past the end", 30),
                            PointCheck(159, 49, {255, 255, 255}, "outside the round cap's corner", 30),
                            PointCheck(154, 100, {255, 255, 255}, "past the end of the line without caps", 30),
                            PointCheck(155, 160, {0, 0, 0}, "the square cap, 5 pixels past the end", 30),
                            PointCheck(158, 168, {0, 0, 0}, "the square cap's corner", 30)});
    };
}

// A picture encoded as JPEG with alpha, 100 pixels square at (50, 50): its
// left half grey (100, 100, 100) at half alpha, its right half opaque red.
// Over white the grey half shows half way between the two.
void JpegWithAlpha(TFlashMovie& m, Expected& t) {
    Background(m, t, 255, 255, 255);
    std::vector<uint8_t> rgba(100 * 100 * 4);
    for (size_t y = 0; y < 100; ++y) {
        for (size_t x = 0; x < 100; ++x) {
            uint8_t* p = &rgba[(y * 100 + x) * 4];
            if (x < 50) {
                // The colour is stored as it is, not multiplied by its alpha. Over white it shows
                // as 100 * 128 / 255 + 255 * 127 / 255, about 177.
                p[0] = p[1] = p[2] = 100, p[3] = 128;
            } else {
                p[0] = 255, p[1] = p[2] = 0, p[3] = 255;
            }
        }
    }
    TFlashImage* image = m.AddImage(100, 100, std::move(rgba));
    // Asking for a JPEG quality is what makes this picture a JPEG with a separate alpha channel,
    // tag 35, where the checker picture in Drawings is stored without loss as tag 20.
    image->SetJpegQuality(95);
    t.Add(Json{{"TagID", 35}, {"CharacterID", image->GetCharacterID()}});
    TFlashShape* shape = m.AddShape();
    // The picture's origin equals the rectangle's corner. Moving one without the other would shift
    // the seam between the halves, or repeat or cut the picture.
    shape->SetFill(shape->AddBitmapFill(*image, 1000, 1000));
    shape->Rectangle(1000, 1000, 2000, 2000);
    t.Add(Json{{"TagID", 2}, {"ShapeId", shape->GetCharacterID()}, {"ShapeBounds", RectJson(1000, 1000, 3000, 3000)}});
    m.PlaceObject(shape, 1);
    t.Add(Json{{"TagID", 26}, {"Depth", 1}, {"CharacterID", shape->GetCharacterID()}});
    Frames(m, t, 1);
    // Both samples lie 25 pixels from the seam at x = 100, clear of the ringing JPEG leaves near
    // sharp edges; the wider tolerances allow for its colour loss.
    t.render = [] {
        return Json::array({PointCheck(75, 100, {178, 178, 178}, "grey at half alpha over white", 10),
                            PointCheck(125, 100, {255, 0, 0}, "opaque red", 16),
                            PointCheck(25, 100, {255, 255, 255}, "the background beside the picture")});
    };
}

// A red square at x = 20 pixels morphing to a blue one at x = 120, 40
// pixels wide, placed three times one above another at ratios 0, 32768
// and 65535: the start, half way (purple, at x = 70) and the end.
void Morph(TFlashMovie& m, Expected& t) {
    Background(m, t, 255, 255, 255);
    // These two only serve to describe the morph and are not added to the movie by themselves, so
    // just the morph's tag is expected.
    TFlashShape start, end;
    start.SetFill(start.AddSolidFill(MakeRGBA(255, 0, 0, 255)));
    start.Rectangle(400, 0, 800, 800);
    end.SetFill(end.AddSolidFill(MakeRGBA(0, 0, 255, 255)));
    // Drawn by the same calls as the start shape. The two outlines must pair up edge by edge and
    // style by style for the morph to run between them.
    end.Rectangle(2400, 0, 800, 800);
    TFlashMorphShape* morph = m.AddMorphShape(start, end);
    t.Add(Json{{"TagID", 46}, {"CharacterID", morph->GetCharacterID()}, {"StartBounds", RectJson(400, 0, 1200, 800)},
               {"EndBounds", RectJson(2400, 0, 3200, 800)}});
    const uint16_t ratios[] = {0, 32768, 65535};
    for (int i = 0; i < 3; ++i) {
        TFlashPlaceObject* placement = m.PlaceObject(morph, static_cast<uint16_t>(i + 1));
        // The ratio runs from 0 to 65535. At 32768 the left edge is half way from 400 to 2400, at
        // 1400 twips, so the square covers 70 to 110 pixels and is checked at 90.
        placement->SetRatio(ratios[i]);
        // Rows are 60 pixels apart and the squares 40 high, so the checks at y = 20, 80 and 140
        // each hit the middle of one row.
        placement->PlaceObject.GetMatrix().TranslateY = i * 1200;
        t.Add(Json{{"TagID", 26}, {"Depth", i + 1}, {"CharacterID", morph->GetCharacterID()}, {"Ratio", ratios[i]}});
    }
    Frames(m, t, 1);
    t.render = [] {
        return Json::array({PointCheck(40, 20, {255, 0, 0}, "ratio 0: the start"),
                            PointCheck(140, 20, {255, 255, 255}, "ratio 0: nothing at the end's place"),
                            PointCheck(90, 80, {128, 0, 127}, "ratio 32768: half way, half each colour", 10),
                            PointCheck(40, 80, {255, 255, 255}, "ratio 32768: nothing at the start's place"),
                            PointCheck(140, 80, {255, 255, 255}, "ratio 32768: nothing at the end's place"),
                            PointCheck(140, 140, {0, 0, 255}, "ratio 65535: the end"),
                            PointCheck(40, 140, {255, 255, 255}, "ratio 65535: nothing at the start's place")});
    };
}

// The older and rarer records, read by swf-parser only: a DefineButton
// with its colour transform and sounds, ImportAssets, PlaceObject and
// RemoveObject, JPEGTables and DefineBits, and a DefineMorphShape2.
void OlderRecords(TFlashMovie& m, Expected& t) {
    m.SetVersion(8);
    TFlashShape* square = ColorSquare(m, t, 0, 128, 0);
    TFlashButton* button = m.AddButton();
    // Asks for the older tag 7. That tag has one action list, run on release, so the single
    // condition below is the only one it can stand for.
    button->AsDefineButton = true;
    button->AddRecord(buttonStateUp | buttonStateHitTest, square, 1);
    button->AddCondition(condOverDownToOverUp).Actions.push_back(std::make_unique<TSWFActionStop>());
    t.Add(Json{{"TagID", 7}, {"ButtonId", button->GetCharacterID()}, {"Characters", 1}});
    auto cxform = std::make_unique<TSWFDefineButtonCxform>();
    cxform->ButtonId = static_cast<uint16_t>(button->GetCharacterID());
    cxform->ButtonColorTransform.HasMult = true;
    // Multipliers are 8.8 fixed point: 256 leaves a channel alone and 128 halves the red.
    cxform->ButtonColorTransform.RedMult = 128;
    cxform->ButtonColorTransform.GreenMult = 256;
    cxform->ButtonColorTransform.BlueMult = 256;
    m.AddObject(std::move(cxform));
    t.Add(Json{{"TagID", 23}, {"ButtonId", button->GetCharacterID()}});
    auto sounds = std::make_unique<TSWFDefineButtonSound>();
    sounds->ButtonId = static_cast<uint16_t>(button->GetCharacterID());
    // Slot 2 of the four pointer transitions gets a sound, and the others stay 0, as the expected
    // list shows. The ID 40 is the one ImportAssets brings in below, well above the IDs this movie
    // hands out itself.
    sounds->SoundChar[2] = 40;  // an imported sound, say
    sounds->SoundInfo[2].HasLoops = true;
    sounds->SoundInfo[2].LoopCount = 2;
    m.AddObject(std::move(sounds));
    t.Add(Json{{"TagID", 17}, {"ButtonId", button->GetCharacterID()}, {"SoundIds", {0, 0, 40, 0}}});
    auto import = std::make_unique<TSWFImportAssets>();
    import->URL = "library.swf";
    import->Assets.push_back({40, "click"});
    m.AddObject(std::move(import));
    t.Add(Json{{"TagID", 57}, {"URL", "library.swf"}, {"Assets", Json::array({Json{{"CharacterID", 40}, {"Name", "click"}}})}});
    auto place = std::make_unique<TSWFPlaceObject>();
    place->CharacterID = static_cast<uint16_t>(square->GetCharacterID());
    place->Depth = 2;
    place->Matrix.TranslateX = 2000;
    m.AddObject(std::move(place));
    t.Add(Json{{"TagID", 4}, {"CharacterID", square->GetCharacterID()}, {"Depth", 2}});
    Frames(m, t, 1);
    // This older removal names the character as well as the depth, and both must match the
    // PlaceObject above. The ShowFrame in between keeps the square on stage for one frame.
    m.AddObject(std::make_unique<TSWFRemoveObject>(static_cast<uint16_t>(square->GetCharacterID()), 2));
    t.Add(Json{{"TagID", 5}, {"CharacterID", square->GetCharacterID()}, {"Depth", 2}});
    auto tables = std::make_unique<TSWFJPEGTables>();
    tables->JPEGData = {0xFF, 0xD8, 0xFF, 0xD9};
    m.AddObject(std::move(tables));
    t.Add(Json{{"TagID", 8}});
    auto bits = std::make_unique<TSWFDefineBits>();
    // The ID is taken from the movie's own counter, so it cannot clash with the characters that
    // AddShape, AddButton and AddMorphShape number.
    bits->CharacterID = m.TakeCharacterID();
    bits->JPEGData = EncodeJpeg(8, 4, std::vector<uint8_t>(8 * 4 * 4, 90), 80);
    // The expectation reads the ID from bits and so has to be added before the next line, which
    // moves the pointer away and leaves it null.
    t.Add(Json{{"TagID", 6}, {"CharacterID", bits->CharacterID}, {"Width", 8}, {"Height", 4}});
    m.AddObject(std::move(bits));
    TFlashShape start, end;
    TLineOptions round;
    round.Join = joinBevel;
    // The bevel join is what calls for DefineMorphShape2, tag 84, since the plain morph's line
    // styles hold only width and colour. The Morph case uses fills alone and stays with tag 46.
    start.SetLineStyle(start.AddLineStyle(40, MakeRGBA(0, 0, 0, 255), round));
    start.Edges().MoveTo(0, 0);
    start.Edges().LineTo(1000, 0);
    end.SetLineStyle(end.AddLineStyle(80, MakeRGBA(0, 0, 255, 255), round));
    end.Edges().MoveTo(0, 500);
    end.Edges().LineTo(1000, 500);
    TFlashMorphShape* morph = m.AddMorphShape(start, end);
    // Edge bounds leave out the line width, so each is a flat box: y from 0 to 0 at the start and
    // from 500 to 500 at the end.
    t.Add(Json{{"TagID", 84}, {"CharacterID", morph->GetCharacterID()}, {"StartEdgeBounds", RectJson(0, 0, 1000, 0)},
               {"EndEdgeBounds", RectJson(0, 500, 1000, 500)}});
    Frames(m, t, 1);
}

// Names become file names and must be unique, or a later movie overwrites an earlier one. Frames
// are left, top, right, bottom in twips. The text cases need the fonts they name to be installed,
// as their expectations are drawn or measured from them.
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
             // An empty name still has to produce a label tag.
             Label(m, t, "", false);
             Frames(m, t, 1);
         }},
        {"frames", {0, 0, 550, 400}, 30.0f,
         [](TFlashMovie& m, Expected& t) {
             Background(m, t, 0, 0, 0);
             // The pending label is written with the next frame that ends, so its tag is expected
             // once, before the first of the three ShowFrame tags.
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
        {"text-static", {0, 0, 10000, 5000}, 12.0f,
         [](TFlashMovie& m, Expected& t) {
             Background(m, t, 255, 255, 255);
             StaticText(m, t, "DejaVu Sans", u"Marblewick Ag", 0xFF000000, 600);
             Frames(m, t, 1);
         }},
        {"text-static2-cff", {0, 0, 10000, 5000}, 12.0f,
         [](TFlashMovie& m, Expected& t) {
             Background(m, t, 255, 255, 255);
             // Alpha 0xC0 makes this text expect the tag with transparent colours, while the case
             // before it is opaque.
             StaticText(m, t, "FreeSans", u"Quartz glyphs", 0xC0000000, 700);
             Frames(m, t, 1);
         }},
        {"text-dynamic", {0, 0, 10000, 5000}, 12.0f,
         [](TFlashMovie& m, Expected& t) {
             Background(m, t, 255, 255, 255);
             DynamicText(m, t, "DejaVu Sans", u"Gr\u00FC\u00DFe, \u03A9\u03BC\u03AD\u03B3\u03B1! \u041F\u0440\u0438\u0432\u0435\u0442 wrap me");
             Frames(m, t, 1);
         }},
        {"drawings", {0, 0, 8000, 6000}, 12.0f, Drawings},
        {"sprite", {0, 0, 4000, 1000}, 4.0f, AnimatedSprite},
        {"button", {0, 0, 6000, 4000}, 12.0f, Button},
        {"removal", {0, 0, 4000, 2000}, 1.0f, Removal},
        {"attached-clip", {0, 0, 6000, 2000}, 12.0f, AttachedClip},
        {"filters", {0, 0, 8000, 4000}, 12.0f, Filters},
        {"blend-modes", {0, 0, 8000, 4000}, 12.0f, BlendModes},
        {"line-caps", {0, 0, 4000, 4000}, 12.0f, LineCaps},
        {"jpeg-alpha", {0, 0, 4000, 4000}, 12.0f, JpegWithAlpha},
        {"morph", {0, 0, 4000, 4000}, 12.0f, Morph},
        {"older-records", {0, 0, 4000, 4000}, 12.0f, OlderRecords},
        {"text-dynamic-cff", {0, 0, 10000, 5000}, 12.0f,
         [](TFlashMovie& m, Expected& t) {
             Background(m, t, 255, 255, 255);
             DynamicText(m, t, "FreeSans", u"Outlines from cubic curves");
             Frames(m, t, 1);
         }},
    };
}

// Sorts the corners, so that the expected minimum is never above the maximum whichever way round
// the rectangle was given.
Json Rect(const TRect& r) {
    return Json{{"Xmin", std::min(r.Left, r.Right)},
                {"Xmax", std::max(r.Left, r.Right)},
                {"Ymin", std::min(r.Top, r.Bottom)},
                {"Ymax", std::max(r.Top, r.Bottom)}};
}

}  // namespace
}  // namespace marblewick

// Builds each case twice, saves the movies and collects two lists: what a parser must find in each
// file and, for cases with a render function, what a player must show. The output folder has to
// exist already, as nothing here creates it.
int main(int argc, char** argv) {
    using namespace marblewick;
    if (argc != 2) {
        std::cerr << "usage: make_movies OUTPUT_DIR\n";
        return 1;
    }
    const std::string folder = argv[1];
    Json movies = Json::array();
    Json render = Json::array();
    for (const auto& c : Cases()) {
        // The case is filled again from scratch for each variant. Apart from file name and
        // signature, both files should describe the same content.
        for (const bool compressed : {false, true}) {
            TFlashMovie movie(c.frame.Left, c.frame.Top, c.frame.Right, c.frame.Bottom, c.rate);
            movie.SetCompressed(compressed);
            Expected expected;
            c.fill(movie, expected);
            // Must come after fill and before any expectation is evaluated, since some of them
            // read what the build settles, such as a font's glyph count.
            movie.BuildBody();
            Json tags = Json::array();
            // From version 8 on, the movie starts with FileAttributes.
            if (movie.Version >= 8) {
                // Added here instead of in the cases, because it depends on the finished movie:
                // the version is looked at after the build. It goes first in the list, ahead of
                // what the case expects.
                tags.push_back(Json{{"TagID", 69}, {"HasMetadata", !movie.Metadata.empty()}, {"UseNetwork", false}});
            }
            // Evaluated while the movie is still in scope, because several entries hold pointers
            // to objects it owns.
            for (const auto& tag : expected.tags) tags.push_back(tag());
            const std::string file = c.name + (compressed ? "-cws.swf" : ".swf");
            // Saving comes before the length and frame count are read, so that the expectations
            // describe the file as it was written.
            movie.SaveToFile(folder + "/" + file);
            movies.push_back(Json{{"File", file},
                                  {"Signature", compressed ? "CWS" : "FWS"},
                                  {"Version", movie.Version},
                                  {"FileLength", movie.FileLength},
                                  {"FrameSize", Rect(c.frame)},
                                  {"FrameRate", movie.GetFrameRate()},
                                  {"FrameCount", movie.FrameCount},
                                  {"Tags", tags}});
            // An empty function means the case is checked by the parser only, as with the font
            // cases and OlderRecords.
            if (expected.render) {
                const TRect& f = c.frame;
                // The player gets its stage size in pixels, so the frame's twips are divided by
                // 20: 8000 by 6000 becomes 400 by 300.
                render.push_back(Json{{"file", file},
                                      {"width", (f.Right - f.Left) / 20},
                                      {"height", (f.Bottom - f.Top) / 20},
                                      {"checks", expected.render()}});
            }
        }
    }
    std::ofstream(folder + "/expected.json") << movies.dump(2) << "\n";
    std::ofstream(folder + "/render.json") << render.dump(2) << "\n";
    std::cout << "wrote " << movies.size() << " movies to " << folder << "\n";
    return 0;
}
