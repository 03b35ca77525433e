// TMPEGaudio: finds the first frame of an MPEG audio file (skipping an ID3v2
// tag) by a sync search confirmed by the next frame's header, decodes it,
// reads a Xing or VBRI header, and derives bit rate, sample rate, frame count
// and play time. It reads at most two windows of the file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/audio/id3_tags.h>

namespace marblewick {

struct TVBRData {
    bool Found = false;
    std::array<char, 4> ID{};
    int32_t Frames = 0;
    int32_t Bytes = 0;
    uint8_t Scale = 0;
    std::array<char, 8> VendorID{};
};

struct TFrameData {
    bool Found = false;
    int32_t Position = 0;
    uint16_t FrameBytes = 0;
    bool ZeroSideInfo = false;
    std::array<uint8_t, 4> Data{};
    uint8_t VersionID = 0;
    uint8_t LayerID = 0;
    bool ProtectionBit = false;
    uint16_t BitRateID = 0;
    uint16_t SampleRateID = 0;
    bool PaddingBit = false;
    bool PrivateBit = false;
    uint8_t ModeID = 0;
    uint8_t ModeExtensionID = 0;
    bool CopyrightBit = false;
    bool OriginalBit = false;
    uint8_t EmphasisID = 0;
};

extern const std::array<const char*, 4> VersionNames;
extern const std::array<const char*, 4> LayerNames;
extern const std::array<const char*, 5> ModeNames;
extern const std::array<const char*, 4> EmphasisNames;
extern const std::array<const char*, 7> EncoderNames;

class TMPEGaudio {
public:
    // Twice the longest frame the formulas give (MPEG 1 Layer II, 384 kbit/s, 32 kHz).
    static constexpr size_t kWindowSize = 3458;
    static constexpr size_t kLastPosition = 1729;

    TMPEGaudio() { Reset(); }
    void Reset();
    // True when the file could be read, also when no frame was found; test
    // FirstFrame.Found for audio parameters.
    bool ReadFromFile(const std::string& fileName);
    bool ReadFromStream(ByteStream& stream);

    int32_t BitRate() const;       // kbit/s
    uint16_t SampleRate() const;   // Hz
    // Throws ArithmeticError when no frame was found.
    int32_t TotalFrames() const;
    double Duration() const;       // seconds

    // Frame length in bytes of a decoded header.
    static uint16_t FrameLength(const TFrameData& frame);
    static bool IsFrameHeader(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
    static void DecodeHeader(const uint8_t header[4], TFrameData& frame);
    static int TableBitRate(const TFrameData& frame);
    static int TableSampleRate(const TFrameData& frame);
    static int FrameCoefficient(const TFrameData& frame);
    static int PaddingSize(const TFrameData& frame);
    static int XingOffset(const TFrameData& frame);
    // Searches a window of which the first `filled` bytes came from the file.
    static void FindFrame(std::span<const uint8_t> window, size_t filled, TFrameData& frame, TVBRData& vbr);

    int32_t FileLength;
    bool WaveHeader;
    TVBRData VBR;
    TFrameData FirstFrame;
    TID3v1 ID3v1;
    TID3v2 ID3v2;
};

// Whether two frame headers belong to one stream: the same version, layer,
// sample rate and channel count.
bool SameMPEGStream(const TFrameData& a, const TFrameData& b);
// The stream a header belongs to, for messages ("MPEG 1 Layer III, 44100 Hz
// stereo").
std::string MPEGStreamName(const TFrameData& frame);

// The audio frames of MPEG audio data found by a walk over their headers.
struct TMPEGFrameList {
    TFrameData First;                // the first audio frame's header
    std::vector<uint32_t> Offsets;   // of every audio frame, then where the last one ends
    bool SkippedHeaderFrame = false; // a leading Xing, Info or VBRI frame was left out
    // Where the walk stopped short of audio that follows (junk between
    // frames, or frames of another rate or channel count), what and where;
    // empty when what follows the last frame is no audio.
    std::string LeftBehind;

    size_t FrameCount() const { return Offsets.empty() ? 0 : Offsets.size() - 1; }
    uint32_t FrameSize(size_t i) const { return Offsets[i + 1] - Offsets[i]; }
    uint32_t Begin() const { return Offsets.empty() ? 0 : Offsets.front(); }
    uint32_t End() const { return Offsets.empty() ? 0 : Offsets.back(); }
};

// Walks the frames of MPEG audio data that lies between the offsets from and
// to of a stream. The first frame is looked for as TMPEGaudio does, in the
// first window from `from` on, confirmed by the header that follows it; then
// each frame's own header gives its length, so padded and VBR frames are cut
// where they really end. The walk stops at the first header that is missing
// or does not match the first frame's version, layer, sample rate and channel
// count (an ID3v1 or APE tag, junk), and at a frame that would run past `to`;
// when three frames in a row follow further on, LeftBehind says so.
// A leading Xing, Info or VBRI frame holds no audio and is left out. No frame
// found gives an empty list. Memory grows with the frames actually present.
TMPEGFrameList ListMPEGFrames(ByteStream& stream, uint64_t from, uint64_t to);

}  // namespace marblewick
