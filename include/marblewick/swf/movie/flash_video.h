// Video in a movie: TFlashVideo, the character of a video stream fed from
// an FLV file, and TFlashPlaceVideo, its placement, which writes before
// every frame it covers the frame's VideoFrame, its MP3 audio as stream
// sound, and a PlaceObject2 that moves the video on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <marblewick/swf/movie/flv_source.h>
#include <marblewick/swf/movie/place_object.h>

namespace marblewick {

class TFlashVideo : public TFlashIDObject {
public:
    // Reads the FLV file; throws as TFLVSource does.
    explicit TFlashVideo(const std::string& fileName);

    void Assign(const TBasedSWFObject& source) override;
    // What the codec of the video needs (VideoCodecVersion).
    uint8_t RequiredVersion() const override;
    // The DefineVideoStream of the character.
    void WriteTag(TBitsEngine& engine) override;

    std::shared_ptr<TFLVSource> Source;  // shared by copies
    bool Smoothing = false;
};

class TFlashPlaceVideo : public TFlashPlaceObject {
public:
    // What the callbacks are told of the frame being written.
    struct FrameInfo {
        uint16_t Frame = 0;  // movie frame - StartFrame
        uint16_t CharacterID = 0;
        uint16_t Depth = 0;
    };
    using PlaceFrameHandler = std::function<void(TBitsEngine& engine, const FrameInfo& info, TFlashPlaceObject& place)>;
    using WriteFrameHandler = std::function<void(TBitsEngine& engine, const FrameInfo& info)>;

    TFlashPlaceVideo(TFlashVideo* video, uint16_t depth);

    void Assign(const TBasedSWFObject& source) override;
    // Written through FrameStep, not as an object of the list.
    void WriteTag(TBitsEngine&) override {}

    // Writes what belongs before the ShowFrame of movie frame f (0-based):
    // at frame 0 with sound the stream head; then, from StartFrame on, the
    // audio block, the VideoFrame and the placement. Past the video's last
    // frame without Loop only the audio goes on, until it is all carried.
    // Throws ValueError when WithSound is set and the FLV audio is
    // not MP3 at 11025, 22050 or 44100 Hz.
    void FrameStep(TBitsEngine& engine, uint16_t f);
    // The movie frames it takes to show every video frame once and carry
    // every audio frame (with WithSound), at frameRate.
    uint32_t FramesNeeded(float frameRate) const;

    TFlashVideo& Video() const { return *static_cast<TFlashVideo*>(Character); }

    bool Loop = false;
    bool WithSound = false;
    PlaceFrameHandler OnPlaceFrame;
    uint16_t StartFrame = 0;
    WriteFrameHandler OnWriteFrame;
    int32_t AudioSampleRate = 0;
    uint32_t AudioIndex = 0;
    uint16_t SampleCarry = 0;
    int32_t SamplesPerFrame = 0;
    int32_t SamplesPerMP3Frame = 0;

private:
    void WriteSoundHead(TBitsEngine& engine, float frameRate);
    void WriteAudioBlock(TBitsEngine& engine, bool firstFrame);
    void WriteVideoFrame(TBitsEngine& engine, size_t index);
};

// The samples of one MP3 frame of the audio whose first header is given.
int32_t SamplesPerMP3FrameOf(uint32_t firstHeader);

}  // namespace marblewick
