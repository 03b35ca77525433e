#include <marblewick/swf/movie/flash_sound.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/tags/sound_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

using Bytes = std::vector<uint8_t>;
using test::ToHex;

void PutLE(Bytes& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A RIFF WAVE file of PCM samples.
Bytes WaveFile(uint32_t rate, uint16_t channels, uint16_t bits, const Bytes& samples, uint16_t format = 1) {
    Bytes b = {'R', 'I', 'F', 'F'};
    PutLE(b, static_cast<uint32_t>(36 + samples.size()), 4);
    for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<uint8_t>(c));
    PutLE(b, 16, 4);
    PutLE(b, format, 2);
    PutLE(b, channels, 2);
    PutLE(b, rate, 4);
    PutLE(b, rate * channels * bits / 8, 4);
    PutLE(b, channels * bits / 8, 2);
    PutLE(b, bits, 2);
    for (char c : std::string("data")) b.push_back(static_cast<uint8_t>(c));
    PutLE(b, static_cast<uint32_t>(samples.size()), 4);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

Bytes Counting(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

// MPEG 1 Layer III at 128 kbit/s and 44.1 kHz: 417 bytes, 418 when padded.
// Each frame's bytes after the header hold its index, so the order in which
// frames travel can be checked.
struct Mp3Layout {
    Bytes file;
    std::vector<Bytes> frames;  // the audio frames, as they lie in the file
};

Bytes Frame(uint8_t b1, uint8_t b2, uint8_t b3, size_t length, uint8_t fill) {
    Bytes frame(length, fill);
    frame[0] = 0xFF, frame[1] = b1, frame[2] = b2, frame[3] = b3;
    return frame;
}

Mp3Layout Mp3File(size_t count, bool padEveryThird = true, bool id3 = false, bool infoFrame = false) {
    Mp3Layout layout;
    if (id3) {
        // An ID3v2 tag of 30 bytes of body.
        layout.file = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 30};
        layout.file.resize(40, 0);
    }
    if (infoFrame) {
        Bytes info = Frame(0xFB, 0x90, 0x64, 417, 0);
        const std::string tag = "Info";
        std::copy(tag.begin(), tag.end(), info.begin() + 36);
        layout.file.insert(layout.file.end(), info.begin(), info.end());
    }
    for (size_t i = 0; i < count; ++i) {
        const bool padded = padEveryThird && i % 3 == 2;
        Bytes frame = Frame(0xFB, padded ? 0x92 : 0x90, 0x64, padded ? 418 : 417, static_cast<uint8_t>(i));
        layout.frames.push_back(frame);
        layout.file.insert(layout.file.end(), frame.begin(), frame.end());
    }
    if (id3) {
        Bytes v1(128, 0);
        v1[0] = 'T', v1[1] = 'A', v1[2] = 'G';
        layout.file.insert(layout.file.end(), v1.begin(), v1.end());
    }
    return layout;
}

using test::Le16;
using test::Record;
using test::Records;

class SoundFiles : public test::TempFolder {
protected:
    // The records of `blocks` stream blocks after StartStream at the rate.
    std::vector<Record> Stream(TFlashSound& sound, float rate, int blocks, TSWFSoundStreamHead2* head = nullptr) {
        TSWFSoundStreamHead2 local;
        sound.StartStream(head ? *head : local, rate);
        MemoryStream out;
        TBitsEngine engine(out);
        for (int i = 0; i < blocks; ++i) sound.WriteStreamBlock(engine);
        return Records(out.Bytes());
    }
};

// --- Loading -----------------------------------------------------------------------

struct LoadCase {
    const char* name;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint8_t rateCode;
    bool stereo;
    bool is16;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class SoundLoadTest : public SoundFiles, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SoundLoadTest, TakesTheFormatFromTheFile) {
    const auto& c = GetParam();
    TFlashSound sound(Write("a.wav", WaveFile(c.rate, c.channels, c.bits, Counting(40 * c.channels * c.bits / 8))));
    EXPECT_EQ(sound.Format, soundUncompressedNative);
    EXPECT_EQ(sound.RateCode, c.rateCode);
    EXPECT_EQ(sound.SampleRate, c.rate);
    EXPECT_EQ(sound.Stereo, c.stereo);
    EXPECT_EQ(sound.Is16Bit, c.is16);
    EXPECT_EQ(sound.SampleCount, 40);
    EXPECT_EQ(sound.DataOffset, 44);
    EXPECT_EQ(sound.RequiredVersion(), 1);
}

INSTANTIATE_TEST_SUITE_P(Wave, SoundLoadTest,
                         ::testing::Values(LoadCase{"Mono8At5512", 5512, 1, 8, 0, false, false},
                                           LoadCase{"Stereo8At11025", 11025, 2, 8, 1, true, false},
                                           LoadCase{"Mono16At22050", 22050, 1, 16, 2, false, true},
                                           LoadCase{"Stereo16At44100", 44100, 2, 16, 3, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Rates, sample sizes, channel counts and codecs SWF cannot state are
// refused, never written under a wrong code.
TEST_F(SoundFiles, RefusesWhatSwfCannotCarry) {
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"48k.wav", WaveFile(48000, 2, 16, Counting(40))},
        {"32k.wav", WaveFile(32000, 1, 16, Counting(40))},
        {"24bit.wav", WaveFile(44100, 1, 24, Counting(60))},
        {"quad.wav", WaveFile(44100, 4, 16, Counting(80))},
        {"adpcm.wav", WaveFile(44100, 1, 4, Counting(40), 2)},
        {"float.wav", WaveFile(44100, 1, 32, Counting(80), 3)},
        {"noise.mp3", Counting(5000)},
        {"empty.wav", {}},
        {"sound.ogg", Counting(100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFlashSound sound;
        EXPECT_THROW(sound.LoadFromFile(Write(c.name, c.bytes)), FormatError);
        EXPECT_FALSE(sound.SoundStream);
    }
    // MPEG 1 Layer III at 48 kHz.
    Bytes mp3;
    for (int i = 0; i < 4; ++i) {
        const Bytes frame = Frame(0xFB, 0x94, 0x64, 384, 0);
        mp3.insert(mp3.end(), frame.begin(), frame.end());
    }
    TFlashSound sound;
    EXPECT_THROW(sound.LoadFromFile(Write("48k.mp3", mp3)), FormatError);
    EXPECT_THROW(sound.LoadFromFile((folder_ / "missing.wav").string()), StreamError);
}

TEST_F(SoundFiles, ANameThatDoesNotExistLeavesTheSoundEmpty) {
    TFlashSound sound((folder_ / "missing.wav").string());
    EXPECT_FALSE(sound.SoundStream);
    TSWFSoundStreamHead2 head;
    EXPECT_TRUE(Stream(sound, 12, 3, &head).empty());
    EXPECT_EQ(head.StreamSoundCompression, soundUncompressedLE);
    EXPECT_EQ(head.StreamSoundRate, 0);
    EXPECT_EQ(head.StreamSoundSampleCount, 0);
}

// --- Uncompressed streams ------------------------------------------------------------

// A block holds exactly SamplesPerBlock sample frames: 3675 16-bit mono
// samples are 7350 bytes, in a long header.
TEST_F(SoundFiles, SixteenBitBlocksHoldWholeSampleFrames) {
    TFlashSound sound(Write("a.wav", WaveFile(44100, 1, 16, Counting(3675 * 2 * 3))));
    TSWFSoundStreamHead2 head;
    const auto records = Stream(sound, 12, 3, &head);
    EXPECT_EQ(sound.SamplesPerBlock, 3675);
    EXPECT_EQ(sound.BlockSize, 7350);
    EXPECT_EQ(head.StreamSoundSampleCount, 3675);
    EXPECT_EQ(head.StreamSoundCompression, soundUncompressedLE);
    EXPECT_EQ(head.RequiredVersion(), 3);
    ASSERT_EQ(records.size(), 3u);
    const Bytes all = Counting(3675 * 2 * 3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].tag, tagSoundStreamBlock);
        EXPECT_EQ(records[i].headerSize, 6u);
        EXPECT_EQ(records[i].body, Bytes(all.begin() + i * 7350, all.begin() + (i + 1) * 7350));
    }
}

// 5512 Hz 8-bit mono at 120 frames per second: 45-byte blocks in the short
// header 0x04ED; the last block ends in unsigned silence (0x80), and then
// the stream stops.
TEST_F(SoundFiles, EightBitBlocksUseShortHeadersAndEndInSilence) {
    TFlashSound sound(Write("a.wav", WaveFile(5512, 1, 8, Counting(100))));
    MemoryStream out;
    TBitsEngine engine(out);
    TSWFSoundStreamHead2 head;
    sound.StartStream(head, 120);
    for (int i = 0; i < 5; ++i) sound.WriteStreamBlock(engine);
    EXPECT_EQ(sound.BlockSize, 45);
    EXPECT_EQ(ToHex({out.Bytes().begin(), out.Bytes().begin() + 2}), "ED 04");
    const auto records = Records(out.Bytes());
    ASSERT_EQ(records.size(), 3u);
    Bytes expected = Counting(100);
    expected.resize(135, 0x80);
    EXPECT_EQ(records[2].body, Bytes(expected.begin() + 90, expected.end()));
    EXPECT_EQ(sound.StreamBlockCount(120), 3u);
}

TEST_F(SoundFiles, SixteenBitStreamsEndInZeroSilence) {
    TFlashSound sound(Write("a.wav", WaveFile(11025, 2, 16, Counting(4 * 1000))));
    const auto records = Stream(sound, 12, 3);  // 918 samples of 4 bytes a block
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].body.size(), 918u * 4);
    EXPECT_EQ(Bytes(records[1].body.begin() + 82 * 4, records[1].body.end()), Bytes((918 - 82) * 4, 0));
}

// A looping sound shorter than one block fills it by wrapping as often as
// needed, and the next block goes on where this one stopped.
TEST_F(SoundFiles, LoopingSoundShorterThanABlockWraps) {
    TFlashSound sound(Write("a.wav", WaveFile(5512, 1, 8, Counting(10))));
    sound.Loop = true;
    const auto records = Stream(sound, 120, 2);
    ASSERT_EQ(records.size(), 2u);
    const Bytes data = Counting(10);
    for (size_t block = 0; block < 2; ++block) {
        for (size_t i = 0; i < 45; ++i) EXPECT_EQ(records[block].body[i], data[(block * 45 + i) % 10]) << i;
    }
}

// The file shrinks after loading: the block still has its declared length,
// and the error is reported.
TEST_F(SoundFiles, FileThatShrinksAfterLoadingKeepsTheBlockLengthAndReports) {
    const std::string path = Write("a.wav", WaveFile(5512, 1, 8, Counting(200)));
    TFlashSound sound(path);
    TSWFSoundStreamHead2 head;
    sound.StartStream(head, 120);
    std::filesystem::resize_file(path, 44 + 20);
    MemoryStream out;
    TBitsEngine engine(out);
    EXPECT_THROW(sound.WriteStreamBlock(engine), StreamError);
    ASSERT_EQ(out.Size(), 2u + 45u);
    EXPECT_EQ(Records(out.Bytes())[0].body.size(), 45u);
}

// --- MP3 streams ---------------------------------------------------------------------

// 44.1 kHz at 12 frames per second: seeks 0, 219, 438, 657, 876, 1095 and
// frames 3, 3, 3, 3, 3, 4, cut where each padded or unpadded frame ends.
TEST_F(SoundFiles, Mp3BlocksFollowTheSwfFramesInWholeFrames) {
    const Mp3Layout mp3 = Mp3File(40);
    TFlashSound sound(Write("a.mp3", mp3.file));
    ASSERT_EQ(sound.Format, soundMP3);
    EXPECT_EQ(sound.MPEGAudioFrames(), 40u);
    EXPECT_EQ(sound.SampleCount, 40 * 1152);
    EXPECT_EQ(sound.RequiredVersion(), 4);
    TSWFSoundStreamHead2 head;
    const auto records = Stream(sound, 12, 6, &head);
    EXPECT_EQ(head.StreamSoundCompression, soundMP3);
    EXPECT_EQ(head.StreamSoundSampleCount, 3675);
    EXPECT_EQ(head.LatencySeek, 0);
    ASSERT_EQ(records.size(), 6u);
    const int seeks[] = {0, 219, 438, 657, 876, 1095};
    const int frames[] = {3, 3, 3, 3, 3, 4};
    size_t next = 0;
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Record& r = records[i];
        EXPECT_EQ(r.headerSize, 6u);
        EXPECT_EQ(Le16(r.body, 0), frames[i] * 1152);
        EXPECT_EQ(Le16(r.body, 2), seeks[i]);
        Bytes expected;
        for (int f = 0; f < frames[i]; ++f, ++next) {
            expected.insert(expected.end(), mp3.frames[next].begin(), mp3.frames[next].end());
        }
        EXPECT_EQ(Bytes(r.body.begin() + 4, r.body.end()), expected);
    }
}

// The walk over the frames stops at what is not a frame of the stream; if
// audio goes on after it (junk midway, a change of channels), the file is
// refused rather than cut short. What ends a file (a tag, stray bytes) is
// left out quietly.
TEST_F(SoundFiles, Mp3AudioLeftBehindIsRefused) {
    const Mp3Layout mp3 = Mp3File(30, false);
    const Bytes junk(1000, 0x55);
    const auto joined = [&](const Bytes& middle, const Bytes& tail) {
        Bytes file(mp3.file.begin(), mp3.file.begin() + 10 * 417);
        file.insert(file.end(), middle.begin(), middle.end());
        file.insert(file.end(), tail.begin(), tail.end());
        return file;
    };
    const Bytes rest(mp3.file.begin() + 10 * 417, mp3.file.end());
    Bytes mono;
    for (int i = 0; i < 20; ++i) {
        const Bytes frame = Frame(0xFB, 0x90, 0xC4, 417, 1);
        mono.insert(mono.end(), frame.begin(), frame.end());
    }
    struct Case {
        const char* what;
        Bytes file;
        const char* refusal;  // nullptr: taken, with the first ten frames
    };
    const Case cases[] = {
        {"junk midway", joined(junk, rest), "1000 bytes that are no MPEG audio lie after frame 10 (byte 4170)"},
        {"channels change", joined(mono, {}), "the audio changes after frame 10 (byte 4170) from MPEG 1"},
        {"junk at the end", joined(junk, {}), nullptr},
        {"a stray header in the junk at the end", joined(Bytes(junk.begin(), junk.begin() + 500), Frame(0xFB, 0x90, 0x64, 417, 1)),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("a.mp3", c.file);
        if (!c.refusal) {
            TFlashSound sound(path);
            EXPECT_EQ(sound.MPEGAudioFrames(), c.file.size() > 10 * 417 + 1000 ? 11u : 10u);
            continue;
        }
        try {
            TFlashSound sound(path);
            ADD_FAILURE() << "taken, with " << sound.MPEGAudioFrames() << " frames";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
        }
    }
}

// ID3 tags and a leading Info frame travel neither in the stream nor in an
// event sound; an MP3 stream that runs out without Loop stops.
TEST_F(SoundFiles, Mp3DataIsTheAudioFramesOnly) {
    const Mp3Layout mp3 = Mp3File(7, true, true, true);
    TFlashSound sound(Write("a.mp3", mp3.file));
    EXPECT_EQ(sound.MPEGAudioFrames(), 7u);
    EXPECT_EQ(sound.DataOffset, 40 + 417);
    Bytes audio;
    for (const auto& frame : mp3.frames) audio.insert(audio.end(), frame.begin(), frame.end());
    EXPECT_EQ(sound.DataSize, static_cast<int32_t>(audio.size()));

    const auto records = Stream(sound, 12, 5);
    ASSERT_EQ(records.size(), 3u);  // 3 + 3 + the last 1
    Bytes streamed;
    int samples = 0;
    for (const auto& r : records) {
        samples += Le16(r.body, 0);
        streamed.insert(streamed.end(), r.body.begin() + 4, r.body.end());
    }
    EXPECT_EQ(streamed, audio);
    EXPECT_EQ(samples, 7 * 1152);
    EXPECT_EQ(sound.StreamBlockCount(12), 3u);

    sound.SetCharacterID(9);
    MemoryStream out;
    TBitsEngine engine(out);
    sound.WriteTag(engine);
    const auto define = Records(out.Bytes());
    ASSERT_EQ(define.size(), 1u);
    EXPECT_EQ(define[0].tag, tagDefineSound);
    EXPECT_EQ(Le16(define[0].body, 0), 9);
    EXPECT_EQ(define[0].body[2], 0x2F);  // MP3, 44 kHz, 16-bit, stereo
    EXPECT_EQ(Le16(define[0].body, 3), 7 * 1152);
    EXPECT_EQ(Bytes(define[0].body.begin() + 9, define[0].body.end()), audio);
}

// A looping stream that reaches its last frame inside a block takes the
// rest of that block's frames from the start.
TEST_F(SoundFiles, LoopingMp3WrapsInsideABlock) {
    const Mp3Layout mp3 = Mp3File(5, false);
    TFlashSound sound(Write("a.mp3", mp3.file));
    sound.Loop = true;
    const auto records = Stream(sound, 12, 3);
    ASSERT_EQ(records.size(), 3u);
    const uint8_t order[] = {0, 1, 2, 3, 4, 0, 1, 2, 3};
    Bytes expected;
    for (uint8_t f : order) expected.insert(expected.end(), mp3.frames[f].begin(), mp3.frames[f].end());
    Bytes streamed;
    for (const auto& r : records) streamed.insert(streamed.end(), r.body.begin() + 4, r.body.end());
    EXPECT_EQ(streamed, expected);
}

// At 60 frames per second a block is shorter than an MP3 frame: some blocks
// carry none, stated as a sample count and seek of 0.
TEST_F(SoundFiles, Mp3BlocksShorterThanAFrameMayBeEmpty) {
    TFlashSound sound(Write("a.mp3", Mp3File(10).file));
    const auto records = Stream(sound, 60, 4);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].headerSize, 2u);
    EXPECT_EQ(ToHex(records[0].body), "00 00 00 00");
    EXPECT_EQ(Le16(records[1].body, 0), 1152);
    EXPECT_EQ(Le16(records[1].body, 2), 735);
}

TEST_F(SoundFiles, FrameRatesWithoutAWholeSamplePerBlockAreRefused) {
    TFlashSound sound(Write("a.wav", WaveFile(5512, 1, 8, Counting(100))));
    TSWFSoundStreamHead2 head;
    EXPECT_THROW(sound.StartStream(head, 0), ValueError);
    EXPECT_THROW(sound.StartStream(head, 6000), ValueError);
    TFlashSound loud(Write("b.wav", WaveFile(44100, 1, 16, Counting(100))));
    EXPECT_THROW(loud.StartStream(head, 0.5f), ValueError);  // 88200 samples a block
}

// A copy made with Assign shares the open file and streams on its own.
TEST_F(SoundFiles, AssignSharesTheFile) {
    auto original = std::make_unique<TFlashSound>(Write("a.wav", WaveFile(5512, 1, 8, Counting(90))));
    TFlashSound copy;
    copy.Assign(*original);
    EXPECT_EQ(copy.SoundStream, original->SoundStream);
    original.reset();
    const auto records = Stream(copy, 120, 2);
    ASSERT_EQ(records.size(), 2u);
    const Bytes data = Counting(90);
    EXPECT_EQ(records[1].body, Bytes(data.begin() + 45, data.end()));
}

// --- In a movie ------------------------------------------------------------------------

TEST_F(SoundFiles, MovieWritesTheHeadThenABlockBeforeEveryShowFrame) {
    TFlashMovie movie(0, 0, 2000, 2000, 120);
    movie.GetBackgroundColor().SetRGB(MakeRGB(1, 2, 3));
    TFlashSound& sound = movie.GetStreamSound();
    EXPECT_TRUE(sound.Loop);
    EXPECT_TRUE(movie.HasStreamSound);
    EXPECT_EQ(&movie.GetStreamSound(), &sound);
    sound.LoadFromFile(Write("a.wav", WaveFile(5512, 1, 8, Counting(100))));
    sound.Loop = false;
    movie.ShowFrame(4);
    movie.BuildBody();
    std::vector<uint16_t> tags;
    for (const auto& r : Records(movie.Body.Bytes())) tags.push_back(r.tag);
    EXPECT_EQ(tags, (std::vector<uint16_t>{9, 45, 19, 1, 19, 1, 19, 1, 1, 0}));
    EXPECT_EQ(movie.Version, 5);
    EXPECT_EQ(movie.FrameCount, 4);
}

// Blocks wait until the movie has StartFrame frames; an uncompressed stream
// raises the version to what its head needs.
TEST_F(SoundFiles, MovieHonoursStartFrameAndTheHeadsVersion) {
    TFlashMovie movie(0, 0, 2000, 2000, 120);
    movie.SetVersion(1);
    TFlashSound& sound = movie.GetStreamSound();
    sound.LoadFromFile(Write("a.wav", WaveFile(5512, 1, 8, Counting(100))));
    sound.StartFrame = 3;
    movie.ShowFrame(2);
    movie.BuildBody();
    std::vector<uint16_t> tags;
    for (const auto& r : Records(movie.Body.Bytes())) tags.push_back(r.tag);
    EXPECT_EQ(tags, (std::vector<uint16_t>{45, 1, 1, 0}));
    EXPECT_EQ(movie.Version, 3);
}

TEST_F(SoundFiles, EventSoundInAMovieHasAnIdAndIsStarted) {
    TFlashMovie movie(0, 0, 2000, 2000, 12);
    TFlashSound* sound = movie.AddSound(Write("a.mp3", Mp3File(3).file));
    movie.StartSound(*sound);
    movie.ShowFrame();
    movie.BuildBody();
    const auto records = Records(movie.Body.Bytes());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].tag, tagDefineSound);
    EXPECT_EQ(Le16(records[0].body, 0), 1);
    EXPECT_EQ(records[1].tag, tagStartSound);
    EXPECT_EQ(ToHex(records[1].body), "01 00 00");
    EXPECT_EQ(movie.NextCharacterID, 2);
}

}  // namespace
}  // namespace marblewick
