// The display-list and movie-level tags: RemoveObject, RemoveObject2,
// PlaceObject, FileAttributes, Metadata, ExportAssets, ImportAssets and
// DoInitAction.
#include <gtest/gtest.h>

#include <functional>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/actions/simple_actions.h>
#include <marblewick/swf/tags/asset_tags.h>
#include <marblewick/swf/tags/do_action.h>
#include <marblewick/swf/tags/file_attributes.h>
#include <marblewick/swf/tags/place_object.h>
#include <marblewick/swf/tags/remove_object.h>
#include <marblewick/swf/tags/tag_factory.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;

// One row of the round-trip table. The tag comes from a factory because gtest copies its
// parameters and a unique_ptr cannot be copied. The record is the hex of the whole record, header
// included, and version is the player version expected for that content.
struct DisplayTagCase {
    const char* name;
    std::function<std::unique_ptr<TSWFObject>()> make;
    const char* record;
    uint8_t version;
};

// gtest finds this overload by argument-dependent lookup, so a failure shows the case name instead
// of a dump of the struct's bytes.
void PrintTo(const DisplayTagCase& c, std::ostream* os) { *os << c.name; }

class DisplayTagTest : public ::testing::TestWithParam<DisplayTagCase> {};

// Each record is written as worked out from its layout, read back to the
// same record, and the reader consumes the whole body.
TEST_P(DisplayTagTest, WritesReadsAndWritesAgain) {
    const auto& c = GetParam();
    auto tag = c.make();
    test::CheckRecordRoundTrip(*tag, c.record, c.version);
}

// The matrix and green term stay at their defaults. Without a transform the body ends at the
// one-byte matrix, giving 5 bytes; the transform adds three more, so the length becomes 8.
std::unique_ptr<TSWFObject> PlaceOld(bool withTransform) {
    auto tag = std::make_unique<TSWFPlaceObject>();
    tag->CharacterID = 1;
    tag->Depth = 1;
    // 16 is one past the largest signed 5-bit value, so every term takes 6 bits; -1 checks that
    // the sign is extended across that width.
    if (withTransform) {
        tag->HasColorTransform = true;
        tag->ColorTransform.HasAdd = true;
        tag->ColorTransform.RedAdd = 16;
        tag->ColorTransform.BlueAdd = -1;
    }
    return tag;
}

// Network use is bit 0x01 and metadata bit 0x10, which together make the first body byte 0x11; the
// other three bytes stay zero.
std::unique_ptr<TSWFObject> Attributes() {
    auto tag = std::make_unique<TSWFFileAttributes>();
    tag->UseNetwork = true;
    tag->HasMetadata = true;
    return tag;
}

// The body is a 16-bit count, then for each asset a 16-bit ID and a zero-ended name: 2 + 2 + 5 = 9
// bytes.
std::unique_ptr<TSWFObject> Export() {
    auto tag = std::make_unique<TSWFExportAssets>();
    tag->Assets.push_back({1, "clip"});
    return tag;
}

// Unlike the export list, the URL comes first, and the count follows its zero byte.
std::unique_ptr<TSWFObject> Import() {
    auto tag = std::make_unique<TSWFImportAssets>();
    tag->URL = "a.swf";
    tag->Assets.push_back({3, "b"});
    return tag;
}

// The list holds only the stop action. The closing 00 in the record is added by the writer, after
// the sprite ID 2 and the action byte 07.
std::unique_ptr<TSWFObject> InitActions() {
    auto tag = std::make_unique<TSWFDoInitAction>(2);
    tag->Actions().push_back(std::make_unique<TSWFActionStop>());
    return tag;
}

// Form 0 sets filters, blend mode and caching, form 1 a class name, and any other form an image.
// Depth and character are common to all, so each record differs only by what its form adds.
std::unique_ptr<TSWFObject> Place3(int form) {
    auto tag = std::make_unique<TSWFPlaceObject3>();
    tag->Depth = 1;
    tag->SetCharacterID(1);
    if (form == 0) {
        TSWFFilter blur;
        blur.FilterID = filterBlur;
        // Blur sizes are 16.16 fixed point: 5 << 16 is 0x00050000, stored low byte first as 00 00
        // 05 00.
        blur.BlurX = blur.BlurY = 5 << 16;
        tag->PlaceFlagHasFilterList = true;
        tag->SurfaceFilterList = {blur};
        tag->PlaceFlagHasBlendMode = true;
        tag->BlendMode = blendMultiply;
        tag->PlaceFlagHasCacheAsBitmap = true;
        tag->BitmapCache = 1;
    } else if (form == 1) {
        tag->PlaceFlagHasClassName = true;
        tag->ClassName = "A";
    } else {
        // ClassName is left empty on purpose: the image flag alone makes the writer store a name,
        // seen as a single 00 between depth and character.
        tag->PlaceFlagHasImage = true;
    }
    return tag;
}

// A record starts with a little-endian 16-bit header, the tag code times 64 plus the body length.
// For RemoveObject2, 28 * 64 + 2 = 0x0702, stored as 02 07. Case names become test names, so they
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Examples, DisplayTagTest,
    ::testing::Values(
        DisplayTagCase{"RemoveObject2", [] { return std::make_unique<TSWFRemoveObject2>(1); }, "02 07 01 00", 3},
        DisplayTagCase{"RemoveObject", [] { return std::make_unique<TSWFRemoveObject>(2, 1); }, "44 01 02 00 01 00", 1},
        DisplayTagCase{"PlaceObject", [] { return PlaceOld(false); }, "05 01 01 00 01 00 00", 1},
        // Add terms 16, 0, -1 in 6 bits: 1 0 0110 010000 000000 111111.
        DisplayTagCase{"PlaceObjectWithTransform", [] { return PlaceOld(true); }, "08 01 01 00 01 00 00 99 00 3F", 1},
        DisplayTagCase{"FileAttributes", Attributes, "44 11 11 00 00 00", 8},
        // Flags 0x02 (a character) and 0x07 (caching, blend mode, filters);
        // depth, character, one blur of 5.0 by 5.0 with one pass, multiply, cached.
        DisplayTagCase{"PlaceObject3Effects", [] { return Place3(0); },
                       "93 11 02 07 01 00 01 00 01 01 00 00 05 00 00 00 05 00 08 03 01", 8},
        // The class name comes before the character.
        DisplayTagCase{"PlaceObject3ClassName", [] { return Place3(1); }, "88 11 02 08 01 00 41 00 01 00", 8},
        // An image by character stores a class name without the class flag.
        DisplayTagCase{"PlaceObject3Image", [] { return Place3(2); }, "87 11 02 10 01 00 00 01 00", 8},
        DisplayTagCase{"Metadata", [] { return std::make_unique<TSWFMetadata>("<x/>"); }, "45 13 3C 78 2F 3E 00", 1},
        DisplayTagCase{"ExportAssets", Export, "09 0E 01 00 01 00 63 6C 69 70 00", 5},
        DisplayTagCase{"ImportAssets", Import, "4C 0E 61 2E 73 77 66 00 01 00 03 00 62 00", 5},
        DisplayTagCase{"DoInitAction", InitActions, "C4 0E 02 00 07 00", 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag bits sit in the first byte as stored; every other bit is kept,
// so a file that sets them writes back as it was.
TEST(FileAttributes, FlagsAndReservedBits) {
    // 0x79 is 0x40 + 0x20 + 0x10 + 0x08 + 0x01, one bit for each flag checked below. The remaining
    // bytes, read low byte first, leave 0x80000200 as the reserved bits.
    TSWFFileAttributes tag;
    const auto body = Hex("79 02 00 80");
    ReadTagBody(tag, body);
    EXPECT_TRUE(tag.UseDirectBlit);
    EXPECT_TRUE(tag.UseGPU);
    EXPECT_TRUE(tag.HasMetadata);
    EXPECT_TRUE(tag.ActionScript3);
    EXPECT_TRUE(tag.UseNetwork);
    EXPECT_EQ(tag.ReservedBits, 0x80000200u);
    EXPECT_EQ(tag.RequiredVersion(), 10);
    EXPECT_EQ(test::ToHex(test::Written([&](TBitsEngine& e) { tag.WriteBody(e); })), test::ToHex(body));
    // The flags field takes four bytes, so a body of two must throw rather than be filled up with
    // zeros.
    const auto shortBody = Hex("01 00");
    EXPECT_THROW(ReadTagBody(tag, shortBody), FormatError);
}

// The name "B" sits between depth and character and is read although only the image flag, 0x10, is
// set. The blend mode is then checked on writing, where 15 is refused with a ValueError.
TEST(PlaceObject3, ReadsTheImageClassNameAndRefusesUnknownBlendModes) {
    auto tag = CreateTagForReading(tagPlaceObject3);
    const auto body = Hex("02 10 01 00 42 00 01 00");
    EXPECT_EQ(ReadTagBody(*tag, body), body.size());
    auto& place = dynamic_cast<TSWFPlaceObject3&>(*tag);
    EXPECT_EQ(place.ClassName, "B");
    EXPECT_EQ(place.CharacterID, 1);
    place.PlaceFlagHasBlendMode = true;
    place.BlendMode = 15;
    EXPECT_THROW(test::Written([&](TBitsEngine& e) { place.WriteTag(e); }), ValueError);
    // The filter list announces one blur, but only two bytes follow its ID where the two sizes and
    // the passes need nine.
    const auto cut = Hex("02 01 01 00 01 00 01 01 00 00");
    EXPECT_THROW(ReadTagBody(*tag, cut), FormatError);
}

// The count claims 65535 assets while the body holds one, so reading must stop with an error at
// the second. The import body ends inside its URL, before any zero byte.
TEST(AssetTags, CountsPastTheBodyAreShortReads) {
    TSWFExportAssets tag;
    const auto claimsMany = Hex("FF FF 01 00 61 00");
    EXPECT_THROW(ReadTagBody(tag, claimsMany), FormatError);
    TSWFImportAssets import;
    const auto unended = Hex("61 2E 73");
    EXPECT_THROW(ReadTagBody(import, unended), FormatError);
}

// Two entries show that a tag made for reading splits its actions instead of keeping them as one
// block. The last body has one byte, too short even for the 16-bit sprite ID.
TEST(DoInitAction, ReadsItsListAfterTheSpriteID) {
    auto tag = CreateTagForReading(tagDoInitAction);
    const auto body = Hex("05 00 06 07 00");
    EXPECT_EQ(ReadTagBody(*tag, body), body.size());
    const auto& init = dynamic_cast<TSWFDoInitAction&>(*tag);
    EXPECT_EQ(init.SpriteID, 5);
    ASSERT_EQ(init.Actions().size(), 2u);
    EXPECT_EQ(init.Subject(), "DoInitAction (sprite 5)");
    const auto noList = Hex("05");
    EXPECT_THROW(ReadTagBody(*tag, noList), FormatError);
}

}  // namespace
}  // namespace marblewick
