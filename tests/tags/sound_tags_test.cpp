/*
 * Checks the sound and video frame tags: their exact records, the fields read from them, truncated
 * bodies and the ways of supplying data. Small builder functions make filled tags, and a
 * parameterised test writes each one, reads it back and writes it again. Fields that exist only
 * for MP3 run through the cases, because they change the length of the fixed part. The later tests
 * cover the choice between short and long headers and the OnDataWrite handler, which takes the
 * place of a data block.
 */
#include <marblewick/swf/tags/sound_tags.h>

#include <gtest/gtest.h>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/tags/tag_factory.h>
#include <marblewick/swf/tags/video_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;
using test::Written;

// At namespace scope the bytes outlive the tags that the builders return, so the pointer given to
// SetData stays valid for as long as a tag may use it.
const std::vector<uint8_t> kTwoBytes = {0xAA, 0xBB};

// The format byte becomes 2F: format 2 in the upper four bits, rate 3 in the next two, then one
// bit each for size and type.
std::unique_ptr<TSWFObject> Mp3Sound() {
    auto tag = std::make_unique<TSWFDefineSound>();
    tag->SoundId = 1;
    tag->SoundFormat = soundMP3;
    tag->SoundRate = rate44k;
    tag->SoundSize = true;
    tag->SoundType = true;
    tag->SoundSampleCount = 0x1234;
    tag->SeekSamples = 0x10;
    tag->SetData(kTwoBytes.data(), 2);
    return tag;
}

// The format byte is 34: format 3, rate 1, and the size and type bits left clear. SeekSamples is
// not set, as this format writes none.
std::unique_ptr<TSWFObject> PcmSound() {
    auto tag = std::make_unique<TSWFDefineSound>();
    tag->SoundId = 2;
    tag->SoundFormat = soundUncompressedLE;
    tag->SoundRate = rate11k;
    tag->SoundSampleCount = 2;
    tag->SetData(kTwoBytes.data(), 2);
    return tag;
}

// Both head tags share these fields, so one builder serves them through the base type. The
// playback byte is 0F: four reserved zero bits, rate 3, and the size and type bits. The sample
// count 3675 = 0x0E5B is written 5B 0E. The latency reaches the record for MP3 alone.
std::unique_ptr<TSWFObject> Head(bool second, uint8_t compression, int32_t latency = 0) {
    std::unique_ptr<TSWFSoundStreamHead> head =
        second ? std::make_unique<TSWFSoundStreamHead2>() : std::make_unique<TSWFSoundStreamHead>();
    head->PlaybackSoundRate = rate44k;
    head->PlaybackSoundSize = true;
    head->PlaybackSoundType = true;
    head->StreamSoundCompression = compression;
    head->StreamSoundRate = rate44k;
    head->StreamSoundSize = true;
    head->StreamSoundType = true;
    head->StreamSoundSampleCount = 3675;
    head->LatencySeek = latency;
    return head;
}

std::unique_ptr<TSWFObject> Start() {
    auto start = std::make_unique<TSWFStartSound>(1);
    return start;
}

std::unique_ptr<TSWFObject> StartWithEverything() {
    auto start = std::make_unique<TSWFStartSound>(7);
    TSWFSoundInfo& info = start->SoundInfo;
    // The five options together give the flag byte 1F. Each Has flag is set next to its value,
    // since the flags announce which values follow.
    info.SyncNoMultiple = true;
    info.HasInPoint = true;
    info.InPoint = 0x100;
    info.HasOutPoint = true;
    info.OutPoint = 0x200;
    info.HasLoops = true;
    info.LoopCount = 3;
    info.HasEnvelope = true;
    // A point is a position of four bytes and two levels of two bytes. With two points the body is
    // 2 + 1 + 4 + 4 + 2 + 1 + 2 * 8 = 30 bytes, hence the header 15 * 64 + 30 = 0x03DE.
    info.Envelope = {{0, 0x8000, 0}, {44100, 0, 0x8000}};
    return start;
}

// The body is the two 16-bit fields and then the data as it stands, with no length field; the tag
// header alone tells where the data ends.
std::unique_ptr<TSWFObject> Video() {
    auto frame = std::make_unique<TSWFVideoFrame>();
    frame->StreamID = 3;
    frame->FrameNum = 5;
    frame->SetData(kTwoBytes.data(), 2);
    return frame;
}

// A case holds a function and not a tag, because tags are handled through unique_ptr, which can't
// be copied along with the test parameters.
struct SoundTagCase {
    const char* name;
    std::function<std::unique_ptr<TSWFObject>()> make;
    const char* record;
    uint8_t version;
};

void PrintTo(const SoundTagCase& c, std::ostream* os) { *os << c.name; }

class SoundTagTest : public ::testing::TestWithParam<SoundTagCase> {};

// Each tag writes the expected record, reads back through the tag factory
// consuming its whole body, and writes the same bytes again.
TEST_P(SoundTagTest, WritesReadsAndWritesAgain) {
    const auto& c = GetParam();
    auto tag = c.make();
    test::CheckRecordRoundTrip(*tag, c.record, c.version);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SoundTagTest,
    ::testing::Values(
        // MP3: a 9-byte fixed part with SeekSamples; 14 * 64 + 11 = 0x038B.
        SoundTagCase{"DefineSoundMp3", Mp3Sound, "8B 03  01 00  2F  34 12 00 00  10 00  AA BB", 4},
        // Other formats: a 7-byte fixed part.
        SoundTagCase{"DefineSoundPcm", PcmSound, "89 03  02 00  34  02 00 00 00  AA BB", 4},
        SoundTagCase{"SoundStreamHeadMp3", [] { return Head(false, soundMP3, 0x1234); },
                     "86 04  0F  2F  5B 0E  34 12", 4},
        SoundTagCase{"SoundStreamHeadPcm", [] { return Head(false, soundUncompressedLE); }, "84 04  0F  3F  5B 0E", 1},
        SoundTagCase{"SoundStreamHead2Pcm", [] { return Head(true, soundUncompressedLE); }, "44 0B  0F  3F  5B 0E", 3},
        SoundTagCase{"SoundStreamHead2Mp3", [] { return Head(true, soundMP3); }, "46 0B  0F  2F  5B 0E  00 00", 4},
        SoundTagCase{"SoundStreamHead2Nellymoser", [] { return Head(true, soundNellymoser); }, "44 0B  0F  6F  5B 0E", 6},
        // LatencySeek -1 is the two bytes FF FF.
        SoundTagCase{"LatencySeekMinusOne", [] { return Head(true, soundMP3, -1); }, "46 0B  0F  2F  5B 0E  FF FF", 4},
        SoundTagCase{"StartSound", Start, "C3 03  01 00  00", 1},
        SoundTagCase{"StartSoundWithEveryOption", StartWithEverything,
                     "DE 03  07 00  1F  00 01 00 00  00 02 00 00  03 00  02"
                     "  00 00 00 00  00 80  00 00   44 AC 00 00  00 00  00 80",
                     1},
        SoundTagCase{"VideoFrame", Video, "46 0F  03 00  05 00  AA BB", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundTags, DefineSoundReadsItsFieldsAndKeepsTheRestAsData) {
    const auto body = Hex("01 00  2F  34 12 00 00  10 00  AA BB");
    TSWFDefineSound sound;
    ReadTagBody(sound, body);
    EXPECT_EQ(sound.SoundId, 1);
    EXPECT_EQ(sound.SoundFormat, soundMP3);
    EXPECT_EQ(sound.SoundRate, rate44k);
    EXPECT_TRUE(sound.SoundSize);
    EXPECT_TRUE(sound.SoundType);
    EXPECT_EQ(sound.SoundSampleCount, 0x1234);
    EXPECT_EQ(sound.SeekSamples, 0x10);
    // For MP3 the fixed part is 2 + 1 + 4 + 2 = 9 bytes, so two of the eleven remain as data.
    EXPECT_EQ(ToHex({sound.DataBytes().begin(), sound.DataBytes().end()}), "AA BB");
    EXPECT_TRUE(sound.OwnsData);
}

// The format states LatencySeek as SI16: -1 reads back as -1.
TEST(SoundTags, LatencySeekReadsBackSigned) {
    TSWFSoundStreamHead2 head;
    ReadTagBody(head, Hex("0F  2F  5B 0E  FF FF"));
    EXPECT_EQ(head.LatencySeek, -1);
}

// An MP3 head of only four bytes has no LatencySeek: the field stays.
TEST(SoundTags, ShortMp3HeadLeavesLatencySeek) {
    TSWFSoundStreamHead head;
    // The value 77 is a marker: it must survive, which tells a field that was left alone from one
    // that was reset to 0.
    head.LatencySeek = 77;
    EXPECT_EQ(ReadTagBody(head, Hex("0F  2F  5B 0E")), 4u);
    EXPECT_EQ(head.LatencySeek, 77);
    EXPECT_EQ(head.StreamSoundCompression, soundMP3);
}

// The reserved high bits of the playback byte are not part of the rate.
TEST(SoundTags, ReservedBitsAreNotTheRate) {
    TSWFSoundStreamHead head;
    // F6 is 1111 01 1 0: the reserved bits, rate 1, size set, type clear. Shifting without a mask
    // would give 61 for the rate.
    ReadTagBody(head, Hex("F6  34  10 00"));
    EXPECT_EQ(head.PlaybackSoundRate, rate11k);
    EXPECT_TRUE(head.PlaybackSoundSize);
    EXPECT_FALSE(head.PlaybackSoundType);
}

TEST(SoundTags, BlockReadsMp3FieldsOnlyWhenToldItIsMp3) {
    const auto body = Hex("80 0D  DB 00  FF FB");
    TSWFSoundStreamBlock mp3;
    // The block body doesn't state its format, so IsMP3 has to be set before reading. Then 80 0D =
    // 3456 and DB 00 = 219 are taken off and two data bytes are left; without the flag all six
    // bytes are data.
    mp3.IsMP3 = true;
    ReadTagBody(mp3, body);
    EXPECT_EQ(mp3.SampleCount, 3456);
    EXPECT_EQ(mp3.SeekSamples, 219);
    EXPECT_EQ(mp3.DataSize, 2);

    TSWFSoundStreamBlock pcm;
    ReadTagBody(pcm, body);
    EXPECT_EQ(pcm.DataSize, 6);
}

// A tag code for the factory and a body that ends too early for that tag.
struct MalformedCase {
    const char* name;
    uint16_t code;
    const char* body;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedSoundTagTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSoundTagTest, ThrowsFormatError) {
    const auto& c = GetParam();
    auto tag = CreateTagByCode(c.code);
    // The tag is dereferenced below, so a code the factory doesn't make must stop the test here.
    ASSERT_TRUE(tag);
    EXPECT_THROW(ReadTagBody(*tag, Hex(c.body)), FormatError);
}

// The bodies end inside or just before a field. In InPointCutShort flag 01 promises a four-byte in
// point and two bytes follow. In EnvelopeLargerThanBody 255 points would need 255 * 8 = 2040
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Truncated, MalformedSoundTagTest,
    ::testing::Values(MalformedCase{"DefineSoundWithoutSampleCount", tagDefineSound, "01 00 2F 34 12"},
                      MalformedCase{"Mp3DefineSoundWithoutSeek", tagDefineSound, "01 00 2F 34 12 00 00 10"},
                      MalformedCase{"HeadCutShort", tagSoundStreamHead2, "0F 2F 5B"},
                      MalformedCase{"StartSoundWithoutInfo", tagStartSound, "01 00"},
                      MalformedCase{"InPointCutShort", tagStartSound, "01 00 01 00 01"},
                      // 255 envelope points claimed, room for one.
                      MalformedCase{"EnvelopeLargerThanBody", tagStartSound, "01 00 08 FF 00 00 00 00 00 80 00 00"},
                      MalformedCase{"VideoFrameWithoutFrameNum", tagVideoFrame, "03 00 05"}),
    [](const auto& info) { return std::string(info.param.name); });

// A body of 62 bytes takes the short header, one of 63 the long one.
TEST(SoundTags, HeaderSwitchesToTheLongFormAt63Bytes) {
    // With the nine fixed bytes these make bodies of 62 and 63 bytes, one on each side of the
    // switch.
    for (const int data : {53, 54}) {
        TSWFDefineSound sound;  // 9 bytes before the data for MP3
        sound.SoundFormat = soundMP3;
        std::vector<uint8_t> bytes(static_cast<size_t>(data), 0x11);
        sound.SetData(bytes.data(), data);
        const auto written = Written([&](TBitsEngine& e) { sound.WriteTag(e); });
        const int body = data + 9;
        if (body < 63) {
            // 14 * 64 + 62 = 0x03BE; the cast keeps the low byte BE, and 03 is the high byte.
            EXPECT_EQ(ToHex({written.begin(), written.begin() + 2}), ToHex({uint8_t(14 * 64 + body), 0x03}));
            EXPECT_EQ(written.size(), 2u + body);
        } else {
            // A length field of 63, all six bits set, marks the long form, so 63 can't be stated
            // as a short length. The real length follows in four bytes: 3F 00 00 00.
            EXPECT_EQ(ToHex({written.begin(), written.begin() + 6}), "BF 03 3F 00 00 00");
            EXPECT_EQ(written.size(), 6u + body);
        }
    }
}

// A handler writes the data, even when a block is also set; Assign copies
// the handler and not the block.
TEST(SoundTags, DataHandlerWinsAndIsWhatAssignCopies) {
    TSWFVideoFrame frame;
    frame.SetData(kTwoBytes.data(), 2);
    frame.OnDataWrite = [](TSWFDataObject&, TBitsEngine& e) { e.WriteByte(0x77); };
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { frame.WriteTag(e); })), "45 0F 00 00 00 00 77");

    TSWFVideoFrame copy;
    copy.Assign(frame);
    // No block comes across in the copy, so the byte 77 below can come only from the copied
    // handler.
    EXPECT_EQ(copy.DataSize, 0);
    EXPECT_EQ(ToHex(Written([&](TBitsEngine& e) { copy.WriteTag(e); })), "45 0F 00 00 00 00 77");
}

// With the handler's length known, the header is written first and the data
// goes straight to the output; a handler that breaks its word is an error.
TEST(SoundTags, AnnouncedDataLengthIsKept) {
    TSWFDefineSound sound;
    sound.SoundFormat = soundUncompressedLE;
    int calls = 0;
    sound.OnDataWrite = [&](TSWFDataObject&, TBitsEngine& e) {
        ++calls;
        for (int i = 0; i < 100; ++i) e.WriteByte(static_cast<uint8_t>(i));
    };
    // The header needs the body length before the data exists. Announcing it lets the handler run
    // once: 7 fixed bytes + 100 = 107 = 0x6B, in the long form.
    sound.DataWriteLength = 100;
    const auto written = Written([&](TBitsEngine& e) { sound.WriteTag(e); });
    EXPECT_EQ(calls, 1);  // not once to measure and once to write
    EXPECT_EQ(ToHex({written.begin(), written.begin() + 6}), "BF 03 6B 00 00 00");
    EXPECT_EQ(written.size(), 6u + 107u);

    // The handler still writes 100 bytes, one more than announced. The header would then state a
    // wrong length and a reader would lose its place in the file, so the write has to fail.
    sound.DataWriteLength = 99;
    EXPECT_THROW(Written([&](TBitsEngine& e) { sound.WriteTag(e); }), StreamError);
}

TEST(SoundTags, EnvelopeOfMoreThan255PointsIsRefused) {
    TSWFStartSound start(1);
    // The number of points is stored in one byte, so 255 is the limit. HasEnvelope is not set
    // here, and the write is refused all the same.
    start.SoundInfo.Envelope.resize(256);
    EXPECT_THROW(Written([&](TBitsEngine& e) { start.WriteTag(e); }), ValueError);
}

}  // namespace
}  // namespace marblewick
