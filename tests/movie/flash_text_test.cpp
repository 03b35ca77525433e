#include "swf/movie/flash_text.h"

#include <gtest/gtest.h>

#include "swf/movie/flash_font.h"
#include "swf/movie/flash_movie.h"
#include "swf/tags/edit_text.h"
#include "swf/tags/tag_factory.h"
#include "swf/tags/text_tags.h"
#include "test_support.h"

namespace marblewick {
namespace {

using test::ReadBack;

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
    EXPECT_EQ(field.InitialText, "caf\xE9");  // version 5: the 8-bit form
    EXPECT_EQ(field.FontID, 1);
    EXPECT_EQ(field.FontHeight, 300);
    EXPECT_TRUE(field.HasTextColor);

    TFlashText* wide = movie.AddDynamicText("second", u"\u4E2D", 0xFF000000, font, 10, 10, 490, 240);
    EXPECT_EQ(movie.Version, 6);
    auto wideTag = ReadBack(*wide);
    EXPECT_EQ(dynamic_cast<TSWFDefineEditText&>(*wideTag).InitialText, "\xE4\xB8\xAD");
    // Now the font needs wide codes, so the first text writes its UTF-16 form too.
    auto again = ReadBack(*plain);
    EXPECT_EQ(dynamic_cast<TSWFDefineEditText&>(*again).InitialText, "caf\xC3\xA9");

    TFlashText* empty = movie.AddDynamicText("third", u"", 0xFF000000, font, 0, 0, 10, 10);
    auto emptyTag = ReadBack(*empty);
    EXPECT_FALSE(dynamic_cast<TSWFDefineEditText&>(*emptyTag).HasText);
    EXPECT_EQ(dynamic_cast<TSWFDefineEditText&>(*emptyTag).VariableName, "third");
}

TEST_F(TextTest, UsageAfterDynamicAndStaticTexts) {
    movie.AddDynamicText("v", u"x", 0xFF000000, font, 0, 0, 10, 10);
    EXPECT_EQ(font->Usage, usageDynamicText);
    movie.AddText(u"y", 0xFF000000, font, 0, 0, 10, 10);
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
    EXPECT_EQ(text.TextRecords[0]->YOffset, font->ScaleToSize(font->Ascent));
    EXPECT_FALSE(text.TextRecords[0]->HasXOffset);

    TFlashText* translucent = movie.AddText(u"AB", 0x80000000, font, 0, 0, 100, 100);
    EXPECT_EQ(ReadBack(*translucent)->TagID, tagDefineText2);
    EXPECT_EQ(translucent->RequiredVersion(), 3);
}

TEST_F(TextTest, EmptyStaticTextWritesNothing) {
    TFlashText* empty = movie.AddText(u"", 0xFF000000, font, 0, 0, 100, 100);
    EXPECT_EQ(ReadBack(*empty), nullptr);
}

TEST_F(TextTest, LongStaticTextGoesOnInFurtherRecords) {
    std::u16string text;
    for (int i = 0; i < 600; ++i) text += static_cast<char16_t>(u'a' + i % 26);
    font->Size = 100;  // x offsets are 16-bit: keep the line within them
    TFlashText* line = movie.AddText(text, 0xFF000000, font, 100, 0, 5000, 100);
    auto tag = ReadBack(*line);
    auto& written = dynamic_cast<TSWFDefineText&>(*tag);
    ASSERT_EQ(written.TextRecords.size(), 3u);
    EXPECT_EQ(written.TextRecords[0]->GlyphEntries.size(), 255u);
    EXPECT_EQ(written.TextRecords[2]->GlyphEntries.size(), 90u);
    int32_t x = 100;
    for (const auto& entry : written.TextRecords[0]->GlyphEntries) x += entry.GlyphAdvance;
    EXPECT_TRUE(written.TextRecords[1]->HasXOffset);
    EXPECT_EQ(written.TextRecords[1]->XOffset, x);
    EXPECT_FALSE(written.TextRecords[1]->HasFont);
}

TEST_F(TextTest, AtPointBoundsFollowTheAlignment) {
    TFlashText* text = movie.AddText(u"Wide", 0xFF000000, font, 0, 0, 0, 0);
    text->AtPoint = true;
    text->X = 3000;
    text->Y = 100;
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
    EXPECT_EQ(text->Bounds.ToRec(), (TSWFRectRec{20, 60, 40, 80}));
    text->SetIndent(10);
    EXPECT_EQ(text->Indent, 200);
    EXPECT_EQ(text->GetIndent(), 10);
    EXPECT_TRUE(text->HasLayout);
    text->SetAlign(2);
    EXPECT_TRUE(font->Layout);
    text->SetHTML(true);
    EXPECT_TRUE(text->IsDynamic());
    EXPECT_THROW(movie.AddText(u"x", 0, nullptr, 0, 0, 1, 1), std::invalid_argument);
}

}  // namespace
}  // namespace marblewick
