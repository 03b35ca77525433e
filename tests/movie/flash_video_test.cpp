#include <marblewick/swf/movie/flash_video.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <filesystem>
#include <fstream>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/tags/tag_factory.h>
#include "test_support.h"

namespace marblewick {
namespace {

using Bytes = std::vector<uint8_t>;

void PutBE(Bytes& b, uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An FLV file built tag by tag.
class FlvBuilder {
public:
    FlvBuilder() {
        bytes_ = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
    }
    FlvBuilder& Tag(uint8_t type, const Bytes& data, uint32_t timestamp = 0) {
        const size_t start = bytes_.size();
        bytes_.push_back(type);
        PutBE(bytes_, data.size(), 3);
        PutBE(bytes_, timestamp & 0xFFFFFF, 3);
        bytes_.push_back(static_cast<uint8_t>(timestamp >> 24));
        PutBE(bytes_, 0, 3);
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        PutBE(bytes_, bytes_.size() - start, 4);
        return *this;
    }
    // A Sorenson H.263 frame of 160 x 120 whose bytes after the picture
    // header are `fill`.
    FlvBuilder& H263(uint8_t frameType, uint8_t fill, uint32_t timestamp) {
        Bytes data = {static_cast<uint8_t>(frameType << 4 | 2), 0x00, 0x00, 0x80, 0x03, 0x00};
        data.resize(20, fill);
        return Tag(9, data, timestamp);
    }
    // A screen video frame of 160 x 120.
    FlvBuilder& Screen(uint8_t frameType, uint8_t fill, uint32_t timestamp) {
        Bytes data = {static_cast<uint8_t>(frameType << 4 | 3), 0x30, 0xA0, 0x30, 0x78};
        data.resize(12, fill);
        return Tag(9, data, timestamp);
    }
    // An On2 VP6 frame (with alpha when `alpha`) of 10 x 8 macroblocks
    // cropped by 4 x 2 pixels to 156 x 126: the FLV header byte, the
    // adjustment byte, the alpha offset, then the VP6 frame header (a key
    // frame's sizes; an inter frame's first byte has its top bit set).
    FlvBuilder& VP6(uint8_t frameType, bool alpha, uint32_t timestamp) {
        Bytes data = {static_cast<uint8_t>(frameType << 4 | (alpha ? 5 : 4)), 0x42};
        if (alpha) data.insert(data.end(), {0x00, 0x00, 0x08});
        const Bytes frame = frameType == 1 ? Bytes{0x00, 0x36, 0x08, 0x0A, 0x08, 0x0A, 0xC1, 0xC2}
                                           : Bytes{0x80, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9};
        data.insert(data.end(), frame.begin(), frame.end());
        if (alpha) data.insert(data.end(), {0xA1, 0xA2});
        return Tag(9, data, timestamp);
    }
    // MP3 tags of MPEG-2 Layer III frames at 22050 Hz, mono, 32 kbit/s
    // (104 bytes each), `perTag` frames in each tag.
    FlvBuilder& Mp3(int frames, int perTag = 1) {
        for (int done = 0; done < frames;) {
            Bytes data = {0x2E};  // MP3, 22 kHz, 16-bit, mono
            for (int i = 0; i < perTag && done < frames; ++i, ++done) {
                Bytes frame(104, static_cast<uint8_t>(done));
                frame[0] = 0xFF, frame[1] = 0xF3, frame[2] = 0x40, frame[3] = 0xC0;
                data.insert(data.end(), frame.begin(), frame.end());
            }
            Tag(8, data);
        }
        return *this;
    }
    // onMetaData with a frame rate, as an ECMA array.
    FlvBuilder& Meta(double frameRate) {
        Bytes data = {2, 0, 10};
        for (char c : std::string("onMetaData")) data.push_back(static_cast<uint8_t>(c));
        data.push_back(8);
        PutBE(data, 1, 4);
        PutBE(data, 9, 2);
        for (char c : std::string("framerate")) data.push_back(static_cast<uint8_t>(c));
        data.push_back(0);
        PutBE(data, std::bit_cast<uint64_t>(frameRate), 8);
        data.insert(data.end(), {0, 0, 9});
        return Tag(18, data);
    }
    const Bytes& Get() const { return bytes_; }

private:
    Bytes bytes_;
};

using test::Le16;
using test::Record;
using test::Records;

class VideoFiles : public test::TempFolder {
protected:
    std::string Write(const Bytes& bytes, const std::string& name = "a.flv") { return TempFolder::Write(name, bytes); }
    // The movie's tags before each ShowFrame, frame by frame.
    static std::vector<std::vector<Record>> Frames(TFlashMovie& movie) {
        movie.BuildBody();
        std::vector<std::vector<Record>> frames(1);
        for (auto& r : Records(movie.Body.Bytes())) {
            if (r.tag == tagShowFrame) {
                frames.emplace_back();
            } else if (r.tag != tagEnd) {
                frames.back().push_back(std::move(r));
            }
        }
        frames.pop_back();
        return frames;
    }
};

// --- Reading FLV files ---------------------------------------------------------------

TEST_F(VideoFiles, ReadsFramesAudioSizeAndRate) {
    FlvBuilder flv;
    flv.Meta(15).H263(1, 0xA1, 0).Mp3(3, 2).H263(2, 0xA2, 66).H263(2, 0xA3, 133);
    const TFLVSource source(Write(flv.Get()));
    EXPECT_EQ(source.CodecID, codecSorensonH263);
    ASSERT_EQ(source.VideoFrameCount(), 3u);
    EXPECT_EQ(source.VideoFrame(0).FrameType, 1);
    EXPECT_EQ(source.VideoFrame(1).FrameType, 2);
    EXPECT_EQ(source.VideoFrame(0).Size, 19u);  // the FLV header byte is not part of an H.263 packet
    EXPECT_EQ(source.Width, 160);
    EXPECT_EQ(source.Height, 120);
    EXPECT_DOUBLE_EQ(source.FrameRate, 15);
    ASSERT_EQ(source.AudioFrameCount(), 3u);  // two frames in the first tag, one in the second
    EXPECT_EQ(source.AudioFrame(0).Size, 104);
    EXPECT_EQ(source.AudioFrame(1).Position, source.AudioFrame(0).Position + 104);
    EXPECT_TRUE(source.HasMP3Audio());
    EXPECT_EQ(source.MP3SampleRate(), 22050u);
    EXPECT_FALSE(source.MP3Stereo());
    EXPECT_EQ(source.FirstMP3Header, 0xFFF340C0u);
}

TEST_F(VideoFiles, FrameRateFromTimestampsWithoutMetadata) {
    FlvBuilder flv;
    for (int i = 0; i < 5; ++i) flv.H263(i == 0 ? 1 : 2, 0, static_cast<uint32_t>(i * 40));
    EXPECT_DOUBLE_EQ(TFLVSource(Write(flv.Get())).FrameRate, 25);
}

// A rate the header cannot state (it would be written as 0) is not taken
// from the metadata: the timestamps say it, else no rate is given.
TEST_F(VideoFiles, FrameRateTooSmallToStateFallsBack) {
    FlvBuilder flv;
    flv.Meta(0.001);
    for (int i = 0; i < 5; ++i) flv.H263(i == 0 ? 1 : 2, 0, static_cast<uint32_t>(i * 40));
    EXPECT_DOUBLE_EQ(TFLVSource(Write(flv.Get())).FrameRate, 25);
    FlvBuilder slow;
    slow.Meta(1e-9).H263(1, 0, 0).H263(2, 0, 1000000);
    EXPECT_DOUBLE_EQ(TFLVSource(Write(slow.Get(), "slow.flv")).FrameRate, 0);
}

TEST_F(VideoFiles, ScreenVideoPacketsKeepTheirFrameType) {
    FlvBuilder flv;
    flv.Screen(1, 0xB1, 0).Screen(2, 0xB2, 100);
    const TFLVSource source(Write(flv.Get()));
    EXPECT_EQ(source.Width, 160);
    EXPECT_EQ(source.Height, 120);
    TFlashMovie movie(0, 0, 3200, 2400, 10);
    TFlashVideo* video = movie.AddVideo(source.FileName);
    movie.PlaceVideo(video, 1);
    movie.ShowFrame(2);
    const auto frames = Frames(movie);
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[1][0].tag, tagVideoFrame);
    EXPECT_EQ(frames[0][1].body[4], 0x13);  // key frame
    EXPECT_EQ(frames[1][0].body[4], 0x23);  // inter frame
    EXPECT_EQ(movie.Version, 7);  // screen video needs version 7
}

// VP6 frames are carried as they are, after the FLV's header and adjustment
// bytes; the video's size is the key frame's, cropped by the adjustment.
TEST_F(VideoFiles, Vp6FramesAreCarriedAsTheyAre) {
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "VP6 with alpha" : "VP6");
        FlvBuilder flv;
        flv.VP6(1, alpha, 0).VP6(2, alpha, 100);
        const TFLVSource source(Write(flv.Get(), alpha ? "vp6a.flv" : "vp6.flv"));
        EXPECT_EQ(source.CodecID, alpha ? codecVP6Alpha : codecVP6);
        EXPECT_EQ(source.Width, 156);
        EXPECT_EQ(source.Height, 126);
        TFlashMovie movie(0, 0, 3120, 2520, 10);
        TFlashVideo* video = movie.AddVideo(source.FileName);
        movie.PlaceVideo(video, 1);
        movie.ShowFrame(2);
        const auto frames = Frames(movie);
        ASSERT_EQ(frames.size(), 2u);
        // FileAttributes (version 8) comes first.
        const auto find = [&frames](uint16_t tag) {
            return std::find_if(frames[0].begin(), frames[0].end(), [tag](const Record& r) { return r.tag == tag; });
        };
        ASSERT_NE(find(tagDefineVideoStream), frames[0].end());
        EXPECT_EQ(find(tagDefineVideoStream)->body.back(), alpha ? codecVP6Alpha : codecVP6);
        ASSERT_NE(find(tagVideoFrame), frames[0].end());
        const Record& key = *find(tagVideoFrame);
        // Stream and frame number, then the packet from the alpha offset
        // or the VP6 header on.
        const Bytes packet(key.body.begin() + 4, key.body.end());
        const Bytes expected = alpha ? Bytes{0x00, 0x00, 0x08, 0x00, 0x36, 0x08, 0x0A, 0x08, 0x0A, 0xC1, 0xC2, 0xA1, 0xA2}
                                     : Bytes{0x00, 0x36, 0x08, 0x0A, 0x08, 0x0A, 0xC1, 0xC2};
        EXPECT_EQ(test::ToHex(packet), test::ToHex(expected));
        EXPECT_EQ(frames[1][0].body[4 + (alpha ? 3 : 0)], 0x80);
        EXPECT_EQ(movie.Version, 8);  // VP6 needs version 8
    }
}

TEST_F(VideoFiles, HostileFilesAreFormatErrors) {
    const Bytes good = FlvBuilder().H263(1, 0, 0).Mp3(2).Get();
    Bytes cutShort(good.begin(), good.end() - 10);
    Bytes pastEnd = good;
    pastEnd[13 + 1] = 0x7F;  // the first tag claims 8 MB
    Bytes badOffset = good;
    badOffset[5] = 0x7F;  // a data offset past the end
    Bytes headerCut(good.begin(), good.begin() + 13 + 5);
    const std::pair<const char*, Bytes> cases[] = {
        {"NotFlv", Bytes{'F', 'W', 'S', 6, 0, 0, 0, 0, 0, 0}},
        {"ShorterThanTheHeader", Bytes{'F', 'L', 'V'}},
        {"CutShort", cutShort},
        {"TagPastTheEnd", pastEnd},
        {"DataOffsetOutside", badOffset},
        {"TagHeaderCutShort", headerCut},
        {"H264", FlvBuilder().Tag(9, {0x17, 0, 0, 0, 0}).Get()},
        {"CodecChanges", FlvBuilder().H263(1, 0, 0).Screen(1, 0, 10).Get()},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_THROW(TFLVSource(Write(bytes, std::string(name) + ".flv")), FormatError) << name;
    }
    // Metadata that lies is only ignored.
    FlvBuilder lying;
    lying.Tag(18, {2, 0, 10, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a', 10, 0xFF, 0xFF, 0xFF, 0xFF, 3})
        .H263(1, 0, 0);
    EXPECT_EQ(TFLVSource(Write(lying.Get(), "lying.flv")).VideoFrameCount(), 1u);
    // A header and no tags: a source without frames.
    EXPECT_EQ(TFLVSource(Write(FlvBuilder().Get(), "empty.flv")).VideoFrameCount(), 0u);
}

// --- Frame steps --------------------------------------------------------------------------

// A video placed from movie frame 2 writes nothing before it, and is first
// placed there with the move flag.
TEST_F(VideoFiles, StartFrameDelaysTheVideo) {
    FlvBuilder flv;
    flv.H263(1, 1, 0).H263(2, 2, 100);
    TFlashMovie movie(0, 0, 3200, 2400, 10);
    TFlashPlaceVideo* place = movie.PlaceVideo(movie.AddVideo(Write(flv.Get())), 1);
    place->StartFrame = 2;
    movie.ShowFrame(4);
    const auto frames = Frames(movie);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].size(), 1u);  // only the DefineVideoStream
    EXPECT_TRUE(frames[1].empty());
    ASSERT_EQ(frames[2].size(), 2u);
    EXPECT_EQ(frames[2][0].tag, tagVideoFrame);
    EXPECT_EQ(Le16(frames[2][0].body, 2), 0);
    EXPECT_EQ(frames[2][1].tag, tagPlaceObject2);
    EXPECT_EQ(frames[2][1].body[0] & 0x01, 0x01);  // PlaceFlagMove
}

TEST_F(VideoFiles, LoopingAndEndingVideos) {
    FlvBuilder flv;
    flv.H263(1, 1, 0).H263(2, 2, 100).H263(2, 3, 200);
    const std::string path = Write(flv.Get());
    for (const bool loop : {true, false}) {
        TFlashMovie movie(0, 0, 3200, 2400, 10);
        TFlashPlaceVideo* place = movie.PlaceVideo(movie.AddVideo(path), 1);
        place->Loop = loop;
        movie.ShowFrame(7);
        std::vector<int> shown;
        for (const auto& frame : Frames(movie)) {
            int number = -1;
            for (const auto& r : frame) {
                if (r.tag == tagVideoFrame) number = Le16(r.body, 2);
            }
            shown.push_back(number);
        }
        EXPECT_EQ(shown, loop ? std::vector<int>({0, 1, 2, 0, 1, 2, 0}) : std::vector<int>({0, 1, 2, -1, -1, -1, -1}));
    }
}

// MPEG-2 Layer III at 22050 Hz in a 12 fps movie: 1838 samples a frame
// (1837.5 to even), LatencySeek 110; the first block carries 4 MP3 frames,
// the next ones 3 or 4; every frame of the sound is carried, in order.
TEST_F(VideoFiles, Mp3SoundFollowsTheFrames) {
    FlvBuilder flv;
    for (int i = 0; i < 6; ++i) flv.H263(i == 0 ? 1 : 2, 0, static_cast<uint32_t>(i * 83));
    flv.Mp3(40);
    TFlashMovie movie(0, 0, 3200, 2400, 12);
    TFlashPlaceVideo* place = movie.PlaceVideo(movie.AddVideo(Write(flv.Get())), 1);
    place->WithSound = true;
    const uint32_t needed = place->FramesNeeded(12);
    EXPECT_GT(needed, 6u);  // the sound outlasts the video
    movie.ShowFrame(static_cast<uint16_t>(needed));
    const auto frames = Frames(movie);
    const Record& head = frames[0][1];
    ASSERT_EQ(head.tag, tagSoundStreamHead);
    EXPECT_EQ(Le16(head.body, 2), 1838);
    EXPECT_EQ(Le16(head.body, 4), 110);
    EXPECT_EQ(place->SamplesPerFrame, 1838);
    std::vector<int> perBlock;
    int carried = 0;
    for (const auto& frame : frames) {
        for (const auto& r : frame) {
            if (r.tag != tagSoundStreamBlock) continue;
            const int count = (static_cast<int>(r.body.size()) - 4) / 104;
            EXPECT_EQ(Le16(r.body, 0), count * 576);
            for (int i = 0; i < count; ++i) EXPECT_EQ(r.body[4 + i * 104 + 4], carried + i);
            carried += count;
            perBlock.push_back(count);
        }
    }
    ASSERT_GE(perBlock.size(), 3u);
    EXPECT_EQ(perBlock[0], 4);
    for (size_t i = 1; i + 1 < perBlock.size(); ++i) EXPECT_TRUE(perBlock[i] == 3 || perBlock[i] == 4) << i;
    EXPECT_EQ(carried, 40);
}

TEST_F(VideoFiles, SoundThatIsNotMp3IsRefused) {
    FlvBuilder flv;
    flv.H263(1, 0, 0).Tag(8, {0xAF, 0x01, 0x00});  // AAC
    TFlashMovie movie(0, 0, 3200, 2400, 12);
    TFlashPlaceVideo* place = movie.PlaceVideo(movie.AddVideo(Write(flv.Get())), 1);
    place->WithSound = true;
    movie.ShowFrame();
    EXPECT_THROW(movie.BuildBody(), ValueError);
}

// Audio flagged as MP3 that holds no frame is named so; MP3 audio that
// changes its rate or channels, or its format, midway is refused where it
// changes.
TEST_F(VideoFiles, Mp3SoundThatIsNotOneStreamIsRefused) {
    FlvBuilder empty;
    empty.H263(1, 0, 0).Tag(8, {0x2E, 0x00, 0x00, 0x00, 0x00});
    TFlashMovie movie(0, 0, 3200, 2400, 12);
    TFlashPlaceVideo* place = movie.PlaceVideo(movie.AddVideo(Write(empty.Get())), 1);
    place->WithSound = true;
    movie.ShowFrame();
    try {
        movie.BuildBody();
        ADD_FAILURE() << "built";
    } catch (const ValueError& error) {
        EXPECT_NE(std::string(error.what()).find("flagged as MP3 (FLV sound format 2), but its audio tags hold no MPEG"),
                  std::string::npos)
            << error.what();
    }

    Bytes stereo = {0x2F};  // a 22 kHz stereo frame after mono ones
    Bytes frame(104, 0);
    frame[0] = 0xFF, frame[1] = 0xF3, frame[2] = 0x40, frame[3] = 0x00;
    stereo.insert(stereo.end(), frame.begin(), frame.end());
    FlvBuilder changing;
    changing.H263(1, 0, 0).Mp3(3).Tag(8, stereo);
    try {
        TFLVSource source(Write(changing.Get(), "changing.flv"));
        ADD_FAILURE() << "taken";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("changes its sample rate or channels at offset"), std::string::npos)
            << error.what();
    }
    FlvBuilder format;
    format.H263(1, 0, 0).Mp3(3).Tag(8, {0xAF, 0x01, 0x00});
    EXPECT_THROW(TFLVSource(Write(format.Get(), "format.flv")), FormatError);
}

TEST_F(VideoFiles, DefineVideoStreamDescribesTheStream) {
    FlvBuilder flv;
    flv.H263(1, 0, 0).H263(2, 0, 100);
    TFlashMovie movie(0, 0, 3200, 2400, 10);
    TFlashVideo* video = movie.AddVideo(Write(flv.Get()));
    video->Smoothing = true;
    movie.ShowFrame();
    const auto frames = Frames(movie);
    ASSERT_EQ(frames[0][0].tag, tagDefineVideoStream);
    EXPECT_EQ(test::ToHex(frames[0][0].body), "01 00 02 00 A0 00 78 00 01 02");
    EXPECT_EQ(movie.Version, 6);
}

}  // namespace
}  // namespace marblewick
