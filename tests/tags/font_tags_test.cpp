#include <marblewick/swf/tags/font_tags.h>

#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

std::vector<uint8_t> Body(TSWFObject& tag) { return Written([&](TBitsEngine& e) { tag.WriteBody(e); }); }

// A glyph of one style change, one edge and (optionally) an end record.
void SquareGlyph(TSWFShapeRecords& glyph, bool withEnd) {
    auto move = std::make_unique<TSWFStyleChangeRecord>();
    move->StateMoveTo = true;
    move->DeltaX = 1;
    move->DeltaY = 1;
    glyph.push_back(std::move(move));
    glyph.push_back(std::make_unique<TSWFStraightEdgeRecord>(100, 0));
    if (withEnd) glyph.push_back(std::make_unique<TSWFEndShapeRecord>());
}

TEST(DefineFont, NoGlyphs) {
    TSWFDefineFont font;
    font.FontID = 3;
    EXPECT_EQ(ToHex(Body(font)), "03 00 00 00");
    TSWFDefineFont read;
    const auto body = Body(font);
    EXPECT_EQ(ReadTagBody(read, body), body.size());
    EXPECT_EQ(read.FontID, 3);
    EXPECT_TRUE(read.GlyphShapeTable.empty());
}

TEST(DefineFont, OffsetsCountFromTheTableAndGlyphsRoundTrip) {
    TSWFDefineFont font;
    font.FontID = 1;
    font.AddGlyph();                      // empty: 10 00
    SquareGlyph(font.AddGlyph(), false);  // an end record gets appended
    SquareGlyph(font.AddGlyph(), true);   // no second end record
    const auto body = Body(font);
    // Offsets: the table is 6 bytes, the empty glyph 2 bytes.
    EXPECT_EQ(ToHex({body.begin(), body.begin() + 10}), ToHex(Hex("01 00  06 00 08 00 0E 00  10 00")));
    EXPECT_EQ(body.size() - (2 + 14), 6u);  // the last two glyphs have the same size
    TSWFDefineFont read;
    EXPECT_EQ(ReadTagBody(read, body), body.size());
    ASSERT_EQ(read.GlyphShapeTable.size(), 3u);
    EXPECT_EQ(read.GlyphShapeTable[0]->size(), 1u);
    EXPECT_EQ(read.GlyphShapeTable[1]->size(), 3u);
    EXPECT_EQ(read.GlyphShapeTable[2]->size(), 3u);
    EXPECT_EQ(ToHex(Body(read)), ToHex(body));
}

TEST(DefineFont, MalformedOffsetsAreRejected) {
    const char* cases[] = {
        "01 00  00 00  10 00",        // first offset 0, but the body goes on
        "01 00  03 00 10 00",         // odd first offset
        "01 00  04 00 09 00 10 00 10 00",  // second glyph does not start at 9
        "01 00  04 00",               // table cut short
        "01 00  02 00  10",           // glyph cut short
    };
    for (const char* bytes : cases) {
        TSWFDefineFont font;
        const auto body = Hex(bytes);
        EXPECT_THROW(ReadTagBody(font, body), FormatError) << bytes;
    }
}

TSWFDefineFont2 LayoutFont() {
    TSWFDefineFont2 font;
    font.FontID = 9;
    font.FontName = "Caf\xC3\xA9";
    font.LanguageCode = 1;
    font.FontFlagsBold = true;
    font.FontFlagsHasLayout = true;
    font.FontFlagsWideCodes = true;
    SquareGlyph(font.AddGlyph(), false);
    font.AddGlyph();
    font.CodeTable = {0x41, 0x4E2D};
    font.FontAscent = 900;
    font.FontDescent = 200;
    font.FontLeading = -10;
    font.FontAdvanceTable = {500, -3};
    font.FontBoundsTable.resize(2);
    font.FontBoundsTable[0].FromTRect(TRect{0, -700, 500, 10});
    font.GetKerningTable().push_back(TSWFKerningRecord{-40, 0x41, 0x4E2D});
    return font;
}

TEST(DefineFont2, LayoutRoundTrip) {
    TSWFDefineFont2 font = LayoutFont();
    const auto body = Body(font);
    // FontID, flags (layout, wide codes, bold), language, name length 5 (UTF-8).
    EXPECT_EQ(ToHex({body.begin(), body.begin() + 10}), ToHex(Hex("09 00  85  01  05 43 61 66 C3 A9")));
    TSWFDefineFont2 read;
    EXPECT_EQ(ReadTagBody(read, body), body.size());
    EXPECT_EQ(read.CodeTable, font.CodeTable);
    EXPECT_EQ(read.FontAdvanceTable, font.FontAdvanceTable);
    EXPECT_EQ(read.FontLeading, -10);
    EXPECT_EQ(read.KerningCount, 1);
    EXPECT_EQ(read.KerningTable[0].Adjustment, -40);
    EXPECT_EQ(read.FontBoundsTable[0].ToRec(), (TSWFRectRec{0, 500, -700, 10}));
    EXPECT_EQ(read.FontName, "Caf\xC3\xA9");
    EXPECT_EQ(ToHex(Body(read)), ToHex(body));  // and written back as they were
    TSWFDefineFont2 copy;
    copy.Assign(font);
    EXPECT_EQ(ToHex(Body(copy)), ToHex(body));
}

TEST(DefineFont2, NoGlyphsNoLayout) {
    for (const bool wide : {false, true}) {
        TSWFDefineFont2 font;
        font.FontFlagsWideOffsets = wide;
        const std::string expected = wide ? "00 00  08  00  00  00 00  04 00 00 00" : "00 00  00  00  00  00 00  02 00";
        EXPECT_EQ(ToHex(Body(font)), ToHex(Hex(expected)));
    }
}

TEST(DefineFont2, NameLengthByVersion) {
    TSWFDefineFont2 font;
    font.FontName = "\xC3\xA9t\xC3\xA9";
    EXPECT_EQ(Written([&](TBitsEngine& e) { font.WriteBody(e); }, 5)[4], 3);
    EXPECT_EQ(Written([&](TBitsEngine& e) { font.WriteBody(e); }, 6)[4], 5);
}

// The name's length is one byte: a longer name is refused, not cut.
TEST(DefineFont2, NameOfMoreThan255BytesIsRefused) {
    TSWFDefineFont2 font;
    font.FontName = std::string(255, 'n');
    EXPECT_NO_THROW(Body(font));
    font.FontName += "\xC3\xA9";  // 257 bytes as UTF-8, 256 in Windows-1252
    for (const uint8_t version : {5, 6}) {
        try {
            Written([&](TBitsEngine& e) { font.WriteBody(e); }, version);
            ADD_FAILURE() << "a name of more than 255 bytes was written";
        } catch (const ValueError& error) {
            EXPECT_NE(std::string(error.what()).find("FontName"), std::string::npos) << error.what();
        }
    }
}

// The flags the content calls for are computed from it.
TEST(DefineFont2, WideFlagsFollowTheContent) {
    TSWFDefineFont2 font = LayoutFont();
    EXPECT_TRUE(font.NeedsWideCodes());
    EXPECT_FALSE(font.NeedsWideOffsets());
    font.CodeTable = {0x41, 0x42};
    font.KerningTable[0].Code2 = 0x42;
    EXPECT_FALSE(font.NeedsWideCodes());
    // About 70 KB of glyphs: past what 16-bit offsets reach.
    TSWFDefineFont2 large;
    for (int i = 0; i < 2000; ++i) {
        TSWFShapeRecords& glyph = large.AddGlyph();
        for (int j = 0; j < 8; ++j) SquareGlyph(glyph, false);
        large.CodeTable.push_back(static_cast<uint16_t>(i));
    }
    EXPECT_TRUE(large.NeedsWideOffsets());
    large.FontFlagsWideOffsets = false;
    EXPECT_THROW(Body(large), ValueError);
    large.FontFlagsWideOffsets = true;
    EXPECT_NO_THROW(Body(large));
}

TEST(DefineFont2, WideOffsetsAndNarrowCodes) {
    TSWFDefineFont2 font;
    font.FontFlagsWideOffsets = true;
    font.FontFlagsHasLayout = true;
    font.AddGlyph();
    font.CodeTable = {0x1234};
    font.FontAdvanceTable = {1};
    font.FontBoundsTable.resize(1);
    font.GetKerningTable().push_back(TSWFKerningRecord{5, 0x1234, 0x5678});
    const auto body = Body(font);
    // The offset table starts at 7: glyph at 8, code table at 10, both in 4 bytes.
    EXPECT_EQ(ToHex({body.begin() + 7, body.begin() + 15}), ToHex(Hex("08 00 00 00 0A 00 00 00")));
    // The code and the kerning codes are their low bytes.
    EXPECT_EQ(body[17], 0x34);
    EXPECT_EQ(ToHex({body.end() - 4, body.end()}), ToHex(Hex("34 78 05 00")));
}

TEST(DefineFont2, GlyphStyleChangesSelectFill1) {
    TSWFDefineFont2 font;
    auto& glyph = font.AddGlyph();
    SquareGlyph(glyph, true);
    font.CodeTable = {65};
    Body(font);
    const auto& change = static_cast<TSWFStyleChangeRecord&>(*glyph[0]);
    EXPECT_TRUE(change.StateFillStyle1);
    EXPECT_TRUE(change.StateLineStyle);
    EXPECT_FALSE(change.StateFillStyle0);
    EXPECT_EQ(change.Fill1Id, 1);
    EXPECT_EQ(change.FillBits, 1);
    EXPECT_EQ(change.LineBits, 0);
}

TEST(DefineFont2, OffsetsBeyondSixteenBitsNeedWideOffsets) {
    TSWFDefineFont2 font;
    for (int g = 0; g < 2; ++g) {
        auto& glyph = font.AddGlyph();
        for (int i = 0; i < 20000; ++i) glyph.push_back(std::make_unique<TSWFStraightEdgeRecord>(30000, -30000));
        font.CodeTable.push_back(static_cast<uint16_t>(65 + g));
    }
    EXPECT_THROW(Body(font), ValueError);
    font.FontFlagsWideOffsets = true;
    const auto body = Body(font);
    TSWFDefineFont2 read;
    EXPECT_EQ(ReadTagBody(read, body), body.size());
    EXPECT_EQ(read.GlyphShapeTable[1]->size(), 20001u);  // the edges and an end record
}

TEST(DefineFont2, MismatchedCodesAndGlyphsIsRefused) {
    TSWFDefineFont2 font;
    font.AddGlyph();
    EXPECT_THROW(Body(font), ValueError);
}

TEST(DefineFont2, MalformedOffsetsAreRejected) {
    TSWFDefineFont2 font = LayoutFont();
    const auto good = Body(font);
    const size_t table = 2 + 1 + 1 + 1 + 5 + 2;  // offset table start
    auto pastEnd = good;
    pastEnd[table] = 0xF0;  // first glyph offset past the body
    auto overlapping = good;
    overlapping[table + 2] = 2;  // second glyph inside the offset table
    auto hugeCount = good;
    hugeCount[table - 2] = 0xFF, hugeCount[table - 1] = 0xFF;
    auto cut = good;
    cut.resize(cut.size() - 3);
    for (const auto& body : {pastEnd, overlapping, hugeCount, cut}) {
        TSWFDefineFont2 read;
        EXPECT_THROW(ReadTagBody(read, body), FormatError);
    }
}

}  // namespace
}  // namespace marblewick
