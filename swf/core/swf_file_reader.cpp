/*
 * Turns the bytes of an FWS or CWS file into one uncompressed image with its header fields read,
 * and steps through tag records one at a time. ReadSwfFile throws when it cannot go on, but
 * records length mismatches it can live with in Notes. Bytes keeps the 8-byte header block in
 * front of the body, so positions in it count from the start of the uncompressed file.
 */
#include "swf/core/swf_file_reader.h"

#include <string>

#include "platform/byte_stream.h"
#include "platform/errors.h"
#include "swf/core/zlib_streams.h"

namespace marblewick {

SwfFileImage ReadSwfFile(std::span<const uint8_t> file) {
    SwfFileImage image;
    const auto startsWith = [&](const char* signature) {
        // Compares only the bytes present, so a file holding just "FW", or nothing, passes the
        // signature test and is reported as too short instead.
        for (size_t i = 0; i < 3 && i < file.size(); ++i) {
            if (file[i] != static_cast<uint8_t>(signature[i])) return false;
        }
        return true;
    };
    const bool compressed = startsWith("CWS");
    const bool plain = startsWith("FWS");
    if (!compressed && !plain) throw FormatError("not an SWF file: the signature is neither FWS nor CWS");
    if (file.size() < 8) {
        throw FormatError("file too short for an SWF header: " + std::to_string(file.size()) + " bytes");
    }
    image.Signature = {static_cast<char>(file[0]), static_cast<char>(file[1]), static_cast<char>(file[2])};
    image.Version = file[3];
    image.FileLength = uint32_t{file[4]} | (uint32_t{file[5]} << 8) | (uint32_t{file[6]} << 16) |
                       (uint32_t{file[7]} << 24);
    if (image.FileLength < 8) {
        image.Notes.push_back("FileLength " + std::to_string(image.FileLength) +
                              " is smaller than the 8-byte header block");
    }

    image.Bytes.assign(file.begin(), file.begin() + 8);
    const auto rest = file.subspan(8);
    if (compressed) {
        // FileLength counts the 8 header bytes, which are not compressed; the test keeps the
        // subtraction from wrapping below 0.
        const size_t limit = image.FileLength > 8 ? image.FileLength - 8 : 0;
        InflateResult inflated = Inflate(rest, limit);
        if (!inflated.complete) {
            throw FormatError("the compressed data ends before its zlib stream does", std::nullopt,
                              file.size());
        }
        if (inflated.trailingInput > 0) {
            image.Notes.push_back(std::to_string(inflated.trailingInput) +
                                  " bytes follow the end of the compressed stream");
        }
        image.Bytes.insert(image.Bytes.end(), inflated.bytes.begin(), inflated.bytes.end());
        if (inflated.excess > 0) {
            image.Notes.push_back("the compressed data holds " + std::to_string(inflated.excess) +
                                  " bytes more than FileLength " + std::to_string(image.FileLength) +
                                  " says; they are ignored");
        } else if (image.Bytes.size() != image.FileLength) {
            image.Notes.push_back("FileLength says " + std::to_string(image.FileLength) +
                                  " bytes, the data inflates to " + std::to_string(image.Bytes.size()));
        }
    } else {
        // The whole rest is kept, even past FileLength; a difference is noted, not cut off.
        image.Bytes.insert(image.Bytes.end(), rest.begin(), rest.end());
        if (image.Bytes.size() != image.FileLength) {
            image.Notes.push_back("FileLength says " + std::to_string(image.FileLength) +
                                  " bytes, the file has " + std::to_string(image.Bytes.size()));
        }
    }

    // The view borrows from image.Bytes, which must not be resized while the view is in use.
    ReadView view(std::span<const uint8_t>(image.Bytes).subspan(8));
    TBitsEngine engine(view);
    try {
        image.FrameSize = engine.ReadRect();
        image.FrameRate = engine.ReadWord();
        image.FrameCount = engine.ReadWord();
    } catch (const FormatError& error) {
        throw FormatError("header cut short: " + error.Reason(), std::nullopt, 8);
    }
    // With 15-bit RECT fields, 5 + 4 * 15 = 65 bits fill 9 bytes and the two words add 4, so
    // BodyOffset is 8 + 13 = 21.
    image.BodyOffset = 8 + static_cast<size_t>(view.Position());
    return image;
}

// Yields the End record itself and false from then on; data that runs out with no End record also
// gives false, without an error. position_ and record change only after the checks have passed, so
// calling again after a throw fails at the same place.
bool RecordWalker::Next(TagRecord& record) {
    if (sawEnd_ || position_ >= bytes_.size()) return false;
    ReadView view(bytes_.subspan(position_));
    TBitsEngine engine(view);
    RecordHeader header;
    try {
        header = ReadRecordHeader(engine);
    } catch (const FormatError&) {
        throw FormatError("record header cut short", std::nullopt, position_);
    }
    const uint64_t left = view.Remaining();
    // Has to come before the subspan below, whose behaviour is undefined past the end; left
    // already excludes the header.
    if (header.BodySize > left) {
        throw FormatError("body length " + std::to_string(header.BodySize) + " runs past the end of the data (" +
                              std::to_string(left) + " bytes left)",
                          header.TagID, position_);
    }
    record.Offset = position_;
    record.Header = header;
    // Body is a window into bytes_, not a copy, so it is valid only as long as that data is.
    record.Body = bytes_.subspan(position_ + header.HeaderSize, header.BodySize);
    position_ += header.HeaderSize + header.BodySize;
    if (header.TagID == tagEnd) sawEnd_ = true;
    return true;
}

}  // namespace marblewick
