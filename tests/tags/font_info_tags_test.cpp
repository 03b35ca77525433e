// What other tags say about fonts: DefineFontInfo and DefineFontInfo2,
// DefineFontAlignZones, DefineFontName, CSMTextSettings, DefineFont4; and
// DefineFont3 with the forms of DefineFont2 that Flash writes.
#include <gtest/gtest.h>

#include <functional>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/font_info_tags.h>
#include <marblewick/swf/tags/font_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

using FontTagCase = test::TagExample;

class FontInfoTagTest : public ::testing::TestWithParam<FontTagCase> {};

TEST_P(FontInfoTagTest, WritesReadsAndWritesAgain) {
    const auto& c = GetParam();
    auto tag = c.make();
    test::CheckRecordRoundTrip(*tag, c.record, c.version);
}

std::unique_ptr<TSWFObject> Info(uint8_t zeros) {
    auto tag = std::make_unique<TSWFDefineFontInfo>();
    tag->FontID = 1;
    tag->FontName = "Ab";
    tag->FontNameZeros = zeros;
    tag->FontFlagsANSI = true;
    tag->FontFlagsBold = true;
    tag->CodeTable = {'A', 'b'};
    return tag;
}

std::unique_ptr<TSWFObject> Info2() {
    auto tag = std::make_unique<TSWFDefineFontInfo2>();
    tag->FontID = 1;
    tag->FontName = "A";
    tag->FontFlagsWideCodes = true;
    tag->LanguageCode = 1;
    tag->CodeTable = {0x4E00};
    return tag;
}

std::unique_ptr<TSWFObject> Zones() {
    auto tag = std::make_unique<TSWFDefineFontAlignZones>();
    tag->FontID = 1;
    tag->CSMTableHint = 1;
    TSWFZoneRecord record;
    record.ZoneData = {{0x0000, 0x3C00}, {0x3800, 0x3400}};  // 0 and 1.0; 0.5 and 0.25
    record.ZoneMaskX = record.ZoneMaskY = true;
    tag->ZoneTable.push_back(record);
    return tag;
}

std::unique_ptr<TSWFObject> Name() {
    auto tag = std::make_unique<TSWFDefineFontName>();
    tag->FontID = 1;
    tag->FontName = "F";
    tag->FontCopyright = "(c)";
    return tag;
}

std::unique_ptr<TSWFObject> Csm() {
    auto tag = std::make_unique<TSWFCSMTextSettings>();
    tag->TextID = 2;
    tag->UseFlashType = 1;
    tag->GridFit = 1;
    tag->Sharpness = 1.0f;
    return tag;
}

std::unique_ptr<TSWFObject> Font4() {
    auto tag = std::make_unique<TSWFDefineFont4>();
    tag->FontID = 1;
    tag->FontFlagsHasFontData = true;
    tag->FontFlagsBold = true;
    tag->FontName = "F";
    tag->FontData = {'O', 'T', 'T', 'O'};
    return tag;
}

std::unique_ptr<TSWFObject> EmptyFont(bool third, bool offset) {
    std::unique_ptr<TSWFDefineFont2> tag;
    if (third) {
        tag = std::make_unique<TSWFDefineFont3>();
    } else {
        tag = std::make_unique<TSWFDefineFont2>();
    }
    tag->FontID = 1;
    tag->FontName = "F";
    tag->NoCodeTableOffset = !offset;
    return tag;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FontInfoTagTest,
    ::testing::Values(
        // Font 1, name "Ab", ANSI and bold (0A), one byte a code.
        FontTagCase{"DefineFontInfo", [] { return Info(0); }, "48 03 01 00 02 41 62 0A 41 62", 1},
        // The name's length counting its terminating zero.
        FontTagCase{"DefineFontInfoNameWithZero", [] { return Info(1); }, "49 03 01 00 03 41 62 00 0A 41 62", 1},
        // Wide codes (01), language 1, the code 4E00 low byte first.
        FontTagCase{"DefineFontInfo2", Info2, "88 0F 01 00 01 41 01 01 00 4E", 6},
        // Hint 1 in the top two bits; one glyph of two zones; both masks.
        FontTagCase{"DefineFontAlignZones", Zones, "4D 12 01 00 40 02 00 00 00 3C 00 38 00 34 03", 8},
        FontTagCase{"DefineFontName", Name, "08 16 01 00 46 00 28 63 29 00", 9},
        // Advanced (40) and pixel grid fitting (08); thickness 0, sharpness
        // 1.0 as a 32-bit float; the reserved byte.
        FontTagCase{"CSMTextSettings", Csm, "8C 12 02 00 48 00 00 00 00 00 00 80 3F 00", 8},
        // Has font data and bold (05), the name, the font file.
        FontTagCase{"DefineFont4", Font4, "C9 16 01 00 05 46 00 4F 54 54 4F", 10},
        // No glyphs: the offset table is the code table's offset alone (2).
        FontTagCase{"DefineFont3", [] { return EmptyFont(true, true); }, "CA 12 01 00 00 00 01 46 00 00 02 00", 8},
        // Flash's device font: no glyphs and no code table offset.
        FontTagCase{"DefineFont2WithoutCodeTableOffset", [] { return EmptyFont(false, false); },
                    "08 0C 01 00 00 00 01 46 00 00", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontInfoTags, MalformedBodiesAreRefused) {
    const std::pair<std::function<std::unique_ptr<TSWFObject>()>, const char*> cases[] = {
        // A wide code table of three bytes.
        {[] { return std::make_unique<TSWFDefineFontInfo>(); }, "01 00 01 41 01 00 4E 00"},
        // A name longer than the body.
        {[] { return std::make_unique<TSWFDefineFontInfo>(); }, "01 00 09 41"},
        // A zone record promising two zones and holding one.
        {[] { return std::make_unique<TSWFDefineFontAlignZones>(); }, "01 00 40 02 00 00 00 3C"},
        // A float cut short.
        {[] { return std::make_unique<TSWFCSMTextSettings>(); }, "02 00 48 00 00"},
        {[] { return std::make_unique<TSWFDefineFontName>(); }, "01 00 46"},
    };
    for (const auto& [make, hex] : cases) {
        auto tag = make();
        EXPECT_THROW(ReadTagBody(*tag, test::Hex(hex)), FormatError) << hex;
    }
}

TEST(FontInfoTags, WritingRefusesWhatTheFieldsCannotHold) {
    TSWFDefineFontInfo narrow;
    narrow.CodeTable = {0x4E00};  // without wide codes
    EXPECT_THROW(test::Written([&](TBitsEngine& e) { narrow.WriteTag(e); }), ValueError);
    TSWFDefineFontInfo longName;
    longName.FontName = std::string(255, 'a');
    longName.FontNameZeros = 1;
    EXPECT_THROW(test::Written([&](TBitsEngine& e) { longName.WriteTag(e); }), ValueError);
    TSWFDefineFont2 font;
    font.NoCodeTableOffset = true;
    font.CodeTable = {'a'};
    font.AddGlyph();
    EXPECT_THROW(test::Written([&](TBitsEngine& e) { font.WriteTag(e); }), ValueError);
}

}  // namespace
}  // namespace marblewick
