// Readers that stay in proportion to their input, and writers that refuse
// what no reader could read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/actions/simple_actions.h>
#include <marblewick/swf/tags/font_tags.h>
#include <marblewick/swf/tags/place_object.h>
#include <marblewick/swf/tags/text_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

// Glyph entries of 0 bits cost no data: 255 of them in 2 bytes. A body
// that claims more entries than 8 per byte is refused.
TEST(UntrustedTags, TextRecordsOfZeroBitEntriesAreBounded) {
    std::vector<uint8_t> body = Hex("01 00  00  00  00 00");  // ID, empty RECT, empty MATRIX, GlyphBits 0, AdvanceBits 0
    for (int i = 0; i < 2000; ++i) body.insert(body.end(), {0x80, 0xFF});  // a record of 255 entries
    body.push_back(0);
    TSWFDefineText text;
    EXPECT_THROW(ReadTagBody(text, body), FormatError);

    // A few such records are within the budget.
    std::vector<uint8_t> small = Hex("01 00  00  00  00 00  80 02  00");
    TSWFDefineText fine;
    ReadTagBody(fine, small);
    ASSERT_EQ(fine.TextRecords.size(), 1u);
    EXPECT_EQ(fine.TextRecords[0]->GlyphEntries.size(), 2u);
}

// A clip-action handler of more than 65535 bytes is read whole.
TEST(UntrustedTags, LongClipActionHandlersAreReadWhole) {
    TSWFPlaceObject2 place;
    place.Depth = 1;
    auto& record = place.GetClipActions().AddRecord(ClipEventEnterFrame, 0);
    for (int i = 0; i < 70000; ++i) record.Actions.push_back(std::make_unique<TSWFActionPlay>());
    const auto body = Written([&](TBitsEngine& e) { place.WriteBody(e); });
    TSWFPlaceObject2 read;
    read.ParseActions = true;
    ReadTagBody(read, body, 6);
    ASSERT_TRUE(read.ClipActions());
    EXPECT_EQ(read.ClipActions()->ClipActionRecords[0]->Actions.size(), 70000u);
}

// A font read from a file and written again keeps its name's bytes, at
// either coding of text; so do bytes that are not UTF-8 in a version-6 file.
TEST(UntrustedTags, FontNamesSurviveARoundTrip) {
    for (const uint8_t version : {5, 6}) {
        TSWFDefineFont2 font;
        font.FontName = "Caf\xC3\xA9";
        const auto stored = Written([&](TBitsEngine& e) { font.WriteBody(e); }, version);
        TSWFDefineFont2 read;  // as a reader makes it
        ReadTagBody(read, stored, version);
        EXPECT_EQ(read.FontName, "Caf\xC3\xA9");
        EXPECT_EQ(Written([&](TBitsEngine& e) { read.WriteBody(e); }, version), stored);
    }
    TSWFDefineFont2 font;
    font.FontName = "Caf\xE9";  // another tool's Windows-1252 name in a version-6 file
    const auto stored = Written([&](TBitsEngine& e) { font.WriteBody(e); }, 6);
    TSWFDefineFont2 read;
    ReadTagBody(read, stored, 6);
    EXPECT_EQ(Written([&](TBitsEngine& e) { read.WriteBody(e); }, 6), stored);
}

// Glyphs that share one offset (an empty glyph used twice) are read; an
// offset past the body says so.
TEST(UntrustedTags, SharedGlyphOffsets) {
    // FontID, flags, language, empty name, 2 glyphs, offsets 6 6 8, one
    // empty glyph (widths, end record), 2 codes.
    const auto shared = Hex("01 00  00  00  00  02 00  06 00 06 00 08 00  10 00  41 42");
    TSWFDefineFont2 font;
    ReadTagBody(font, shared);
    ASSERT_EQ(font.GlyphShapeTable.size(), 2u);
    EXPECT_EQ(font.GlyphShapeTable[0], font.GlyphShapeTable[1]);
    EXPECT_EQ(font.CodeTable, (std::vector<uint16_t>{0x41, 0x42}));

    const auto outside = Hex("01 00  00  00  00  01 00  40 00 06 00  10 00  41");
    TSWFDefineFont2 bad;
    try {
        ReadTagBody(bad, outside);
        ADD_FAILURE() << "no error";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("outside the body"), std::string::npos) << error.what();
    }
}

// Each of these writes would give bytes that read back as something else.
TEST(UntrustedTags, WritersRefuseWhatCannotBeReadBack) {
    {  // a key press of key code 0 leaves no event: the record would end the list
        TSWFPlaceObject2 place;
        place.GetClipActions().AddRecord(ClipEventKeyPress, 0);
        EXPECT_THROW(Written([&](TBitsEngine& e) { place.WriteBody(e); }), ValueError);
    }
    {  // a key press in a version-5 file, whose flags have no room for it
        TSWFPlaceObject2 place;
        place.GetClipActions().AddRecord(ClipEventKeyPress, 65);
        EXPECT_THROW(Written([&](TBitsEngine& e) { place.WriteBody(e); }, 5), ValueError);
    }
    {  // a colour-transform term of -16384 needs 16 bits; the size field states 15
        TSWFColorTransformRec transform;
        transform.HasAdd = true;
        transform.RedAdd = -16384;
        EXPECT_THROW(Written([&](TBitsEngine& e) { e.WriteColorTransform(transform); }), ValueError);
        transform.RedAdd = -16383;
        EXPECT_NO_THROW(Written([&](TBitsEngine& e) { e.WriteColorTransform(transform); }));
    }
    {  // RECT and MATRIX values of -2^30
        const TSWFRectRec rect{-(1 << 30), 0, 0, 0};
        EXPECT_THROW(Written([&](TBitsEngine& e) { e.WriteRect(rect); }), ValueError);
        const TSWFMatrixRec matrix = MakeMatrixRec(false, false, 0, 0, 0, 0, -(1 << 30), 0);
        EXPECT_THROW(Written([&](TBitsEngine& e) { e.WriteMatrix(matrix); }), ValueError);
    }
    {  // style arrays inside a glyph
        TSWFDefineFont font;
        auto change = std::make_unique<TSWFStyleChangeRecord>();
        change->GetFillStyles();
        font.AddGlyph().push_back(std::move(change));
        EXPECT_THROW(Written([&](TBitsEngine& e) { font.WriteBody(e); }), ValueError);
    }
}

// A FIFO given as a file is refused at once, not waited on.
TEST(UntrustedTags, FifosAreNotRegularFiles) {
    const auto path = std::filesystem::temp_directory_path() / "marblewick-fifo-test";
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    try {
        FileStream::OpenRead(path.string());
        ADD_FAILURE() << "a FIFO opened as a file";
    } catch (const StreamError& error) {
        EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(IsRegularFile(path.string()));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace marblewick
