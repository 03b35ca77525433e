/*
 * Checks the ID3, MPEG and WAVE readers against files made up byte by byte. Helpers at the top
 * build tags, frames and chunks in memory, and the AudioFiles fixture writes them to a folder of
 * its own and hands back the path the readers take. The MPEGFrames tests skip the disk and pass
 * headers and windows straight to the static functions of TMPEGaudio. Many expected numbers follow
 * from the layout the helpers produce, so a change to a helper's sizes or padding moves them too.
 * The last test runs damaged files through the WAVE and MPEG readers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/audio/id3_tags.h>
#include <marblewick/swf/audio/mpeg_audio.h>
#include <marblewick/swf/audio/wave_reader.h>

namespace marblewick {
namespace {

using Bytes = std::vector<uint8_t>;

// MPEG 1 Layer III, 128 kbit/s, 44.1 kHz, joint stereo: 417-byte frames.
const Bytes kHeader = {0xFF, 0xFB, 0x90, 0x64};
// 144 * 128000 / 44100 is 417.96, and the fraction is dropped. It must stay in step with kHeader,
// or the frames that Frames builds would not start where the reader expects the next header.
constexpr size_t kFrame = 417;

// Overwrites in place and grows the buffer with zeros when the data runs past its end; it never
// shortens it.
void Put(Bytes& bytes, size_t at, const Bytes& what) {
    if (bytes.size() < at + what.size()) bytes.resize(at + what.size());
    std::copy(what.begin(), what.end(), bytes.begin() + static_cast<long>(at));
}

void PutText(Bytes& bytes, size_t at, const std::string& text) { Put(bytes, at, Bytes(text.begin(), text.end())); }

void PutBE32(Bytes& bytes, size_t at, uint32_t v) {
    Put(bytes, at, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// Frames back to back from an offset; the data of each frame is 0x55.
Bytes Frames(size_t count, size_t at = 0, const Bytes& header = kHeader, size_t length = kFrame) {
    // The bytes before the first frame are zeros, which cannot pass for a frame header.
    Bytes bytes(at, 0);
    for (size_t i = 0; i < count; ++i) {
        // The filler has no 0xFF in it, so no false sync can turn up inside a frame.
        Bytes frame(length, 0x55);
        std::copy(header.begin(), header.end(), frame.begin());
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// An ID3v2 tag of the given major version holding frames, padded to size.
Bytes ID3v2Tag(uint8_t version, const std::vector<std::pair<std::string, std::string>>& frames, size_t padding = 0) {
    Bytes body;
    for (const auto& [id, text] : frames) {
        Bytes frame(id.begin(), id.end());
        const uint32_t size = static_cast<uint32_t>(text.size());
        // A ten-byte frame header: the four letters of the name, the size of the data with its
        // high byte first, and two zero flag bytes. The size leaves out these ten bytes.
        frame.insert(frame.end(), {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size), 0, 0});
        frame.insert(frame.end(), text.begin(), text.end());
        body.insert(body.end(), frame.begin(), frame.end());
    }
    body.resize(body.size() + padding, 0);
    const size_t size = body.size();
    // The tag size is stored seven bits to a byte and leaves out this ten-byte header. A body of
    // 2038 bytes is written as 0, 0, 15, 118, since 15 * 128 + 118 = 2038, and the whole tag takes
    // 2048 bytes.
    Bytes tag = {'I', 'D', '3', version, 0, 0, uint8_t((size >> 21) & 0x7F), uint8_t((size >> 14) & 0x7F),
                 uint8_t((size >> 7) & 0x7F), uint8_t(size & 0x7F)};
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

// Gives each test a folder named after it and removes it afterwards. A second Write under the same
// name replaces the earlier file.
class AudioFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("marblewick-audio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const auto path = (folder_ / name).string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path folder_;
};

// --- ID3 -----------------------------------------------------------------------

Bytes ID3v1Block(const std::string& comment30, uint8_t genre) {
    // The fixed 128-byte layout, with the album field at 63 left as zeros. The title is padded
    // with zeros and the artist with spaces, so both kinds of padding are tried. The comment must
    // not exceed 30 characters, because the genre is stored right after it at 127.
    Bytes block(128, 0);
    PutText(block, 0, "TAG");
    PutText(block, 3, "A Title");
    PutText(block, 33, "An Artist   ");
    PutText(block, 93, "1999");
    Put(block, 97, Bytes(comment30.begin(), comment30.end()));
    block[127] = genre;
    return block;
}

TEST_F(AudioFiles, ID3v1Versions) {
    TID3v1 tag;
    // One byte too short to hold the block. The return value says whether the file could be read,
    // while Exists says whether a tag was in it: the 200-byte file below gives true and no tag.
    EXPECT_FALSE(tag.ReadFromFile(Write("short.mp3", Bytes(127, 0))));
    EXPECT_FALSE(tag.ReadFromFile((folder_ / "missing.mp3").string()));
    EXPECT_TRUE(tag.ReadFromFile(Write("none.mp3", Bytes(200, 1))));
    EXPECT_FALSE(tag.Exists);

    // In version 1.1 the last two of the comment's 30 bytes are a zero and the track number, which
    // leaves 28 for text.
    std::string v11(28, 'c');
    // The length is given because a string made from the literal alone would end at its leading
    // zero.
    v11 += std::string("\0\x07", 2);
    ASSERT_TRUE(tag.ReadFromFile(Write("v11.mp3", ID3v1Block(v11, 17))));
    EXPECT_TRUE(tag.Exists);
    EXPECT_EQ(tag.VersionID, 2);
    EXPECT_EQ(tag.Track, 7);
    EXPECT_EQ(tag.Comment, std::string(28, 'c'));
    EXPECT_EQ(tag.Artist, "An Artist");
    EXPECT_EQ(tag.Year, "1999");
    EXPECT_EQ(GenreName(tag.GenreID), "Rock");

    // A space in place of the zero before a last byte that is not blank also counts as version
    // 1.1. With 30 letters, as in the next file, the comment is plain 1.0 text.
    ASSERT_TRUE(tag.ReadFromFile(Write("spaces.mp3", ID3v1Block(std::string(29, ' ') + "x", 255))));
    EXPECT_EQ(tag.VersionID, 2);
    ASSERT_TRUE(tag.ReadFromFile(Write("v10.mp3", ID3v1Block(std::string(30, 'z'), 255))));
    EXPECT_EQ(tag.VersionID, 1);
    EXPECT_EQ(tag.Comment, std::string(30, 'z'));
    EXPECT_EQ(GenreName(tag.GenreID), "");
}

TEST_F(AudioFiles, ID3v2TextsTrackAndGenre) {
    // The track is the number before the slash, kept in one byte: 300 becomes 300 - 256 = 44, and
    // text that is not a number gives 0. The genre is what follows the closing bracket, so "(17)"
    // alone gives an empty name.
    const struct {
        std::string track, genre;
        uint8_t expectedTrack;
        std::string expectedGenre;
    } cases[] = {{"3/12", "(17)Rock", 3, "Rock"}, {"300", "(17)", 44, ""}, {"A1", "Jazz", 0, "Jazz"}};
    for (const auto& c : cases) {
        // Text frames start with an encoding byte of zero, hence the explicit lengths. The comment
        // frame has a three-letter language code after that byte, which must not appear in the
        // result.
        Bytes file = ID3v2Tag(3, {{"TIT2", std::string("\0Song", 5)},
                                  {"TRCK", std::string("\0", 1) + c.track},
                                  {"TCON", std::string("\0", 1) + c.genre},
                                  {"COMM", std::string("\0eng", 4) + "Nice one"},
                                  {"TIT2", std::string("\0Later", 6)}});
        file.resize(file.size() + 200, 0);
        TID3v2 tag;
        ASSERT_TRUE(tag.ReadFromFile(Write("v23.mp3", file)));
        EXPECT_TRUE(tag.Exists);
        EXPECT_EQ(tag.VersionID, 3);
        EXPECT_EQ(tag.Title, "Later");  // a later frame replaces an earlier one
        EXPECT_EQ(tag.Track, c.expectedTrack) << c.track;
        EXPECT_EQ(tag.Genre, c.expectedGenre) << c.genre;
        EXPECT_EQ(tag.Comment, "Nice one");
    }
}

TEST_F(AudioFiles, ID3v2SizesAndVersions) {
    TID3v2 tag;
    Bytes v24 = ID3v2Tag(4, {{"TIT2", std::string("\0Song", 5)}});
    const size_t v24Size = v24.size();
    v24.resize(v24.size() + 100);
    ASSERT_TRUE(tag.ReadFromFile(Write("v24.mp3", v24)));
    // The size counts the tag's own header: 10 + 10 + 5 = 25 bytes. For version 4 the size is
    // taken, but the title stays empty.
    EXPECT_EQ(tag.TagSize, static_cast<int32_t>(v24Size));
    EXPECT_EQ(tag.Title, "");

    Bytes big = ID3v2Tag(3, {}, 100);
    // Sets the top seven bits of the size, which adds 127 * 2097152, about 266 million bytes. The
    // tag still exists, but its size is reported as 0.
    big[6] = 0x7F;  // far larger than the file
    ASSERT_TRUE(tag.ReadFromFile(Write("big.mp3", big)));
    EXPECT_TRUE(tag.Exists);
    EXPECT_EQ(tag.TagSize, 0);

    EXPECT_FALSE(tag.ReadFromFile(Write("tiny.mp3", Bytes{'I', 'D', '3'})));
}

TEST_F(AudioFiles, ID3v2LongFrameIsSkippedWhole) {
    // A 600-byte frame holding the title text at byte 300: only its first 250
    // bytes are looked at, and the next frame is found after all 600.
    std::string data(600, 'x');
    data[0] = '\0';
    Bytes file = ID3v2Tag(3, {{"TPE1", data}, {"TALB", std::string("\0After", 6)}});
    file.resize(file.size() + 300, 0);
    TID3v2 tag;
    ASSERT_TRUE(tag.ReadFromFile(Write("long.mp3", file)));
    // Of the 250 bytes looked at, the first is the encoding byte, which leaves 249 of text.
    EXPECT_EQ(tag.Artist, std::string(249, 'x'));
    EXPECT_EQ(tag.Album, "After");
}

TEST_F(AudioFiles, ID3v2HostileFrameSizesEndTheWalk) {
    Bytes file = ID3v2Tag(3, {{"TIT2", std::string("\0Song", 5)}}, 50);
    // A second frame header whose size points far past the file.
    PutText(file, 10 + 15, "TALB");
    // The first frame takes 10 + 5 bytes after the ten-byte tag header, so the second starts at 25
    // and its size field at 29. As a signed number this size is -16, so a walk that added it
    // without a check could step backwards. The title read before it must survive.
    PutBE32(file, 10 + 19, 0xFFFFFFF0u);
    file.resize(file.size() + 150, 0);
    TID3v2 tag;
    ASSERT_TRUE(tag.ReadFromFile(Write("hostile.mp3", file)));
    EXPECT_EQ(tag.Title, "Song");
}

// --- MPEG --------------------------------------------------------------------

TEST(MPEGFrames, HeaderChecksAndLengths) {
    // The valid header; each line after it changes one byte so that a single field becomes
    // unacceptable.
    EXPECT_TRUE(TMPEGaudio::IsFrameHeader(0xFF, 0xFB, 0x90, 0x64));
    EXPECT_FALSE(TMPEGaudio::IsFrameHeader(0xFF, 0xEB, 0x90, 0x64));  // reserved version
    EXPECT_FALSE(TMPEGaudio::IsFrameHeader(0xFF, 0xF9, 0x90, 0x64));  // reserved layer
    EXPECT_FALSE(TMPEGaudio::IsFrameHeader(0xFF, 0xFB, 0xF0, 0x64));  // bit rate 15
    EXPECT_FALSE(TMPEGaudio::IsFrameHeader(0xFF, 0xFB, 0x00, 0x64));  // free format
    EXPECT_FALSE(TMPEGaudio::IsFrameHeader(0xFF, 0xFB, 0x9C, 0x64));  // sample rate 3
    EXPECT_FALSE(TMPEGaudio::IsFrameHeader(0xFF, 0xFB, 0x90, 0x66));  // emphasis 2
    // Lengths are whole bytes with the fraction dropped. Layer III takes 144 * bit rate / sample
    // rate in MPEG 1 and 72 in place of 144 in MPEG 2 and 2.5: 72 * 64000 / 22050 = 208.98 gives
    // 208. The padding bit adds one byte.
    const struct {
        Bytes header;
        uint16_t length;
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x64}, 417},  // MPEG 1 L3 128k 44.1k
        {{0xFF, 0xFB, 0x92, 0x64}, 418},  // with padding
        {{0xFF, 0xFD, 0xE8, 0x00}, 1728},  // MPEG 1 L2 384k 32k: the longest
        {{0xFF, 0xF3, 0x80, 0xC4}, 208},  // MPEG 2 L3 64k 22.05k
        {{0xFF, 0xE3, 0x48, 0xC4}, 288},  // MPEG 2.5 L3 32k 8k
        {{0xFF, 0xF7, 0x80, 0xC4}, 139},  // MPEG 2 Layer I 128k 22.05k: coefficient 24, not 48
    };
    for (const auto& c : cases) {
        TFrameData frame;
        TMPEGaudio::DecodeHeader(c.header.data(), frame);
        EXPECT_EQ(TMPEGaudio::FrameLength(frame), c.length);
    }
}

TEST(MPEGFrames, SearchLimitsOfTheWindow) {
    // A frame may start at any offset up to and including 1729; 1730 is the first one refused.
    for (const size_t at : {size_t{0}, size_t{1729}, size_t{1730}}) {
        // Two frames, because a header is accepted only if another stands where its frame ends.
        Bytes window = Frames(2, at);
        // Taken before the resize: FindFrame gets a full-size window and, apart from it, the
        // number of bytes that really came from the file.
        const size_t filled = window.size();
        window.resize(TMPEGaudio::kWindowSize, 0);
        TFrameData frame;
        TVBRData vbr;
        TMPEGaudio::FindFrame(window, filled, frame, vbr);
        EXPECT_EQ(frame.Found, at <= 1729) << at;
        if (frame.Found) {
            EXPECT_EQ(frame.Position, static_cast<int32_t>(at));
        }
    }
    // The confirming header must lie within the bytes the file gave.
    Bytes lone = Frames(1, 0);
    lone.resize(kFrame + 2);
    lone.resize(TMPEGaudio::kWindowSize, 0);
    // The whole second header is in the window for both calls below and only the filled count
    // differs. It takes up bytes 417 to 420, so a count of 419 cuts it in half and 421 just takes
    // it in.
    lone[kFrame] = 0xFF, lone[kFrame + 1] = 0xFB, lone[kFrame + 2] = 0x90, lone[kFrame + 3] = 0x64;
    TFrameData frame;
    TVBRData vbr;
    TMPEGaudio::FindFrame(lone, kFrame + 2, frame, vbr);
    EXPECT_FALSE(frame.Found);
    TMPEGaudio::FindFrame(lone, kFrame + 4, frame, vbr);
    EXPECT_TRUE(frame.Found);
}

TEST_F(AudioFiles, AnalysisWithTagAndSecondWindow) {
    // An ID3v2 tag of S bytes, then frames: the search starts at S.
    Bytes file = ID3v2Tag(3, {}, 2038);
    const size_t tag = file.size();
    Bytes frames = Frames(30);
    file.insert(file.end(), frames.begin(), frames.end());
    TMPEGaudio mpeg;
    ASSERT_TRUE(mpeg.ReadFromFile(Write("tagged.mp3", file)));
    ASSERT_TRUE(mpeg.FirstFrame.Found);
    // Counted from the end of the ID3v2 tag, not from the start of the file, where the frame is at
    // 2048.
    EXPECT_EQ(mpeg.FirstFrame.Position, 0);
    EXPECT_EQ(mpeg.TotalFrames(), static_cast<int32_t>((file.size() - tag) / kFrame));
    EXPECT_EQ(mpeg.BitRate(), 128);
    EXPECT_EQ(mpeg.SampleRate(), 44100);
    // Without a VBR header the duration comes from size and bit rate: 30 * 417 = 12510 bytes at
    // 128 kbit/s is about 0.78 seconds. The tag's bytes are left out.
    EXPECT_DOUBLE_EQ(mpeg.Duration(), (file.size() - tag) * 8.0 / 128 / 1000);

    // Garbage in the first window, frames in the middle of the file.
    Bytes middle(8000, 0x11);
    Bytes more = Frames(20);
    middle.insert(middle.end(), more.begin(), more.end());
    middle.resize(middle.size() + 6000, 0x11);
    ASSERT_TRUE(mpeg.ReadFromFile(Write("middle.mp3", middle)));
    ASSERT_TRUE(mpeg.FirstFrame.Found);
    const size_t second = middle.size() / 2;
    // The second window starts in the middle of the file, and the position counts from there. The
    // file has 22340 bytes, so the window starts at 11170, inside the eighth frame; the next one
    // starts at 8000 + 8 * 417 = 11336, which gives 166.
    EXPECT_EQ(mpeg.FirstFrame.Position, static_cast<int32_t>(8000 + ((second - 8000) / kFrame + 1) * kFrame - second));

    // No frame anywhere: the empty state, and a frame count is an error.
    ASSERT_TRUE(mpeg.ReadFromFile(Write("noise.mp3", Bytes(5000, 0x11))));
    // The same object held a found frame a moment ago, so this also shows that a new read clears
    // the old result.
    EXPECT_FALSE(mpeg.FirstFrame.Found);
    EXPECT_EQ(mpeg.Duration(), 0.0);
    EXPECT_EQ(mpeg.BitRate(), 0);
    EXPECT_THROW(mpeg.TotalFrames(), ArithmeticError);
}

TEST_F(AudioFiles, XingAndVBRIHeaders) {
    // Stereo MPEG 1: the Xing header 36 bytes into the first frame.
    Bytes file = Frames(10);
    // 36 is the 4 bytes of frame header plus 32 of side information in a stereo MPEG 1 frame; mono
    // has 17, hence 21 further down.
    PutText(file, 36, "Xing");
    PutBE32(file, 36 + 8, 1000);
    PutBE32(file, 36 + 12, 417000);
    file[36 + 119] = 57;
    PutText(file, 36 + 120, "LAME3.10");
    TMPEGaudio mpeg;
    ASSERT_TRUE(mpeg.ReadFromFile(Write("xing.mp3", file)));
    ASSERT_TRUE(mpeg.VBR.Found);
    EXPECT_EQ(mpeg.VBR.Frames, 1000);
    EXPECT_EQ(mpeg.VBR.Scale, 57);
    EXPECT_EQ(std::string(mpeg.VBR.VendorID.begin(), mpeg.VBR.VendorID.end()), "LAME3.10");
    // The count comes from the Xing header, although the file holds just ten frames.
    EXPECT_EQ(mpeg.TotalFrames(), 1000);
    EXPECT_EQ(mpeg.BitRate(), 128);  // 417 bytes a frame at 44.1 kHz
    // A frame of 1152 samples is 144 * 8, so 1000 frames at 44100 Hz last about 26.1 seconds.
    EXPECT_DOUBLE_EQ(mpeg.Duration(), 144.0 * 1000 * 8 / 44100);

    PutBE32(file, 36 + 8, 0);  // Frames 0: table bit rate, but TotalFrames 0
    ASSERT_TRUE(mpeg.ReadFromFile(Write("xing0.mp3", file)));
    EXPECT_EQ(mpeg.TotalFrames(), 0);
    EXPECT_EQ(mpeg.BitRate(), 128);

    // Mono MPEG 1: 21 bytes; a VBRI header there is found too.
    Bytes mono = Frames(10, 0, {0xFF, 0xFB, 0x90, 0xC4});
    PutText(mono, 21, "VBRI");
    mono[21 + 9] = 80;
    // Here the byte count comes before the frame count, the reverse of the Xing order above.
    PutBE32(mono, 21 + 10, 41700);
    PutBE32(mono, 21 + 14, 100);
    ASSERT_TRUE(mpeg.ReadFromFile(Write("vbri.mp3", mono)));
    ASSERT_TRUE(mpeg.VBR.Found);
    EXPECT_EQ(std::string(mpeg.VBR.ID.begin(), mpeg.VBR.ID.end()), "VBRI");
    EXPECT_EQ(mpeg.VBR.Frames, 100);
    EXPECT_EQ(mpeg.VBR.Bytes, 41700);
}

// --- WAVE --------------------------------------------------------------------

Bytes Chunk(const std::string& id, const Bytes& data) {
    // Name, size with its low byte first, then the data. Data of odd length gets a zero byte after
    // it that the size does not count.
    Bytes chunk(id.begin(), id.end());
    const uint32_t size = static_cast<uint32_t>(data.size());
    chunk.insert(chunk.end(), {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)});
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (data.size() % 2) chunk.push_back(0);
    return chunk;
}

Bytes Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    // Bytes per sample over all channels: 2 * 16 / 8 = 4 for 16-bit stereo. Zero channels or zero
    // bits make it 0, which WaveArithmeticErrors relies on.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    const uint32_t perSecond = rate * align;
    return {uint8_t(tag), uint8_t(tag >> 8), uint8_t(channels), uint8_t(channels >> 8), uint8_t(rate),
            uint8_t(rate >> 8), uint8_t(rate >> 16), uint8_t(rate >> 24), uint8_t(perSecond),
            uint8_t(perSecond >> 8), uint8_t(perSecond >> 16), uint8_t(perSecond >> 24), uint8_t(align),
            uint8_t(align >> 8), uint8_t(bits), uint8_t(bits >> 8)};
}

// The outer size covers the four letters WAVE and all the chunks with their padding.
Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    return Chunk("RIFF", body);
}

TEST_F(AudioFiles, WavePCM) {
    const Bytes file = Riff({Chunk("fmt ", Format(1, 2, 44100, 16)), Chunk("data", Bytes(176400, 0))});
    const TWaveReader wave(Write("pcm.WAV", file));
    EXPECT_EQ(wave.FormatTag, 1);
    EXPECT_EQ(wave.Channels, 2);
    EXPECT_EQ(wave.SamplesPerSec, 44100u);
    // 176400 bytes at 4 bytes a sample, which at 44100 Hz is exactly one second.
    EXPECT_EQ(wave.SampleCount, 44100);
    EXPECT_DOUBLE_EQ(wave.Duration, 1.0);
    // 12 bytes of RIFF header and 8 of chunk header come first. The data offset is then 20 + 16 +
    // 8 = 44.
    EXPECT_EQ(wave.FmtOffset, 20);
    EXPECT_EQ(wave.FmtSize, 16);
    EXPECT_EQ(wave.DataOffset, 44);
    EXPECT_EQ(wave.DataSize, 176400);
}

TEST_F(AudioFiles, WaveChunkOrderAndMissingChunks) {
    const Bytes dataFirst =
        Riff({Chunk("LIST", Bytes(5, 1)), Chunk("data", Bytes(800, 0)), Chunk("fmt ", Format(1, 1, 8000, 8))});
    const TWaveReader first(Write("datafirst.wav", dataFirst));
    EXPECT_EQ(first.DataSize, 800);
    EXPECT_EQ(first.SampleCount, 800);
    EXPECT_DOUBLE_EQ(first.Duration, 0.1);

    // No data chunk, no format chunk, another RIFF type, and too few bytes for a header. None of
    // them throws; the fields stay zero, even the format tag of the file that has a format chunk.
    for (const auto& file : {Riff({Chunk("fmt ", Format(1, 1, 8000, 8))}), Riff({Chunk("data", Bytes(10, 0))}),
                             Chunk("RIFF", Bytes{'A', 'V', 'I', ' '}), Bytes(3, 0)}) {
        const TWaveReader wave(Write("partial.wav", file));
        EXPECT_EQ(wave.FormatTag, 0);
        EXPECT_EQ(wave.DataSize, 0);
        EXPECT_EQ(wave.Duration, 0.0);
    }
    // A data size past the end of the file counts what the file holds.
    Bytes cut = Riff({Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("data", Bytes(1000, 0))});
    cut.resize(cut.size() - 500);
    EXPECT_EQ(TWaveReader(Write("cut.wav", cut)).DataSize, 500);
}

TEST_F(AudioFiles, WaveArithmeticErrors) {
    // Zero channels, zero bits and a zero sample rate, one at a time.
    for (const auto& format : {Format(1, 0, 8000, 8), Format(1, 1, 8000, 0), Format(1, 1, 0, 8)}) {
        const std::string path = Write("bad.wav", Riff({Chunk("fmt ", format), Chunk("data", Bytes(10, 0))}));
        // The braces matter: as a statement, TWaveReader(path) would declare a new variable named
        // path instead of opening the file.
        EXPECT_THROW(TWaveReader{path}, ArithmeticError);
    }
}

TEST_F(AudioFiles, WaveNamesAndMPEGPaths) {
    Bytes mp3 = ID3v2Tag(3, {}, 2038);
    Bytes frames = Frames(40);
    mp3.insert(mp3.end(), frames.begin(), frames.end());
    // The extension picks the MPEG reading whatever its case. A longer, different or absent one
    // does not, as the loop further down shows with the same bytes.
    for (const char* name : {"x.mp3", "x.MP3", "x.Mp3"}) {
        const TWaveReader wave(Write(name, mp3));
        EXPECT_EQ(wave.FormatTag, 336);
        EXPECT_EQ(wave.DataOffset, 0);
        // For an MPEG file the data is the whole file, ID3v2 tag included, while the frame count
        // below leaves the tag out.
        EXPECT_EQ(wave.DataSize, static_cast<int32_t>(mp3.size()));
        EXPECT_EQ(wave.MPEGFrameCount, 40);
        EXPECT_EQ(wave.MPEGSamplesPerFrame, 1152);
        EXPECT_EQ(wave.MPEGFrameSize, 417);
        EXPECT_EQ(wave.BitsPerSample, 16);
        EXPECT_EQ(wave.Channels, 2);
    }
    for (const char* name : {"x.mp3x", "x.wave", "x"}) EXPECT_EQ(TWaveReader(Write(name, mp3)).FormatTag, 0);
    // No frame is found in this file, and the error reaches the caller from the constructor.
    EXPECT_THROW(TWaveReader(Write("silent.mp3", Bytes(4000, 0x11))), ArithmeticError);

    // A WAVE whose format says MPEG Layer 3 keeps its data chunk and tag but
    // takes the rest from the analysis.
    const Bytes wrapped = Riff({Chunk("fmt ", Format(85, 2, 44100, 0)), Chunk("data", Frames(20))});
    const TWaveReader wave(Write("mpeg.wav", wrapped));
    EXPECT_EQ(wave.FormatTag, 85);
    EXPECT_EQ(wave.DataOffset, 44);
    EXPECT_EQ(wave.DataSize, static_cast<int32_t>(20 * kFrame));
    EXPECT_EQ(wave.SamplesPerSec, 44100u);
    // The arguments are the raw codes from the frame header: version 2 with layer 1 is MPEG 2
    // Layer III, version 3 with layer 3 is MPEG 1 Layer I.
    EXPECT_EQ(MPEGSamplesPerFrame(2, 1), 576);
    EXPECT_EQ(MPEGSamplesPerFrame(3, 3), 384);
}

// Random and mutated files through every reader: an answer or a documented
// exception, never a crash.
TEST_F(AudioFiles, HostileFilesNeverCrash) {
    // A fixed seed gives the same files on each run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes mp3 = ID3v2Tag(3, {{"TIT2", std::string("\0Song", 5)}}, 100);
    Bytes frames = Frames(12);
    mp3.insert(mp3.end(), frames.begin(), frames.end());
    const Bytes wav = Riff({Chunk("fmt ", Format(1, 2, 22050, 16)), Chunk("data", Bytes(4000, 1))});
    for (int round = 0; round < 300; ++round) {
        Bytes bytes = (round % 2) ? mp3 : wav;
        for (int f = 0; f < 1 + round % 5; ++f) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        // Cuts the file to a random length from nothing to its full size. This comes after the
        // byte changes because they take a remainder by the size, which must not be zero.
        bytes.resize(random() % (bytes.size() + 1));
        // The same bytes go in under both names, since the extension decides which way TWaveReader
        // reads them.
        for (const char* name : {"h.mp3", "h.wav"}) {
            const std::string path = Write(name, bytes);
            try {
                // An ArithmeticError is an accepted answer; an exception of another type escapes
                // and fails the test.
                TWaveReader wave(path);
            } catch (const ArithmeticError&) {
            }
            TMPEGaudio mpeg;
            // Stands outside the try, so this call may return either result but must not throw.
            mpeg.ReadFromFile(path);
        }
    }
}

}  // namespace
}  // namespace marblewick
