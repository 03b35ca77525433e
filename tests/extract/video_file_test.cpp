// Video packets back into FLV: frame types read from each codec's picture
// header, the header and cropping bytes FLV puts in front, and video and MP3
// audio tags interleaved by time.
#include <marblewick/swf/extract/video_file.h>

#include <gtest/gtest.h>

#include <string>

#include <marblewick/swf/movie/flv_source.h>

namespace marblewick {
namespace {

// Bytes from a string of 0s and 1s, padded with zeros to a byte.
std::vector<uint8_t> Bits(std::string bits) {
    bits.append((8 - bits.size() % 8) % 8, '0');
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bits.size(); i += 8) out.push_back(static_cast<uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
    return out;
}

// A Sorenson H.263 picture header: start code, version 0, temporal
// reference 5, the size code (with its own width and height fields when 0 or
// 1), then the picture type.
std::vector<uint8_t> H263(const std::string& sizeCode, const std::string& sizeFields, const std::string& type) {
    return Bits("00000000000000001" "00000" "00000101" + sizeCode + sizeFields + type + "0000000");
}

struct FrameTypeCase {
    const char* name;
    uint8_t codec;
    std::vector<uint8_t> packet;
    uint8_t type;
};

TEST(VideoPacketFrameType, ReadsEachCodecsPictureHeader) {
    const FrameTypeCase cases[] = {
        {"H.263 intra, fixed size", codecSorensonH263, H263("010", "", "00"), 1},
        {"H.263 inter", codecSorensonH263, H263("010", "", "01"), 2},
        {"H.263 disposable", codecSorensonH263, H263("010", "", "10"), 3},
        {"H.263 intra after 8-bit sizes", codecSorensonH263, H263("000", "0101000000111100", "00"), 1},
        {"H.263 inter after 16-bit sizes", codecSorensonH263, H263("001", std::string(32, '1'), "01"), 2},
        {"H.263 without a start code", codecSorensonH263, {0xFF, 0xFF, 0xFF, 0xFF}, 2},
        {"H.263 cut inside the header", codecSorensonH263, {0x00, 0x00, 0x80}, 2},
        {"VP6 key frame", codecVP6, {0x46, 0x00}, 1},
        {"VP6 inter frame", codecVP6, {0xC6, 0x00}, 2},
        {"VP6 with alpha: after the alpha offset", codecVP6Alpha, {0x00, 0x00, 0x08, 0x46}, 1},
        {"VP6 with alpha, inter", codecVP6Alpha, {0x00, 0x00, 0x08, 0xC6}, 2},
        {"screen video with its header byte", codecScreenVideo, {0x13, 0x10, 0x20}, 1},
        {"screen video 2 with its header byte", codecScreenVideo2, {0x26, 0x10, 0x20}, 2},
        // 32x16 blocks over 40x16 pixels: two blocks, each with data.
        {"screen video, every block", codecScreenVideo, {0x10, 0x28, 0x00, 0x10, 0x00, 0x01, 0xAA, 0x00, 0x01, 0xBB}, 1},
        {"screen video, a block unchanged", codecScreenVideo, {0x10, 0x28, 0x00, 0x10, 0x00, 0x01, 0xAA, 0x00, 0x00}, 2},
        {"screen video cut short", codecScreenVideo, {0x10, 0x28, 0x00, 0x10, 0x00, 0x09}, 2},
        {"empty packet", codecVP6, {}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(VideoPacketFrameType(c.codec, c.packet), c.type) << c.name;
}

struct FlvTagSeen {
    uint8_t type;
    uint32_t time;
    std::vector<uint8_t> data;
};

std::vector<FlvTagSeen> Tags(const std::vector<uint8_t>& flv) {
    std::vector<FlvTagSeen> tags;
    size_t at = 13;
    while (at + 11 <= flv.size()) {
        const uint32_t size = flv[at + 1] << 16 | flv[at + 2] << 8 | flv[at + 3];
        const uint32_t time = (flv[at + 4] << 16 | flv[at + 5] << 8 | flv[at + 6]) | uint32_t{flv[at + 7]} << 24;
        EXPECT_LE(at + 11 + size + 4, flv.size());
        tags.push_back({flv[at], time, {flv.begin() + at + 11, flv.begin() + at + 11 + size}});
        const size_t back = flv[at + 11 + size] << 24 | flv[at + 12 + size] << 16 | flv[at + 13 + size] << 8 |
                            flv[at + 14 + size];
        EXPECT_EQ(back, 11 + size) << "the size of the tag before";
        at += 11 + size + 4;
    }
    EXPECT_EQ(at, flv.size());
    return tags;
}

TEST(FlvFile, Vp6GetsItsCroppingAndInterleavesWithMp3) {
    // A key frame of 3 x 2 macroblocks for a 40 x 30 picture: 8 pixels
    // cropped on the right, 2 below. Then an inter frame.
    const std::vector<TimedVideoPacket> video = {{0, {0x46, 0x00, 0x02, 0x03, 0x02, 0x03}}, {33, {0xC6, 0x01}}};
    // Two MPEG-1 layer III frames at 44.1 kHz and 128 kbit/s, 417 bytes each.
    std::vector<uint8_t> mp3;
    for (int i = 0; i < 2; ++i) {
        const uint8_t header[] = {0xFF, 0xFB, 0x90, 0x00};
        mp3.insert(mp3.end(), header, header + 4);
        mp3.resize(mp3.size() + 413, static_cast<uint8_t>(i));
    }
    const std::vector<uint8_t> flv = FlvFile(codecVP6, 40, 30, video, {mp3, true});
    EXPECT_EQ(std::vector<uint8_t>(flv.begin(), flv.begin() + 13),
              (std::vector<uint8_t>{'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0}));
    const auto tags = Tags(flv);
    ASSERT_EQ(tags.size(), 4u);
    // Video first at time 0, then audio at 0 and at 26 ms (1152 samples),
    // then the second picture at 33 ms.
    EXPECT_EQ(tags[0].type, 9);
    EXPECT_EQ(tags[0].time, 0u);
    EXPECT_EQ(tags[0].data, (std::vector<uint8_t>{0x14, 0x82, 0x46, 0x00, 0x02, 0x03, 0x02, 0x03}));
    EXPECT_EQ(tags[1].type, 8);
    EXPECT_EQ(tags[1].time, 0u);
    EXPECT_EQ(tags[1].data.size(), 418u);
    EXPECT_EQ(tags[1].data[0], 0x2F) << "MP3, 44 kHz, 16-bit, stereo";
    EXPECT_EQ(tags[2].type, 8);
    EXPECT_EQ(tags[2].time, 26u);
    EXPECT_EQ(tags[2].data[5], 1);
    EXPECT_EQ(tags[3].type, 9);
    EXPECT_EQ(tags[3].time, 33u);
    EXPECT_EQ(tags[3].data, (std::vector<uint8_t>{0x24, 0x82, 0xC6, 0x01}));
}

TEST(FlvFile, ScreenVideoKeepsItsHeaderByteAndSilentFilesSayNoAudio) {
    const std::vector<TimedVideoPacket> video = {{0, {0x13, 0x10, 0x28}},
                                                 {100, {0x10, 0x28, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00}},
                                                 {0x1000000, {0x23}}};
    const std::vector<uint8_t> flv = FlvFile(codecScreenVideo, 40, 16, video);
    EXPECT_EQ(flv[4], 1) << "video only";
    const auto tags = Tags(flv);
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].data, (std::vector<uint8_t>{0x13, 0x10, 0x28}));
    EXPECT_EQ(tags[1].data[0], 0x23) << "a header byte put in front";
    EXPECT_EQ(tags[1].data.size(), 9u);
    EXPECT_EQ(tags[2].time, 0x1000000u) << "the extended timestamp byte";
}

}  // namespace
}  // namespace marblewick
