/*
 * Checks how static and dynamic texts added to a movie come out as SWF tags. Each test adds text
 * through the movie with the fixture's font, and most then write it and parse it back, so the
 * assertions run on what a reader of the file would see. The expected numbers rest on state shared
 * through the movie and font: character IDs, the font's usage flags and size, the movie's version
 * and its unit setting. Later steps within a test can therefore depend on texts added earlier in
 * it.
 */
#include <marblewick/swf/movie/flash_text.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>

#include <marblewick/swf/movie/flash_font.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/tags/edit_text.h>
#include <marblewick/swf/tags/tag_factory.h>
#include <marblewick/swf/tags/text_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::ReadBack;

// GoogleTest builds a new fixture for each test, so IDs, usage flags and version start afresh. The
// font is the first character added and takes ID 1, which is why the first text gets ID 2.
class TextTest : public ::testing::Test {
protected:
    TFlashMovie movie{0, 0, 10000, 5000, 12.0f};
    TFlashFont* font = nullptr;
    void SetUp() override {
        font = movie.AddFont();
        font->Name = "DejaVu Sans";
        font->Size = 300;
    }
};

TEST_F(TextTest, DynamicTextCarriesTheRightForm) {
    TFlashText* plain = movie.AddDynamicText("first", u"caf\u00E9", 0xFF000000, font, 10, 10, 490, 240);
    EXPECT_EQ(plain->GetCharacterID(), 2);
    EXPECT_TRUE(plain->IsDynamic());
    EXPECT_EQ(plain->RequiredVersion(), 4);
    auto tag = ReadBack(*plain);
    auto& field = dynamic_cast<TSWFDefineEditText&>(*tag);
    EXPECT_EQ(field.VariableName, "first");
    // U+00E9 is one UTF-16 unit in the source string but comes back as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(field.InitialText, "caf\xC3\xA9");
    EXPECT_EQ(field.FontID, 1);
    EXPECT_EQ(field.FontHeight, 300);
    EXPECT_TRUE(field.HasTextColor);

    TFlashText* wide = movie.AddDynamicText("second", u"\u4E2D", 0xFF000000, font, 10, 10, 490, 240);
    // U+4E2D does not fit in one byte; with it in the font the movie settles on version 6, though
    // the first text alone asked for 4.
    EXPECT_EQ(movie.SettleVersion(), 6);
    auto wideTag = ReadBack(*wide);
    EXPECT_EQ(dynamic_cast<TSWFDefineEditText&>(*wideTag).InitialText, "\xE4\xB8\xAD");
    // Now the font needs wide codes, so the first text writes its UTF-16 form too.
    auto again = ReadBack(*plain);
    EXPECT_EQ(dynamic_cast<TSWFDefineEditText&>(*again).InitialText, "caf\xC3\xA9");

    TFlashText* empty = movie.AddDynamicText("third", u"", 0xFF000000, font, 0, 0, 10, 10);
    auto emptyTag = ReadBack(*empty);
    // Empty text drops the initial text and its flag, but the field is still written, because its
    // variable can be filled at run time.
    EXPECT_FALSE(dynamic_cast<TSWFDefineEditText&>(*emptyTag).HasText);
    EXPECT_EQ(dynamic_cast<TSWFDefineEditText&>(*emptyTag).VariableName, "third");
}

TEST_F(TextTest, UsageAfterDynamicAndStaticTexts) {
    movie.AddDynamicText("v", u"x", 0xFF000000, font, 0, 0, 10, 10);
    EXPECT_EQ(font->Usage, usageDynamicText);
    movie.AddText(u"y", 0xFF000000, font, 0, 0, 10, 10);
    // Usage is a set of flags: a static text adds its bit and must keep the dynamic one.
    EXPECT_EQ(font->Usage, usageDynamicText | usageStaticText);
}

TEST_F(TextTest, StaticTextTagByAlpha) {
    TFlashText* opaque = movie.AddText(u"AB", 0xFF000000, font, 0, 0, 100, 100);
    auto tag = ReadBack(*opaque);
    EXPECT_EQ(tag->TagID, tagDefineText);
    auto& text = dynamic_cast<TSWFDefineText&>(*tag);
    ASSERT_EQ(text.TextRecords.size(), 1u);
    const auto& entries = text.TextRecords[0]->GlyphEntries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].GlyphIndex, 0);
    EXPECT_EQ(entries[1].GlyphIndex, 1);
    EXPECT_EQ(entries[0].GlyphAdvance, font->ScaleToSize(font->FindChar('A')->Advance));
    EXPECT_EQ(text.TextRecords[0]->TextHeight, 300);
    // The baseline lies one scaled ascent below the top of the rectangle, here 0. The left edge is
    // also 0, so no x offset is written.
    EXPECT_EQ(text.TextRecords[0]->YOffset, font->ScaleToSize(font->Ascent));
    EXPECT_FALSE(text.TextRecords[0]->HasXOffset);

    // The top byte of the colour is alpha. 0x80 is not opaque, so the text needs DefineText2 and
    // with it version 3.
    TFlashText* translucent = movie.AddText(u"AB", 0x80000000, font, 0, 0, 100, 100);
    EXPECT_EQ(ReadBack(*translucent)->TagID, tagDefineText2);
    EXPECT_EQ(translucent->RequiredVersion(), 3);
}

TEST_F(TextTest, EmptyStaticTextWritesNothing) {
    TFlashText* empty = movie.AddText(u"", 0xFF000000, font, 0, 0, 100, 100);
    // A null result means that no tag was written, so it must be checked before any cast or
    // dereference.
    EXPECT_EQ(ReadBack(*empty), nullptr);
}

TEST_F(TextTest, LongStaticTextGoesOnInFurtherRecords) {
    std::u16string text;
    for (int i = 0; i < 600; ++i) text += static_cast<char16_t>(u'a' + i % 26);
    font->Size = 100;  // x offsets are 16-bit: keep the line within them
    TFlashText* line = movie.AddText(text, 0xFF000000, font, 100, 0, 5000, 100);
    auto tag = ReadBack(*line);
    auto& written = dynamic_cast<TSWFDefineText&>(*tag);
    // A record holds at most 255 glyphs here, so 600 split as 255 + 255 + 90.
    ASSERT_EQ(written.TextRecords.size(), 3u);
    EXPECT_EQ(written.TextRecords[0]->GlyphEntries.size(), 255u);
    EXPECT_EQ(written.TextRecords[2]->GlyphEntries.size(), 90u);
    // The second record must start where the first ended: the left edge, 100, plus the advances of
    // its 255 glyphs. It names no font, since the one set by the first record stays in force.
    int32_t x = 100;
    for (const auto& entry : written.TextRecords[0]->GlyphEntries) x += entry.GlyphAdvance;
    EXPECT_TRUE(written.TextRecords[1]->HasXOffset);
    EXPECT_EQ(written.TextRecords[1]->XOffset, x);
    EXPECT_FALSE(written.TextRecords[1]->HasFont);
}

// An auto-size field needs version 6: its text is UTF-8 in the file that
// says version 6, whatever version the movie held when it began, and a
// second build writes the same bytes.
TEST_F(TextTest, AutoSizeTextIsWrittenForTheVersionItRaises) {
    TFlashText* text = movie.AddDynamicText("v", u"caf\u00E9", 0xFF000000, font, 0, 0, 2000, 400);
    text->AutoSize = true;
    movie.ShowFrame();
    movie.BuildBody();
    EXPECT_EQ(movie.Version, 6);
    // This has to be a copy, as the second build below writes the body again.
    const std::vector<uint8_t> first = movie.Body.Bytes();
    const auto records = test::Records(first);
    const auto field = std::find_if(records.begin(), records.end(),
                                    [](const test::Record& r) { return r.tag == tagDefineEditText; });
    ASSERT_NE(field, records.end());
    TSWFDefineEditText read;
    ReadTagBody(read, field->body, movie.Version);
    EXPECT_EQ(read.InitialText, "caf\xC3\xA9");
    // Looks at the raw bytes as well, so a reader and writer sharing the same encoding mistake
    // could not hide it. The closing 00 ends the string.
    EXPECT_NE(test::ToHex(field->body).find("63 61 66 C3 A9 00"), std::string::npos);
    movie.BuildBody();
    EXPECT_EQ(movie.Body.Bytes(), first);
}

// Record offsets are 16-bit: a text placed past 32767 twips is carried
// there by its matrix, its records staying in range.
TEST_F(TextTest, StaticTextFarOnTheStage) {
    movie.SetPixelUnits(true);
    TFlashText* far = movie.AddText(u"AB", 0xFF000000, font, 1700, 900, 1900, 1000);
    auto tag = ReadBack(*far);
    auto& text = dynamic_cast<TSWFDefineText&>(*tag);
    // 1700 pixels are 34000 twips, past the 16-bit limit. The y position, 18000, would fit but
    // moves into the matrix too.
    EXPECT_EQ(text.TextMatrix.TranslateX, 1700 * 20);
    EXPECT_EQ(text.TextMatrix.TranslateY, 900 * 20);
    // With the position in the matrix, the bounds start at 0 and keep only the size: 200 by 100
    // pixels.
    EXPECT_EQ(text.TextBounds.ToRec(), (TSWFRectRec{0, 200 * 20, 0, 100 * 20}));
    ASSERT_EQ(text.TextRecords.size(), 1u);
    EXPECT_EQ(text.TextRecords[0]->YOffset, font->ScaleToSize(font->Ascent));
    EXPECT_FALSE(text.TextRecords[0]->HasXOffset);
    // Near the origin nothing moves into the matrix.
    TFlashText* near = movie.AddText(u"AB", 0xFF000000, font, 10, 10, 100, 100);
    auto nearTag = ReadBack(*near);
    EXPECT_EQ(dynamic_cast<TSWFDefineText&>(*nearTag).TextMatrix.TranslateX, 0);
    EXPECT_EQ(dynamic_cast<TSWFDefineText&>(*nearTag).TextRecords[0]->XOffset, 200);
}

TEST_F(TextTest, AtPointBoundsFollowTheAlignment) {
    TFlashText* text = movie.AddText(u"Wide", 0xFF000000, font, 0, 0, 0, 0);
    text->AtPoint = true;
    text->X = 3000;
    text->Y = 100;
    // Align 1 is right alignment, so the text ends at X and its bounds reach left by the measured
    // width.
    text->Align = 1;
    const auto extent = font->MeasureWideText(u"Wide");
    auto tag = ReadBack(*text);
    const auto& bounds = dynamic_cast<TSWFDefineText&>(*tag).TextBounds;
    EXPECT_EQ(bounds.Xmin, 3000 - extent.Width);
    EXPECT_EQ(bounds.Xmax, 3000);
    EXPECT_EQ(bounds.Ymax, 100 + extent.Height);
}

TEST_F(TextTest, SettersAndUnits) {
    movie.SetPixelUnits(true);
    TFlashText* text = movie.AddText(u"x", 0xFF000000, font, 1, 2, 3, 4);
    // The arguments run left, top, right, bottom, while the record lists both x values first: 1,
    // 2, 3, 4 pixels become 20, 60, 40, 80 twips.
    EXPECT_EQ(text->Bounds.ToRec(), (TSWFRectRec{20, 60, 40, 80}));
    text->SetIndent(10);
    // The field holds twips and the getter converts back to the movie's units, so the two differ
    // by a factor of 20 here.
    EXPECT_EQ(text->Indent, 200);
    EXPECT_EQ(text->GetIndent(), 10);
    EXPECT_TRUE(text->HasLayout);
    text->SetAlign(2);
    EXPECT_TRUE(font->Layout);
    text->SetHTML(true);
    // HTML turns a text added as static into a dynamic one.
    EXPECT_TRUE(text->IsDynamic());
    EXPECT_THROW(movie.AddText(u"x", 0, nullptr, 0, 0, 1, 1), ValueError);
}

}  // namespace
}  // namespace marblewick
