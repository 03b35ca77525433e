/*
 * Splits SWF data into tag records, from bytes in memory with RecordWalker or from a plain, zlib
 * or LZMA stream with SwfFileReader. The reader's constructor parses the header and picks the
 * stream that Read draws on through a read-ahead buffer. Next then hands out one record per call,
 * and Finish reads what is left and compares the total with FileLength. Finish belongs after the
 * last Next, since it takes whatever follows the current position as data behind the records.
 * position_ counts uncompressed bytes from the start of the file, so the offsets in records and
 * errors do too.
 */
#include <marblewick/swf/tags/swf_file_reader.h>

#include <algorithm>
#include <string>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/core/swf_header.h>
#include <marblewick/swf/core/lzma_streams.h>
#include <marblewick/swf/core/zlib_streams.h>

namespace marblewick {

// Body is a view into bytes_, not a copy. A failed call leaves position_ where it was, so calling
// again meets the same record and throws again.
bool RecordWalker::Next(TagRecord& record) {
    if (sawEnd_ || position_ >= bytes_.size()) return false;
    ReadView view(bytes_.subspan(position_));
    TBitsEngine engine(view);
    RecordHeader header;
    try {
        header = ReadRecordHeader(engine);
    } catch (const FormatError&) {
        // The low-level error is replaced by one that carries the offset of the record in the
        // whole data.
        throw FormatError("record header cut short", std::nullopt, position_);
    }
    const uint64_t left = view.Remaining();
    // The header is already consumed here: with 10 bytes left at the record, a 2-byte header and a
    // claimed body of 9, left is 8 and this throws.
    if (header.BodySize > left) {
        throw FormatError("body length " + std::to_string(header.BodySize) + " runs past the end of the data (" +
                              std::to_string(left) + " bytes left)",
                          header.TagID, position_);
    }
    record.Offset = position_;
    record.Header = header;
    record.Body = bytes_.subspan(position_ + header.HeaderSize, header.BodySize);
    position_ += header.HeaderSize + header.BodySize;
    // The End record itself is still returned; the call after it gives false.
    if (header.TagID == tagEnd) sawEnd_ = true;
    return true;
}

SwfFileReader::SwfFileReader(ByteStream& file) : file_(file), body_(&file) {
    uint8_t opening[kSwfOpeningSize] = {};
    size_t got = 0;
    // ReadSome may deliver less than asked, so only a return of 0 ends the loop. A file shorter
    // than the opening passes on just the bytes it had.
    while (got < sizeof opening) {
        const size_t n = file_.ReadSome(opening + got, sizeof opening - got);
        if (n == 0) break;
        got += n;
    }
    Header = ReadSwfOpening(std::span<const uint8_t>(opening, got));
    position_ = kSwfOpeningSize;
    if (Header.Lzma()) {
        // The compressed bytes behind the opening. The comparison keeps the unsigned subtraction
        // from wrapping for a very short file.
        const uint64_t held = file_.Size() > kSwfOpeningSize ? file_.Size() - kSwfOpeningSize : 0;
        // FileLength includes the 8 opening bytes, which are not compressed: a FileLength of 100
        // leaves 92 to decode, and one of 8 or less leaves none.
        inflate_ = std::make_unique<LzmaDecodeStream>(file_, Header.FileLength > 8 ? Header.FileLength - 8 : 0, held);
        body_ = inflate_.get();
    } else if (Header.Compressed()) {
        inflate_ = std::make_unique<InflateStream>(file_, Header.FileLength > 8 ? Header.FileLength - 8 : 0);
        body_ = inflate_.get();
    }
    // The frame rectangle takes 5 bits for its field width and four fields,
    // then come the rate and the count.
    uint8_t rest[21] = {};
    // The first byte alone tells the size of the rest, because the field width sits in its top
    // five bits. At the largest width of 31 the rectangle takes 5 + 4 * 31 = 129 bits, so 17
    // bytes, and the rate and count bring it to the 21 that rest holds.
    if (Read(rest, 1) < 1) throw FormatError("header cut short: no frame rectangle", std::nullopt, 8);
    const size_t restSize = SwfHeaderRestSize(rest[0]);
    if (Read(rest + 1, restSize - 1) < restSize - 1) {
        throw FormatError("header cut short: the frame rectangle, rate and count need " + std::to_string(restSize) +
                              " bytes",
                          std::nullopt, 8);
    }
    ReadSwfHeaderRest(std::span<const uint8_t>(rest, restSize), Header);
    position_ = kSwfOpeningSize + restSize;
}

SwfFileReader::~SwfFileReader() = default;

// Returns less than count only when the data has ended; the callers rely on that to detect a cut.
// Bytes read ahead go out first, then the stream is read.
size_t SwfFileReader::Read(uint8_t* buffer, size_t count) {
    constexpr size_t kAhead = 64 * 1024;
    size_t got = std::min(count, aheadEnd_ - aheadAt_);
    std::copy_n(ahead_.data() + aheadAt_, got, buffer);
    aheadAt_ += got;
    try {
        while (got < count) {
            if (count - got >= kAhead) {
                // A large read goes straight into its buffer.
                const size_t n = body_->ReadSome(buffer + got, count - got);
                if (n == 0) break;
                got += n;
                continue;
            }
            // Refilling overwrites ahead_, so a Body that Next handed out from it is valid only
            // until the next read.
            ahead_.resize(kAhead);
            aheadAt_ = 0;
            aheadEnd_ = body_->ReadSome(ahead_.data(), ahead_.size());
            if (aheadEnd_ == 0) break;
            const size_t n = std::min(count - got, aheadEnd_);
            std::copy_n(ahead_.data(), n, buffer + got);
            aheadAt_ = n;
            got += n;
        }
    } catch (const FormatError&) {
        // Marks a failure of the underlying stream, as distinct from the record errors that Next
        // throws itself.
        corrupt_ = true;
        throw;
    }
    return got;
}

// Gives false after End, or when the data stops exactly between two records. Body points into
// ahead_ or buffer_, so a caller that needs it beyond the next call of Next or Finish must copy
// it.
bool SwfFileReader::Next(TagRecord& record) {
    if (sawEnd_) return false;
    uint8_t bytes[6];
    const size_t got = Read(bytes, 2);
    if (got == 0) return false;
    const uint64_t offset = position_;
    if (got < 2) {
        // The bytes of the broken record still count, so the total in Finish matches what the data
        // really held.
        position_ += got;
        throw FormatError("record header cut short", std::nullopt, offset);
    }
    const size_t length = RecordHeaderLength(std::span<const uint8_t>(bytes, 2));
    if (length > 2) {
        if (const size_t n = Read(bytes + 2, length - 2); n < length - 2) {
            position_ += 2 + n;
            // The first two bytes are there, and the tag code is in their top ten bits, so the
            // error can name the tag.
            throw FormatError("record header cut short", static_cast<uint16_t>((bytes[0] | bytes[1] << 8) >> 6), offset);
        }
    }
    const RecordHeader header = DecodeRecordHeader(std::span<const uint8_t>(bytes, length));
    // A body already read ahead is handed out where it lies.
    if (header.BodySize <= aheadEnd_ - aheadAt_) {
        record.Offset = static_cast<size_t>(offset);
        record.Header = header;
        record.Body = std::span<const uint8_t>(ahead_.data() + aheadAt_, header.BodySize);
        aheadAt_ += header.BodySize;
        position_ += header.HeaderSize + header.BodySize;
        if (header.TagID == tagEnd) sawEnd_ = true;
        return true;
    }
    // The body grows with the data that arrives, never with what the
    // header claims.
    buffer_.clear();
    uint64_t left = header.BodySize;
    while (left > 0) {
        // Pieces of 1 MB at most: a header that claims 4 GB in front of 10 bytes costs one piece
        // before the error.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, 1u << 20));
        const size_t old = buffer_.size();
        buffer_.resize(old + piece);
        const size_t n = Read(buffer_.data() + old, piece);
        // Trimmed to what arrived, so that buffer_.size() below is the true number of body bytes.
        buffer_.resize(old + n);
        if (n < piece) {
            position_ += header.HeaderSize + buffer_.size();  // what the data held of the record
            throw FormatError("body length " + std::to_string(header.BodySize) + " runs past the end of the data (" +
                                  std::to_string(buffer_.size()) + " bytes left)",
                              header.TagID, offset);
        }
        left -= piece;
    }
    record.Offset = static_cast<size_t>(offset);
    record.Header = header;
    record.Body = buffer_;
    position_ += header.HeaderSize + header.BodySize;
    if (header.TagID == tagEnd) sawEnd_ = true;
    return true;
}

std::vector<std::string> SwfFileReader::Finish() {
    const uint32_t FileLength = Header.FileLength;
    std::vector<std::string> notes;
    if (!sawEnd_) notes.push_back("the records end without an End tag");
    // What follows the End tag, counted up to FileLength at most, and only
    // so far: no player reads past End, so a flood of data there (a zlib
    // bomb behind a small movie) is named, not inflated to its end.
    uint64_t after = 0;
    std::vector<uint8_t> scratch(64 * 1024);
    afterEnd_.clear();
    // The loop stops once the count is over the limit, so it reads at most one scratch buffer too
    // many.
    for (size_t n; after <= kCountedAfterEnd && (n = Read(scratch.data(), scratch.size())) > 0;) {
        after += n;
        if (after <= kCountedAfterEnd) afterEnd_.insert(afterEnd_.end(), scratch.begin(), scratch.begin() + n);
    }
    // The bytes are kept whole or not at all, never as a cut-off part.
    if (after > kCountedAfterEnd) afterEnd_.clear();
    if (sawEnd_ && after > kCountedAfterEnd) {
        notes.push_back("more than " + std::to_string(kCountedAfterEnd) + " bytes follow the End tag (FileLength says " +
                        std::to_string(FileLength) + "); they are not read");
        // The data was not read to its end, so its total is unknown and the length checks below
        // would mean nothing.
        return notes;
    }
    if (sawEnd_ && after > 0) notes.push_back(std::to_string(after) + " bytes follow the End tag");
    const uint64_t total = position_ + after;
    if (inflate_) {
        if (FileLength < 8) {
            notes.push_back("FileLength " + std::to_string(FileLength) + " is smaller than the 8-byte header block");
        }
        // The order matters: first a stream stopped by the limit with more to give, then one that
        // ran out early. Only a complete stream has a total worth comparing with FileLength.
        if (total >= FileLength && !inflate_->Complete() && inflate_->HoldsMoreThanLimit()) {
            notes.push_back("the compressed data holds more than FileLength " + std::to_string(FileLength) +
                            " says; the rest is not read");
        } else if (!inflate_->Complete()) {
            cutShort_ = true;
            notes.push_back(Header.Lzma() ? "the compressed data ends before FileLength's worth is decoded"
                                          : "the compressed data ends before its zlib stream does");
        } else {
            if (total != FileLength) {
                lengthDisagrees_ = true;
                notes.push_back("FileLength says " + std::to_string(FileLength) + " bytes, the data inflates to " +
                                std::to_string(total));
            }
            if (const uint64_t trailing = inflate_->TrailingInput(); trailing > 0) {
                notes.push_back(std::to_string(trailing) + " bytes follow the end of the compressed stream");
            }
        }
    } else if (total != FileLength) {
        lengthDisagrees_ = true;
        notes.push_back("FileLength says " + std::to_string(FileLength) + " bytes, the file has " + std::to_string(total));
    }
    return notes;
}

}  // namespace marblewick
