// TBasedSWFStream: an SWF file minus its tags. It owns the body stream that a
// derived class fills in BuildBody, holds the header fields, and writes the
// file plain ("FWS") or zlib-compressed ("CWS") through WriteSwfFile.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/core/swf_header.h>

namespace marblewick {

class TBasedSWFStream {
public:
    TBasedSWFStream();
    TBasedSWFStream(int32_t left, int32_t top, int32_t right, int32_t bottom, float frameRate);
    virtual ~TBasedSWFStream() = default;
    TBasedSWFStream(const TBasedSWFStream&) = delete;
    TBasedSWFStream& operator=(const TBasedSWFStream&) = delete;

    // Fills Body with every tag of the file, the End tag included.
    virtual void BuildBody() = 0;

    // Writes the file to path: to a temporary file beside it first, renamed
    // over path once complete, so a failed save leaves an old file intact.
    // A body not yet built is built first.
    void SaveToFile(const std::string& path);
    void SaveToStream(ByteStream& output);
    // The header the file is written with (FileLength as last written).
    SwfHeader Header() const;
    uint32_t HeaderSize() const;

    void SetCompressed(bool value);
    void SetVersion(uint8_t value);
    void SetPixelUnits(bool value);
    void SetFrameRate(float rate) { FrameRate = FloatToFixed8(rate); }
    float GetFrameRate() const { return Fixed8ToFloat(FrameRate); }

    MemoryStream Body;
    bool Compressed = false;
    uint8_t PixelMultiplier = 1;
    bool PixelUnits = false;
    std::array<char, 3> Signature{'F', 'W', 'S'};
    uint8_t Version = 5;
    uint32_t FileLength = 0;
    TRect FrameSize;
    uint16_t FrameRate = 0;
    uint16_t FrameCount = 0;
};

}  // namespace marblewick
