#include <marblewick/swf/movie/flash_font.h>

#include <gtest/gtest.h>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/tags/swf_file_reader.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_text.h>
#include <marblewick/swf/tags/font_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

std::vector<uint16_t> Units(const TFlashFont& font) {
    std::vector<uint16_t> units;
    for (const TFlashChar* glyph : font.Chars()) units.push_back(glyph->Unicode);
    return units;
}

// The DefineFont2 a font writes, read back.
TSWFDefineFont2 Written(TFlashFont& font) {
    auto tag = test::ReadBack(font);
    EXPECT_EQ(tag->TagID, tagDefineFont2);
    TSWFDefineFont2 copy;
    copy.Assign(*tag);
    return copy;
}

class FontTest : public ::testing::Test {
protected:
    TFlashMovie movie{0, 0, 100, 100, 12.0f};
    TFlashFont* font = nullptr;
    void SetUp() override {
        font = movie.AddFont();
        font->Name = "DejaVu Sans";
        font->Size = 300;
    }
};

TEST_F(FontTest, AddFontHandsOutIDs) {
    EXPECT_EQ(font->GetCharacterID(), 1);
    EXPECT_EQ(font->Owner, &movie);
    EXPECT_EQ(movie.AddFont()->GetCharacterID(), 2);
    EXPECT_EQ(movie.Fonts().Count(), 2u);
    EXPECT_EQ(movie.Objects.size(), 2u);
    EXPECT_EQ(font->RequiredVersion(), 3);
}

TEST_F(FontTest, AddCharKeepsOrderWithoutDuplicates) {
    EXPECT_TRUE(font->AddChar('b'));
    EXPECT_TRUE(font->AddChar('a'));
    EXPECT_FALSE(font->AddChar('b'));
    EXPECT_EQ(Units(*font), (std::vector<uint16_t>{'a', 'b'}));
    EXPECT_FALSE(font->NeedsWideCodes());
    EXPECT_EQ(font->RequiredVersion(), 3);
    EXPECT_TRUE(font->AddChar(0x4E2D));
    EXPECT_TRUE(font->NeedsWideCodes());
    EXPECT_EQ(font->RequiredVersion(), 6);
    EXPECT_EQ(movie.SettleVersion(), 6);
}

TEST_F(FontTest, AByteAndItsUnicodeAreOneGlyph) {
    EXPECT_TRUE(font->AddChar(0x80));
    EXPECT_FALSE(font->AddChar(0x20AC));
    ASSERT_EQ(font->CharCount(), 1u);
    EXPECT_EQ(font->Chars()[0]->Code, 0x80);
    EXPECT_EQ(font->Chars()[0]->Unicode, 0x20AC);
    EXPECT_TRUE(font->NeedsWideCodes());
    EXPECT_EQ(font->FindChar(0x20AC), font->FindChar(0x80));
    font->DeviceFont = false;
    EXPECT_EQ(Written(*font).CodeTable, (std::vector<uint16_t>{0x20AC}));
}

// Adding a text gives the glyphs, and their codes, that adding its
// characters one by one in order gives, whatever glyphs the font had.
TEST(FontText, AddingATextIsAddingItsCharactersInOrder) {
    const struct {
        const char* Name;
        std::vector<uint16_t> Before;  // glyphs added first, one by one
        std::u16string Wide;
        std::string Ansi;
    } cases[] = {
        {"nothing", {}, u"", ""},
        {"repeats", {}, u"banana", "banana"},
        {"bytes and units", {'n', 0xE9}, u"\u00e9t\u00e9 \u4e2d\u6587 na\u00efve", "caf\xE9"},
        {"a unit already there from its byte", {0x80}, u"\u20ac", ""},
        {"a unit then its byte", {}, u"\u20ac\u0080", "\x80"},
        {"a byte then its unit", {}, u"\u0080\u20ac", ""},
        {"wide units only", {0x4E2D}, u"\u6587\u4e2d\uffff\u0100", ""},
    };
    // Each text as it is, and long (a long text takes another way).
    for (const auto& sample : cases) {
        for (const int times : {1, 300}) {
            SCOPED_TRACE(std::string(sample.Name) + " x" + std::to_string(times));
            std::u16string wide;
            for (int i = 0; i < times; ++i) wide += sample.Wide;
            TFlashMovie movie(0, 0, 100, 100, 12.0f);
            TFlashFont* added = movie.AddFont();
            TFlashFont* oneByOne = movie.AddFont();
            for (TFlashFont* font : {added, oneByOne}) {
                for (const uint16_t code : sample.Before) font->AddChar(code);
            }
            added->AddWideText(wide);
            added->AddAnsiText(sample.Ansi);
            for (const char16_t unit : wide) oneByOne->AddChar(unit);
            for (const char c : sample.Ansi) oneByOne->AddChar(static_cast<unsigned char>(c));
            ASSERT_EQ(added->CharCount(), oneByOne->CharCount());
            for (size_t i = 0; i < added->CharCount(); ++i) {
                EXPECT_EQ(added->Chars()[i]->Code, oneByOne->Chars()[i]->Code) << i;
                EXPECT_EQ(added->Chars()[i]->Unicode, oneByOne->Chars()[i]->Unicode) << i;
            }
            EXPECT_EQ(added->NeedsWideCodes(), oneByOne->NeedsWideCodes());
        }
    }
}

TEST_F(FontTest, DeviceFontOfADynamicTextHasLayoutButNoGlyphs) {
    movie.AddDynamicText("v", u"abc", 0xFF000000, font, 0, 0, 100, 100);
    EXPECT_EQ(font->Usage, usageDynamicText);
    const TSWFDefineFont2 tag = Written(*font);
    EXPECT_TRUE(tag.FontFlagsHasLayout);
    EXPECT_TRUE(tag.GlyphShapeTable.empty());
    EXPECT_TRUE(tag.FontAdvanceTable.empty());
}

TEST_F(FontTest, StaticTextWritesGlyphsEvenForADeviceFont) {
    movie.AddText(u"ba", 0xFF000000, font, 0, 0, 100, 100);
    EXPECT_EQ(font->Usage, usageStaticText);
    const TSWFDefineFont2 tag = Written(*font);
    EXPECT_EQ(tag.CodeTable, (std::vector<uint16_t>{'a', 'b'}));
    EXPECT_EQ(tag.GlyphShapeTable.size(), 2u);
    EXPECT_FALSE(tag.FontFlagsHasLayout);
    EXPECT_TRUE(tag.FontFlagsANSI);
    EXPECT_FALSE(tag.FontFlagsWideCodes);
}

TEST_F(FontTest, EightBitCodesAreWrittenInCodeOrder) {
    font->DeviceFont = false;
    font->AddChar(0x80);  // U+20AC: last by Unicode, between z and 0xE9 by code
    font->AddChar(0xE9);  // U+00E9 sorts before U+20AC by Unicode, after 0x80 by code
    font->AddChar('z');
    EXPECT_EQ(Units(*font), (std::vector<uint16_t>{'z', 0xE9, 0x20AC}));
    const TSWFDefineFont2 tag = Written(*font);
    EXPECT_EQ(tag.CodeTable, (std::vector<uint16_t>{'z', 0x80, 0xE9}));
}

TEST_F(FontTest, CharsetTable) {
    font->SetCharset(128);
    EXPECT_EQ(font->LanguageCode, 2);
    EXPECT_EQ(font->Encoding, 1);
    TFlashFont* other = movie.AddFont();
    other->SetCharset(129);
    EXPECT_EQ(other->LanguageCode, 3);
    EXPECT_EQ(other->Encoding, 0);
    other->SetCharset(77);
    EXPECT_EQ(other->LanguageCode, 64);
    EXPECT_EQ(other->Encoding, 2);
}

TEST_F(FontTest, KerningRecordPerGlyphAndScaling) {
    font->DeviceFont = false;
    font->Kerning = true;
    font->SetLayout(true);
    font->AddAnsiText("xyz");
    const TSWFDefineFont2 tag = Written(*font);
    EXPECT_EQ(tag.KerningTable.size(), 3u);
    EXPECT_EQ(tag.FontBoundsTable.size(), 3u);
    EXPECT_EQ(tag.FontAscent, static_cast<uint16_t>(font->Ascent));
    EXPECT_EQ(font->ScaleToSize(1024), 300);
    font->Size = 301;
    EXPECT_EQ(font->ScaleToSize(512), 150);
}

// The bytes of the DefineFont2 a font writes.
std::vector<uint8_t> TagBytes(TFlashFont& font) {
    MemoryStream stream;
    TBitsEngine engine(stream);
    font.WriteTag(engine);
    return stream.Bytes();
}

// A font being written loads its glyphs straight into their written form,
// on two threads when there are many: the tag must be byte for byte the one
// written from glyphs loaded into records, whatever the outline kind
// (quadratic TrueType, cubic CFF, a CJK collection with over a thousand glyphs).
TEST(FontWriting, GlyphsLoadedForWritingMatchGlyphsLoadedIntoRecords) {
    const struct {
        const char* Face;
        std::u16string Text;
    } cases[] = {
        {"DejaVu Sans", u"The quick brown fox, 0123456789! \u00e9\u00df\u20ac\u0416\u03a9"},
        {"FreeSans", u"Sphinx of black quartz (judge my vow) \u00e5\u00f8"},
        {"WenQuanYi Zen Hei", [] {
             std::u16string text;
             for (char16_t c = 0x4E00; c < 0x4E00 + 1200; ++c) text += c;
             return text + u"abc";
         }()},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.Face);
        std::vector<uint8_t> bytes[2];
        for (int way = 0; way < 2; ++way) {
            TFlashMovie movie(0, 0, 100, 100, 12.0f);
            TFlashFont* font = movie.AddFont();
            font->Name = sample.Face;
            font->Size = 300;
            font->DeviceFont = false;
            font->SetLayout(true);
            font->AddWideText(sample.Text);
            if (way == 0) font->LoadGlyphs();  // into Records
            bytes[way] = TagBytes(*font);
            if (way == 1) {
                // The write keeps the advances, not the outlines: a second
                // write reads them again, and LoadGlyphs keeps them in Records.
                EXPECT_TRUE(font->Chars().front()->Loaded);
                EXPECT_TRUE(font->Chars().front()->Records.empty());
                EXPECT_EQ(TagBytes(*font), bytes[1]);
                font->LoadGlyphs();
                EXPECT_FALSE(font->FindChar(u'b')->Undrawn());
                EXPECT_FALSE(font->FindChar(u'b')->OutlineFromFace);
                EXPECT_EQ(TagBytes(*font), bytes[1]);
            }
        }
        EXPECT_GT(bytes[0].size(), 100u);
        EXPECT_TRUE(bytes[0] == bytes[1]);
    }
}

// Glyphs loaded into records before, and glyphs added after, write together.
TEST_F(FontTest, RecordGlyphsAndLaterGlyphsWriteTogether) {
    font->DeviceFont = false;
    font->AddAnsiText("ab");
    font->LoadGlyphs();
    font->AddAnsiText("cd");
    const std::vector<uint8_t> mixed = TagBytes(*font);
    TFlashMovie other(0, 0, 100, 100, 12.0f);
    TFlashFont* plain = other.AddFont();
    plain->Name = font->Name;
    plain->Size = font->Size;
    plain->DeviceFont = false;
    plain->AddAnsiText("abcd");
    plain->LoadGlyphs();
    EXPECT_TRUE(TagBytes(*plain) == mixed);
    EXPECT_EQ(Written(*font).GlyphShapeTable.size(), 4u);
}

TEST_F(FontTest, LoadingAgainReadsOnlyNewGlyphs) {
    font->AddChar('a');
    font->LoadGlyphs();
    TFlashChar* a = font->FindChar('a');
    const size_t records = a->Records.size();
    EXPECT_GT(records, 1u);
    font->AddChar('b');
    font->LoadGlyphs();
    EXPECT_EQ(a->Records.size(), records);
    EXPECT_TRUE(font->FindChar('b')->Loaded);
}

TEST_F(FontTest, GlyphsBeyondSixteenBitOffsetsGetWideOffsets) {
    font->DeviceFont = false;
    for (char16_t c = 0x4E00; c < 0x4E00 + 400; ++c) font->AddChar(c);
    font->Name = "WenQuanYi Zen Hei";
    const TSWFDefineFont2 tag = Written(*font);
    EXPECT_TRUE(tag.FontFlagsWideOffsets);
    EXPECT_EQ(tag.GlyphShapeTable.size(), 400u);
}

TEST_F(FontTest, LayoutTakesTheMetricsOfTheLoadedFace) {
    // Without SetLayout the metrics are first read when the glyphs load; the
    // layout block of that same build must carry them.
    font->DeviceFont = false;
    movie.AddDynamicText("v", u"Ag", 0xFF000000, font, 0, 0, 100, 100);
    EXPECT_EQ(font->Ascent, 0);
    const TSWFDefineFont2 tag = Written(*font);
    EXPECT_EQ(tag.FontAscent, 950);
    EXPECT_EQ(tag.FontDescent, 242);
}

TEST_F(FontTest, AssignCopiesGlyphs) {
    font->AddAnsiText("ab");
    font->LoadGlyphs();
    TFlashFont copy;
    copy.Assign(*font);
    EXPECT_EQ(copy.Owner, &movie);
    EXPECT_EQ(Units(copy), Units(*font));
    EXPECT_EQ(copy.FindChar('a')->Records.size(), font->FindChar('a')->Records.size());
}

// A copy writes the tag its source writes, whatever state its glyphs are in:
// not loaded, loaded by a write (outlines read from the face each time),
// drawn by hand.
TEST_F(FontTest, CopyWritesTheSourcesTag) {
    font->DeviceFont = false;
    font->AddAnsiText("ab");
    font->FindChar('b')->Edges.LineTo(100, 0);
    font->FindChar('b')->Loaded = true;
    for (const bool writtenFirst : {false, true}) {
        SCOPED_TRACE(writtenFirst ? "source written before" : "source not written");
        if (writtenFirst) {
            TagBytes(*font);
            ASSERT_TRUE(font->FindChar('a')->OutlineFromFace);
        }
        TFlashFont copy;
        copy.Assign(*font);
        EXPECT_EQ(TagBytes(copy), TagBytes(*font));
    }
}

}  // namespace
}  // namespace marblewick
