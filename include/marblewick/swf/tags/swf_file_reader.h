// Reading an SWF file: the header (inflating a "CWS" file) and a walk over
// its records. SwfFileReader streams: it holds one record at a time, so its
// memory is bounded by the largest record, whatever the file's length.
// RecordWalker walks the records of a body held in memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/core/bits_engine.h>
#include <marblewick/swf/core/swf_header.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

// One tag record of a file or a body.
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

class DecodedStream;

// Reads a file record by record from a stream, inflating a "CWS" file (or
// decoding a "ZWS" file) as it goes: never more than FileLength, and never a record beyond the data that
// is really there.
class SwfFileReader {
public:
    // Reads the header. Throws FormatError for a bad signature, a header cut
    // short or corrupt compressed data.
    explicit SwfFileReader(ByteStream& file);
    ~SwfFileReader();
    SwfFileReader(const SwfFileReader&) = delete;
    SwfFileReader& operator=(const SwfFileReader&) = delete;

    // The next record; its body stays valid until the next call. False after
    // the End tag or at the end of the data. A record cut short throws
    // FormatError with its tag code and offset, as does corrupt compressed
    // data (CorruptData() then says so); the walk cannot go on after either.
    bool Next(TagRecord& record);
    bool SawEnd() const { return sawEnd_; }
    // Offset of the next record in the file as if uncompressed.
    uint64_t Position() const { return position_; }
    bool CorruptData() const { return corrupt_; }
    // After the walk: what the data says against the header (FileLength,
    // bytes after the End tag, compressed data beyond FileLength), reading
    // at most up to FileLength, and past the End tag kCountedAfterEnd bytes
    // at most. CutShort() then tells whether a compressed stream ended
    // before its end.
    std::vector<std::string> Finish();
    static constexpr uint64_t kCountedAfterEnd = 1 << 20;
    bool CutShort() const { return cutShort_; }
    // After Finish: the bytes that follow the End tag (kept while no more
    // than kCountedAfterEnd), and whether FileLength disagrees with the
    // length of the data as read.
    const std::vector<uint8_t>& AfterEnd() const { return afterEnd_; }
    bool LengthDisagrees() const { return lengthDisagrees_; }

    SwfHeader Header;

private:
    size_t Read(uint8_t* buffer, size_t count);

    ByteStream& file_;  // not owned
    std::unique_ptr<DecodedStream> inflate_;  // zlib or LZMA
    ByteStream* body_;  // file_ or inflate_: not owned
    std::vector<uint8_t> buffer_;
    // Bytes read ahead of the records, so that short reads (record headers,
    // small bodies) cost a copy rather than a read of the stream below.
    std::vector<uint8_t> ahead_;
    size_t aheadAt_ = 0;
    size_t aheadEnd_ = 0;
    uint64_t position_ = 0;
    bool sawEnd_ = false;
    bool corrupt_ = false;
    bool cutShort_ = false;
    bool lengthDisagrees_ = false;
    std::vector<uint8_t> afterEnd_;
};

}  // namespace marblewick
