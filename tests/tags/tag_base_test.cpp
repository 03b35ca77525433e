/*
 * Checks the base behaviour of tags: the record header, the body size kept after a write, and the
 * data block that some tags carry. Two small tag classes supply bodies with known bytes, and the
 * tests write them through an engine into memory and compare the result as hex text. The header
 * cases also run in the other direction, feeding the written bytes to ReadRecordHeader. The data
 * tests follow a block through setting, replacing by an event, assigning and taking, with
 * attention to who owns the bytes at each stage.
 */
#include <marblewick/swf/tags/tag_base.h>

#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/frame_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

// A tag with a body of a chosen length and code.
class SizedTag : public TSWFObject {
public:
    SizedTag(uint16_t code, size_t size) : TSWFObject(code), size_(size) {}
    void WriteBody(TBitsEngine& engine) override {
        // Byte values wrap after 255; the header tests compare only the length of the body, not
        // its content.
        for (size_t i = 0; i < size_; ++i) engine.WriteByte(static_cast<uint8_t>(i));
    }
    void Fields(FieldVisitor&) override {}

private:
    size_t size_;
};

// A data tag with one byte of its own before the data part.
class DataTag : public TSWFDataObject {
public:
    DataTag() : TSWFDataObject(tagDefineSound) {}
    void WriteBody(TBitsEngine& engine) override {
        // The fixed first byte shows where the tag's own fields end, so an output of just "AA"
        // proves that the data part is empty.
        engine.WriteByte(0xAA);
        WriteData(engine);
    }
    void Fields(FieldVisitor& v) override { DataField(v, "Data"); }
};

// One row: a tag code and body size, with the exact header bytes they must give. The first word is
// code * 64 + length, low byte first: code 1 with 62 bytes is 64 + 62 = 0x7E. A length field of 63
// says that a four-byte length follows.
struct HeaderCase {
    const char* name;
    uint16_t code;
    size_t size;
    const char* header;
};

// Lets a failing case be reported by its name instead of a dump of the struct's bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class RecordHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(RecordHeaderTest, ShortOrLong) {
    const auto& c = GetParam();
    SizedTag tag(c.code, c.size);
    const auto bytes = Written([&](TBitsEngine& e) { tag.WriteTag(e); });
    const auto header = Hex(c.header);
    // Has to be an ASSERT: the next check steps header.size() bytes into the output, which is
    // valid only if the output is that long.
    ASSERT_EQ(bytes.size(), header.size() + c.size);
    EXPECT_EQ(ToHex({bytes.begin(), bytes.begin() + header.size()}), ToHex(header));
    // BodySize is a result of WriteTag; nothing in the test sets it.
    EXPECT_EQ(tag.BodySize, c.size);
    // The reader agrees with the writer.
    MemoryStream stream(bytes);
    TBitsEngine engine(stream);
    const RecordHeader read = ReadRecordHeader(engine);
    EXPECT_EQ(read.TagID, c.code);
    EXPECT_EQ(read.BodySize, c.size);
    EXPECT_EQ(read.HeaderSize, header.size());
}

INSTANTIATE_TEST_SUITE_P(Examples, RecordHeaderTest,
                         ::testing::Values(HeaderCase{"EmptyBody", 1, 0, "40 00"},
                                           HeaderCase{"SixtyTwoBytesShort", 1, 62, "7E 00"},
                                           HeaderCase{"SixtyThreeBytesLong", 1, 63, "7F 00 3F 00 00 00"},
                                           HeaderCase{"LosslessAlwaysLong", 20, 5, "3F 05 05 00 00 00"},
                                           HeaderCase{"Lossless2AlwaysLong", 36, 5, "3F 09 05 00 00 00"},
                                           HeaderCase{"VideoStreamAlwaysLong", 60, 5, "3F 0F 05 00 00 00"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TagBase, WritingTwiceGivesTheSameBytes) {
    TSWFSetBackgroundColor tag;
    tag.Color.SetRGB(MakeRGB(0xFF, 0x80, 0x00));
    const auto first = Written([&](TBitsEngine& e) { tag.WriteTag(e); });
    const auto second = Written([&](TBitsEngine& e) { tag.WriteTag(e); });
    // Code 9 with a 3-byte body: 9 * 64 + 3 = 0x0243, stored as 43 02, then red, green and blue.
    EXPECT_EQ(ToHex(first), ToHex(Hex("43 02 FF 80 00")));
    EXPECT_EQ(first, second);
    EXPECT_EQ(tag.BodySize, 3u);
}

TEST(TagBase, AssignCopiesBodySizeNotTagID) {
    TSWFFrameLabel source("abc");
    // The bytes are dropped; the write is needed because it fills in source.BodySize, here 4 for
    // three letters and the closing zero.
    Written([&](TBitsEngine& e) { source.WriteTag(e); });
    TSWFFrameLabel target;
    target.Assign(source);
    EXPECT_EQ(target.BodySize, 4u);
    EXPECT_EQ(target.TagID, tagFrameLabel);
    EXPECT_EQ(target.Name, "abc");
}

TEST(DataObject, EventReplacesDataAndTravelsWithAssign) {
    const uint8_t block[] = {1, 2, 3};
    DataTag tag;
    tag.SetData(block, 3);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { tag.WriteBody(e); })), "AA 01 02 03");
    // While an event is set, its output stands in for the block: the word 0xBEEF goes out low byte
    // first as EF BE and 01 02 03 is not written.
    tag.OnDataWrite = [](TSWFDataObject&, TBitsEngine& e) { e.WriteWord(0xBEEF); };
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { tag.WriteBody(e); })), "AA EF BE");
    DataTag copy;
    copy.Assign(tag);
    EXPECT_TRUE(copy.OnDataWrite);
    // The source still had its three-byte block, but with an event set Assign passes on only the
    // event.
    EXPECT_EQ(copy.DataSize, 0);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { copy.WriteBody(e); })), "AA EF BE");
}

TEST(DataObject, AssignCopiesTheBlock) {
    DataTag copy;
    {
        // The inner scope destroys both the block and the source tag before the copy is written,
        // so a copy that merely kept the pointer would read freed memory.
        std::vector<uint8_t> block = {9, 8, 7};
        DataTag tag;
        tag.SetData(block.data(), 3);
        copy.Assign(tag);
    }  // the source and its block are gone
    EXPECT_EQ(copy.DataSize, 3);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { copy.WriteBody(e); })), "AA 09 08 07");
}

// Taking the block moves what the tag keeps, copies what it only refers
// to, and leaves the tag with no data either way.
TEST(DataObject, TakeDataMovesAKeptBlockAndCopiesAReferredOne) {
    DataTag kept;
    kept.SetOwnedData({4, 5, 6});
    // Noted before the take, since moving a vector hands over its buffer and the address must stay
    // the same.
    const uint8_t* where = kept.Data;
    const std::vector<uint8_t> taken = kept.TakeData();
    EXPECT_EQ(ToHex(taken), "04 05 06");
    EXPECT_EQ(taken.data(), where);  // moved, not copied
    EXPECT_EQ(kept.DataSize, 0);
    EXPECT_FALSE(kept.OwnsData);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { kept.WriteBody(e); })), "AA");

    const uint8_t block[] = {1, 2};
    DataTag referring;
    referring.SetData(block, 2);
    EXPECT_EQ(ToHex(referring.TakeData()), "01 02");
    EXPECT_EQ(referring.Data, nullptr);
    EXPECT_EQ(block[0], 1);  // the caller's block is left alone
}

TEST(RecordHeader, CutShortThrows) {
    // The cuts are: no bytes at all, half of the first word, and a long header with two of its
    // four length bytes.
    for (const char* bytes : {"", "3F", "7F 00 3F 00"}) {
        MemoryStream stream(Hex(bytes));
        TBitsEngine engine(stream);
        EXPECT_THROW(ReadRecordHeader(engine), FormatError) << bytes;
    }
}

}  // namespace
}  // namespace marblewick
