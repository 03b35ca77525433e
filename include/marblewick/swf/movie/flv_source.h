// TFLVSource: what a movie needs of an FLV file to carry its video: where
// each video packet and each MP3 frame of the audio lies in the file, the
// video codec, the picture size and the frame rate. The file stays open for
// the frames to be copied from it when the movie is built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <marblewick/platform/file_stream.h>

namespace marblewick {

// FLV video codec IDs, which SWF shares.
enum FLVVideoCodec : uint8_t {
    codecSorensonH263 = 2,
    codecScreenVideo = 3,
    codecVP6 = 4,
    codecVP6Alpha = 5,
    codecScreenVideo2 = 6,
    codecAVC = 7,
};

// One video packet as a SWF VideoFrame carries it: its bytes in the file
// and its frame type (1 key frame, 2 inter frame, 3 disposable inter frame).
struct TFLVVideoEntry {
    uint32_t Position = 0;
    uint32_t Size = 0;
    uint8_t FrameType = 0;
};

// One MP3 frame of the audio.
struct TFLVAudioEntry {
    uint32_t Position = 0;
    uint16_t Size = 0;
};

class TFLVSource {
public:
    // Reads the header and walks every tag. Throws FormatError for a file
    // that is not FLV, is cut short, has tags that run past its end, or
    // holds video SWF cannot carry (H.264, or a codec that changes);
    // StreamError when it
    // cannot be read. Work and memory grow with the file, never with what
    // its fields claim.
    explicit TFLVSource(const std::string& fileName);

    size_t VideoFrameCount() const { return VideoFrames.size(); }
    size_t AudioFrameCount() const { return AudioFrames.size(); }
    const TFLVVideoEntry& VideoFrame(size_t i) const { return VideoFrames.at(i); }
    const TFLVAudioEntry& AudioFrame(size_t i) const { return AudioFrames.at(i % AudioFrames.size()); }
    // True when the audio is MP3 that SWF can carry (11025, 22050 or 44100 Hz).
    bool HasMP3Audio() const { return !AudioFrames.empty() && AudioFormat == 2; }
    // The MP3 audio's sample rate from its first frame header, 0 without.
    uint32_t MP3SampleRate() const;
    bool MP3Stereo() const { return (FirstMP3Header & 0xC0) != 0xC0; }

    std::shared_ptr<FileStream> Stream;  // shared by the movie objects that copy from it
    std::string FileName;
    std::vector<TFLVVideoEntry> VideoFrames;
    std::vector<TFLVAudioEntry> AudioFrames;  // MP3 frames, when the audio is MP3
    uint8_t CodecID = 0;
    uint8_t PacketPrefix = 0;    // the first video frame's FLV header byte, high nibble
    uint8_t AudioFlags = 0;      // the first audio tag's flags byte
    uint8_t AudioFormat = 0xFF;  // its sound format; 0xFF without audio tags
    uint32_t FirstMP3Header = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
    // From onMetaData, else the video timestamps; 0 when neither gives a rate
    // a movie can state (1/256 up to 255 frames per second).
    double FrameRate = 0;
};

}  // namespace marblewick
