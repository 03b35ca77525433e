/*
 * Finds chunks by hopping from header to header, without reading the data between them.
 * FindRiffForm searches the top level of the stream; its result is the parent FindSubChunk
 * expects, with DataOffset on the first sub-chunk header. Both move the stream's position and do
 * not restore it.
 */
#include "platform/riff_chunks.h"

#include <algorithm>
#include <cstring>

namespace marblewick {
namespace {

struct ChunkHeader {
    char id[4];
    uint64_t size;
};

// Reads the chunk header at offset; false when fewer than 8 bytes remain.
bool ReadHeader(ByteStream& stream, uint64_t offset, uint64_t end, ChunkHeader& header) {
    if (offset + 8 > end) return false;
    stream.Seek(offset);
    uint8_t bytes[8];
    if (stream.ReadSome(bytes, 8) != 8) return false;
    std::memcpy(header.id, bytes, 4);
    header.size = uint64_t{bytes[4]} | (uint64_t{bytes[5]} << 8) | (uint64_t{bytes[6]} << 16) |
                  (uint64_t{bytes[7]} << 24);
    return true;
}

// With data at 20, a stated size of 100 and end at 50, DataSize becomes 30 while StatedSize stays
// 100.
RiffChunk MakeChunk(uint64_t dataOffset, uint64_t statedSize, uint64_t end) {
    return RiffChunk{dataOffset, std::min(statedSize, end - std::min(end, dataOffset)), statedSize};
}

// Every step moves forward by at least 8 bytes, so walks end within the data.
uint64_t Next(uint64_t offset, uint64_t size) { return offset + 8 + size + (size & 1); }

}  // namespace

std::optional<RiffChunk> FindRiffForm(ByteStream& stream, const char formType[4]) {
    const uint64_t end = stream.Size();
    ChunkHeader header{};
    // A chunk of size 5 at offset 12 leads to 26: 8 header bytes, 5 of data, 1 of padding.
    for (uint64_t offset = 0; ReadHeader(stream, offset, end, header); offset = Next(offset, header.size)) {
        if (std::memcmp(header.id, "RIFF", 4) != 0 || offset + 12 > end) continue;
        char form[4];
        stream.Seek(offset + 8);
        if (stream.ReadSome(form, 4) != 4) return std::nullopt;
        if (std::memcmp(form, formType, 4) != 0) continue;
        const RiffChunk riff = MakeChunk(offset + 8, header.size, end);
        // The sub-chunks start after the form type.
        if (riff.DataSize < 4) return std::nullopt;
        return RiffChunk{riff.DataOffset + 4, riff.DataSize - 4, header.size >= 4 ? header.size - 4 : 0};
    }
    return std::nullopt;
}

std::optional<RiffChunk> FindSubChunk(ByteStream& stream, const RiffChunk& parent, const char id[4]) {
    // The bound is the data held, not StatedSize, so a truncated parent ends the search early.
    const uint64_t end = parent.DataOffset + parent.DataSize;
    ChunkHeader header{};
    for (uint64_t offset = parent.DataOffset; ReadHeader(stream, offset, end, header);
         offset = Next(offset, header.size)) {
        if (std::memcmp(header.id, id, 4) == 0) return MakeChunk(offset + 8, header.size, end);
    }
    return std::nullopt;
}

}  // namespace marblewick
