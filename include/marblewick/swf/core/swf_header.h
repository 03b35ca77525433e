// The container of an SWF file: the header, and the one writer and the one
// reader of it. The header opens with the signature ("FWS" plain, "CWS"
// zlib-compressed, "ZWS" LZMA-compressed), the version and the length of the
// whole file as if uncompressed; the frame rectangle, rate and count follow,
// compressed with the records in a compressed file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/core/bits_engine.h>

namespace marblewick {

struct SwfHeader {
    std::array<char, 3> Signature{'F', 'W', 'S'};
    uint8_t Version = 0;
    uint32_t FileLength = 0;
    TSWFRectRec FrameSize;  // as stored: Xmin, Xmax, Ymin, Ymax
    // The width the rectangle's fields are stored in; 0: the narrowest
    // that holds them, as a writer takes.
    uint8_t FrameSizeBits = 0;
    uint16_t FrameRate = 0;  // 8.8 fixed point
    uint16_t FrameCount = 0;

    // "CWS" or "ZWS".
    bool Compressed() const { return Signature[0] == 'C' || Signature[0] == 'Z'; }
    bool Lzma() const { return Signature[0] == 'Z'; }
};

// The opening block: signature, version and file length.
constexpr size_t kSwfOpeningSize = 8;

// The bytes of the header after the opening block: the rectangle, the rate
// and the count.
uint32_t SwfHeaderRestSize(const SwfHeader& header);

// Writes a whole file: the header, with FileLength set from the body, then
// the body (every record, End included), compressed with the rest of the
// header for "CWS" (zlib) and "ZWS" (LZMA). The signature and version are written as given. The
// body is left as it was. Throws ValueError for a file longer than a file
// length can state or a FrameSizeBits too narrow for the rectangle.
void WriteSwfFile(ByteStream& out, SwfHeader& header, MemoryStream& body);

// Reads the opening block from got bytes. Throws FormatError for a bad
// signature or a block cut short.
SwfHeader ReadSwfOpening(std::span<const uint8_t> opening);

// The length of the rest of the header, from its first byte (which holds the
// width of the rectangle's fields).
size_t SwfHeaderRestSize(uint8_t firstByte);

// Reads the rest of the header into header from its bytes, as many as
// SwfHeaderRestSize says.
void ReadSwfHeaderRest(std::span<const uint8_t> rest, SwfHeader& header);

}  // namespace marblewick
