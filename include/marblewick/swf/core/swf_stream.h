// TBasedSWFStream: an SWF file minus its tags. It owns the body stream that a
// derived class fills in BuildBody, holds the header fields, and writes the
// file plain ("FWS"), zlib-compressed ("CWS") or LZMA-compressed ("ZWS")
// through WriteSwfFile.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/core/swf_header.h>

namespace marblewick {

// How a movie's file is compressed, and the version each form needs of the
// players: zlib from 6, LZMA from 13.
enum class SwfCompression : uint8_t { None, Zlib, Lzma };
uint8_t CompressionVersion(SwfCompression compression);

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

    // Sets the compression and raises the version to what it needs.
    void SetCompression(SwfCompression value);
    // zlib or none.
    void SetCompressed(bool value) { SetCompression(value ? SwfCompression::Zlib : SwfCompression::None); }
    // The version, never below what the compression needs.
    void SetVersion(uint8_t value);
    void SetPixelUnits(bool value);
    void SetFrameRate(float rate) { FrameRate = FloatToFixed8(rate); }
    float GetFrameRate() const { return Fixed8ToFloat(FrameRate); }

    MemoryStream Body;
    SwfCompression Compression = SwfCompression::None;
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
