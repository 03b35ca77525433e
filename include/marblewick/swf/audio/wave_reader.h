// TWaveReader: the numbers the movie sound needs of a sound file: format,
// channels, rate, sample size and count, where the sound data lies, play
// time, and for MPEG audio the frame values. Handles RIFF WAVE files (".wav")
// and MP3 files (".mp3"); other names leave every field 0.
#pragma once

#include <cstdint>
#include <string>

namespace marblewick {

class TWaveReader {
public:
    // Reads the file. Throws ArithmeticError when the data makes a value
    // impossible (no MPEG frame, 0 channels or bits per sample, a rate of 0),
    // StreamError when the file vanishes while it is read.
    explicit TWaveReader(const std::string& fileName);

    uint16_t FormatTag = 0;
    uint16_t Channels = 0;
    uint32_t SamplesPerSec = 0;
    uint16_t BitsPerSample = 0;
    int32_t SampleCount = 0;
    int32_t FmtOffset = 0;
    int32_t FmtSize = 0;
    int32_t DataOffset = 0;
    int32_t DataSize = 0;
    uint16_t MPEGSamplesPerFrame = 0;
    uint16_t MPEGFrameSize = 0;
    uint16_t MPEGFrameCount = 0;
    uint16_t BitRate = 0;
    double Duration = 0.0;

    static constexpr uint16_t kFormatMP3File = 336;

private:
    void ReadMPEG(const std::string& fileName, bool mark);
};

// Samples in one MPEG frame by version and layer codes.
uint16_t MPEGSamplesPerFrame(uint8_t versionID, uint8_t layerID);

}  // namespace marblewick
