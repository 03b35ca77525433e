/*
 * Checks the byte form of the show-frame, background colour and frame label tags, and the lookup
 * of tags by numeric code. A table of examples drives one round-trip test, pairing a function that
 * builds a tag with its expected record and SWF version. Separate tests feed hand-written bodies
 * to ReadTagBody for the optional anchor byte and for input cut short.
 */
#include <marblewick/swf/tags/frame_tags.h>

#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/tag_factory.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

std::unique_ptr<TSWFFrameLabel> Label(const std::string& name, bool anchor) {
    auto label = std::make_unique<TSWFFrameLabel>(name);
    label->NamedAnchor = anchor;
    return label;
}

std::unique_ptr<TSWFSetBackgroundColor> Background(uint8_t r, uint8_t g, uint8_t b) {
    auto tag = std::make_unique<TSWFSetBackgroundColor>();
    tag->Color.SetRGB(MakeRGB(r, g, b));
    return tag;
}

struct FrameTagCase {
    const char* name;
    // A function rather than a tag, because gtest copies parameters and a unique_ptr cannot be
    // copied.
    std::function<std::unique_ptr<TSWFObject>()> make;
    const char* record;
    uint8_t version;
};

// gtest finds this by argument-dependent lookup and prints the case name in failures instead of a
// dump of the struct's bytes.
void PrintTo(const FrameTagCase& c, std::ostream* os) { *os << c.name; }

class FrameTagTest : public ::testing::TestWithParam<FrameTagCase> {};

// Each record is written as expected, read back to the same record, and the
// reader consumes the whole body.
TEST_P(FrameTagTest, WritesReadsAndWritesAgain) {
    const auto& c = GetParam();
    auto tag = c.make();
    test::CheckRecordRoundTrip(*tag, c.record, c.version);
}

// A record opens with a little-endian 16-bit word, the tag code times 64 plus the body length:
// label code 43 with 6 bytes gives 0x0AC6, written C6 0A.
INSTANTIATE_TEST_SUITE_P(
    Examples, FrameTagTest,
    ::testing::Values(
        FrameTagCase{"ShowFrame", [] { return std::make_unique<TSWFShowFrame>(); }, "40 00", 1},
        FrameTagCase{"BackgroundWhite", [] { return Background(0xFF, 0xFF, 0xFF); }, "43 02 FF FF FF", 1},
        FrameTagCase{"BackgroundOrange", [] { return Background(0xFF, 0x80, 0x00); }, "43 02 FF 80 00", 1},
        FrameTagCase{"LabelFiveLetters", [] { return Label("Scene", false); }, "C6 0A 53 63 65 6E 65 00", 3},
        FrameTagCase{"LabelWithAnchor", [] { return Label("Scene", true); }, "C7 0A 53 63 65 6E 65 00 01", 6},
        FrameTagCase{"EmptyLabel", [] { return Label("", false); }, "C1 0A 00", 3},
        FrameTagCase{"LabelKeepsAnsiBytes", [] { return Label("caf\xE9", false); }, "C5 0A 63 61 66 E9 00", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLabelRead, AnchorOnlyWhenExactlyOneByteFollows) {
    TSWFFrameLabel label;
    const auto withAnchor = Hex("41 42 00 01");
    ReadTagBody(label, withAnchor);
    EXPECT_EQ(label.Name, "AB");
    EXPECT_TRUE(label.NamedAnchor);
    // The same label object is read again, so a NamedAnchor left true by the previous body would
    // show here.
    const auto without = Hex("41 42 00");
    ReadTagBody(label, without);
    EXPECT_FALSE(label.NamedAnchor);
    const auto twoExtra = Hex("41 42 00 01 01");
    EXPECT_EQ(ReadTagBody(label, twoExtra), 3u);  // the extra bytes stay unread
    EXPECT_FALSE(label.NamedAnchor);
}

TEST(FrameTagRead, TruncatedBodiesThrow) {
    TSWFFrameLabel label;
    const auto unended = Hex("41 42");
    EXPECT_THROW(ReadTagBody(label, unended), FormatError);
    TSWFSetBackgroundColor background;
    // Two of the three colour bytes.
    const auto twoBytes = Hex("FF 00");
    EXPECT_THROW(ReadTagBody(background, twoBytes), FormatError);
}

TEST(TagFactory, KnownAndUnknownCodes) {
    EXPECT_EQ(CreateTagByCode(1)->TagID, 1);
    EXPECT_EQ(CreateTagByCode(9)->TagID, 9);
    EXPECT_EQ(CreateTagByCode(43)->TagID, 43);
    // An unlisted code yields null, so callers must check before dereferencing.
    EXPECT_EQ(CreateTagByCode(999), nullptr);
    EXPECT_EQ(TagCodeName(48), "DefineFont2");
    EXPECT_EQ(TagCodeName(1000), "Unknown");
}

}  // namespace
}  // namespace marblewick
