// Reading an SWF file: the header (inflating a "CWS" file) and a walk over
// its record headers. Tag bodies are handed out as views of their bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "swf/core/bits_engine.h"
#include "swf/tags/tag_base.h"

namespace marblewick {

struct SwfFileImage {
    std::array<char, 3> Signature{};
    uint8_t Version = 0;
    uint32_t FileLength = 0;
    TRect FrameSize;
    uint16_t FrameRate = 0;
    uint16_t FrameCount = 0;
    // The file as if uncompressed: the first eight bytes as read, then the
    // rest (inflated for "CWS").
    std::vector<uint8_t> Bytes;
    // Offset of the first tag record within Bytes.
    size_t BodyOffset = 0;
    // Problems that do not stop reading, such as a FileLength that disagrees
    // with the data.
    std::vector<std::string> Notes;
};

// Reads and checks the header. Throws FormatError for a bad signature, a
// header cut short, or a corrupt compressed stream. Memory grows with the
// data actually present, never with what FileLength claims.
SwfFileImage ReadSwfFile(std::span<const uint8_t> file);

// One tag record inside an image.
struct TagRecord {
    size_t Offset = 0;  // of the record header, within the uncompressed file
    RecordHeader Header;
    std::span<const uint8_t> Body;
};

// Walks the records of a body: Next() gives each record in turn, and none
// after the End tag or the end of the data. A header cut short or a length
// past the end of the data throws FormatError; the walk cannot go on after
// that.
class RecordWalker {
public:
    RecordWalker(std::span<const uint8_t> bytes, size_t start) : bytes_(bytes), position_(start) {}
    bool Next(TagRecord& record);
    size_t Position() const { return position_; }
    bool SawEnd() const { return sawEnd_; }

private:
    std::span<const uint8_t> bytes_;
    size_t position_;
    bool sawEnd_ = false;
};

}  // namespace marblewick
