#include "app/record_fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>

#include "app/field_visitor.h"
#include "app/tag_fields.h"
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/tag_factory.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::ToHex;

// Every row of the table that names a class makes a tag of its own code,
// under the format's name; a sprite takes exactly the rows marked so, and
// only the rows marked so always take the long header.
TEST(TagTable, EveryClassRowMakesItsOwnTag) {
    const std::vector<uint16_t> codes = ReadTagCodes();
    ASSERT_FALSE(codes.empty());
    for (const uint16_t code : codes) {
        SCOPED_TRACE(code);
        const auto tag = CreateTagByCode(code);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->TagID, code);
        EXPECT_NE(TagCodeName(code), "Unknown");
    }
    EXPECT_FALSE(CreateTagByCode(tagEnd));
    // Every other tag the format defines has its class: none is left raw.
    for (uint16_t code = 1; code < 100; ++code) {
        if (TagCodeName(code) != "Unknown") {
            EXPECT_TRUE(CreateTagByCode(code)) << TagCodeName(code);
        }
    }
    EXPECT_EQ(TagCodeName(tagDefineSceneAndFrameLabelData), "DefineSceneAndFrameLabelData");
    EXPECT_EQ(TagCodeName(3), "Unknown");
    const std::set<uint16_t> control = {tagShowFrame,  tagPlaceObject,   tagRemoveObject, tagDoAction,
                                        tagStartSound, tagSoundStreamHead, tagSoundStreamBlock,
                                        tagPlaceObject2, tagRemoveObject2, tagFrameLabel, tagSoundStreamHead2,
                                        tagPlaceObject3, tagStartSound2};
    const std::set<uint16_t> alwaysLong = {tagDefineBitsLossless, tagDefineBitsLossless2, tagDefineVideoStream};
    for (uint16_t code = 0; code < 100; ++code) {
        EXPECT_EQ(IsSpriteControlTag(code), control.count(code) == 1) << code;
        EXPECT_EQ(AlwaysTakesLongHeader(code), alwaysLong.count(code) == 1) << code;
    }
}

// Every seed record of the tag fuzzer (the code, the version, the body)
// that reads and writes cleanly: the tag read, its version, and the bytes
// it writes. Returns how many there were.
size_t ForEachCleanTagSeed(const std::function<void(TSWFObject& tag, uint8_t code, uint8_t version,
                                                    const std::vector<uint8_t>& written)>& check) {
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MARBLEWICK_TAG_SEEDS)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> seed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (seed.size() < 2) continue;
        const uint8_t code = seed[0];
        const uint8_t version = static_cast<uint8_t>(1 + seed[1] % 10);
        auto tag = CreateTagForReading(code);
        if (!tag) continue;
        std::vector<uint8_t> written;
        try {
            ReadTagBody(*tag, std::span<const uint8_t>(seed).subspan(2), version);
            written = WrittenBody(*tag, version);
        } catch (const Error&) {
            continue;
        }
        check(*tag, code, version, written);
        ++seen;
    }
    return seen;
}

// Describing a tag read from a file changes nothing the tag writes: every
// clean seed writes the same bytes after dump's description and a silent
// walk as before.
TEST(TagFields, DescribingNeverChangesWhatATagWrites) {
    const size_t seen = ForEachCleanTagSeed([](TSWFObject& tag, uint8_t, uint8_t version, const std::vector<uint8_t>& before) {
        Json shown = Json::object();
        DescribeTagFields(tag, shown, DescribeOptions{version, true});
        FieldWalker walker(version);
        tag.Fields(walker);
        EXPECT_EQ(ToHex(WrittenBody(tag, version)), ToHex(before));
    });
    EXPECT_GT(seen, 20u);
}

// What dump shows of a tag builds it back: every clean seed, described in
// full and built into a fresh tag from that description alone, writes the
// same bytes.
TEST(TagFields, EverySeedBuildsBackFromItsDescription) {
    const size_t seen = ForEachCleanTagSeed([](TSWFObject& tag, uint8_t code, uint8_t version,
                                               const std::vector<uint8_t>& before) {
        Json shown = Json::object();
        DescribeTagFields(tag, shown, DescribeOptions{version, true});
        auto built = CreateTagForReading(code);
        JsonBuilder builder(shown, "", version);
        built->Fields(builder);
        EXPECT_EQ(ToHex(WrittenBody(*built, version)), ToHex(before)) << shown.dump().substr(0, 400);
    });
    EXPECT_GT(seen, 20u);
}

}  // namespace
}  // namespace marblewick
