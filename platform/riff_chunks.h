// Walking the chunks of a RIFF file: 4-character identifier, 32-bit
// little-endian size, data, padded to an even length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <marblewick/platform/byte_stream.h>

namespace marblewick {

struct RiffChunk {
    uint64_t DataOffset = 0;  // from the start of the file
    uint64_t DataSize = 0;    // as much of the stated size as the file holds
    uint64_t StatedSize = 0;  // the size field as written
};

// The data of the first top-level RIFF chunk of the given form type ("WAVE"),
// that is: the sub-chunks after the form type. Returns nothing when there is
// none. Never reads past the stream.
std::optional<RiffChunk> FindRiffForm(ByteStream& stream, const char formType[4]);

// The first sub-chunk with the identifier inside a chunk's data, searching
// the whole chunk.
std::optional<RiffChunk> FindSubChunk(ByteStream& stream, const RiffChunk& parent, const char id[4]);

}  // namespace marblewick
