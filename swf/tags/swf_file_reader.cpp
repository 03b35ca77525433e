#include <marblewick/swf/tags/swf_file_reader.h>

#include <string>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/core/zlib_streams.h>

namespace marblewick {

SwfFileImage ReadSwfFile(std::span<const uint8_t> file) {
    SwfFileImage image;
    const auto startsWith = [&](const char* signature) {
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
        image.Bytes.insert(image.Bytes.end(), rest.begin(), rest.end());
        if (image.Bytes.size() != image.FileLength) {
            image.Notes.push_back("FileLength says " + std::to_string(image.FileLength) +
                                  " bytes, the file has " + std::to_string(image.Bytes.size()));
        }
    }

    ReadView view(std::span<const uint8_t>(image.Bytes).subspan(8));
    TBitsEngine engine(view);
    try {
        image.FrameSize = engine.ReadRect();
        image.FrameRate = engine.ReadWord();
        image.FrameCount = engine.ReadWord();
    } catch (const FormatError& error) {
        throw FormatError("header cut short: " + error.Reason(), std::nullopt, 8);
    }
    image.BodyOffset = 8 + static_cast<size_t>(view.Position());
    return image;
}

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
    if (header.BodySize > left) {
        throw FormatError("body length " + std::to_string(header.BodySize) + " runs past the end of the data (" +
                              std::to_string(left) + " bytes left)",
                          header.TagID, position_);
    }
    record.Offset = position_;
    record.Header = header;
    record.Body = bytes_.subspan(position_ + header.HeaderSize, header.BodySize);
    position_ += header.HeaderSize + header.BodySize;
    if (header.TagID == tagEnd) sawEnd_ = true;
    return true;
}

SwfFileReader::SwfFileReader(ByteStream& file) : file_(file), body_(&file) {
    uint8_t header[8] = {};
    size_t got = 0;
    while (got < sizeof header) {
        const size_t n = file_.ReadSome(header + got, sizeof header - got);
        if (n == 0) break;
        got += n;
    }
    const auto startsWith = [&](const char* signature) {
        for (size_t i = 0; i < 3 && i < got; ++i) {
            if (header[i] != static_cast<uint8_t>(signature[i])) return false;
        }
        return true;
    };
    const bool compressed = startsWith("CWS");
    if (!compressed && !startsWith("FWS")) throw FormatError("not an SWF file: the signature is neither FWS nor CWS");
    if (got < 8) throw FormatError("file too short for an SWF header: " + std::to_string(got) + " bytes");
    Signature = {static_cast<char>(header[0]), static_cast<char>(header[1]), static_cast<char>(header[2])};
    Version = header[3];
    FileLength = uint32_t{header[4]} | (uint32_t{header[5]} << 8) | (uint32_t{header[6]} << 16) |
                 (uint32_t{header[7]} << 24);
    position_ = 8;
    if (compressed) {
        inflate_ = std::make_unique<InflateStream>(file_, FileLength > 8 ? FileLength - 8 : 0);
        body_ = inflate_.get();
    }
    // The frame rectangle takes 5 bits for its field width and four fields,
    // then come the rate and the count.
    uint8_t frame[21] = {};
    if (Read(frame, 1) < 1) throw FormatError("header cut short: no frame rectangle", std::nullopt, 8);
    const int nbits = frame[0] >> 3;
    const size_t rectBytes = (5 + 4 * static_cast<size_t>(nbits) + 7) / 8;
    if (Read(frame + 1, rectBytes + 3) < rectBytes + 3) {
        throw FormatError("header cut short: the frame rectangle, rate and count need " +
                              std::to_string(rectBytes + 4) + " bytes",
                          std::nullopt, 8);
    }
    ReadView view(std::span<const uint8_t>(frame, rectBytes + 4));
    TBitsEngine engine(view);
    FrameSize = engine.ReadRect();
    FrameSizeBits = static_cast<uint8_t>(nbits);
    FrameRate = engine.ReadWord();
    FrameCount = engine.ReadWord();
    position_ = 8 + rectBytes + 4;
}

SwfFileReader::~SwfFileReader() = default;

size_t SwfFileReader::Read(uint8_t* buffer, size_t count) {
    size_t got = 0;
    try {
        while (got < count) {
            const size_t n = body_->ReadSome(buffer + got, count - got);
            if (n == 0) break;
            got += n;
        }
    } catch (const FormatError&) {
        corrupt_ = true;
        throw;
    }
    return got;
}

bool SwfFileReader::Next(TagRecord& record) {
    if (sawEnd_) return false;
    uint8_t bytes[6];
    const size_t got = Read(bytes, 2);
    if (got == 0) return false;
    const uint64_t offset = position_;
    if (got < 2) {
        position_ += got;
        throw FormatError("record header cut short", std::nullopt, offset);
    }
    RecordHeader header;
    const uint16_t word = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    header.TagID = static_cast<uint16_t>(word >> 6);
    header.BodySize = word & 0x3F;
    header.HeaderSize = 2;
    if (header.BodySize == 63) {
        if (const size_t n = Read(bytes + 2, 4); n < 4) {
            position_ += 2 + n;
            throw FormatError("record header cut short", header.TagID, offset);
        }
        header.BodySize = uint32_t{bytes[2]} | (uint32_t{bytes[3]} << 8) | (uint32_t{bytes[4]} << 16) |
                          (uint32_t{bytes[5]} << 24);
        header.HeaderSize = 6;
    }
    // The body grows with the data that arrives, never with what the
    // header claims.
    buffer_.clear();
    uint64_t left = header.BodySize;
    while (left > 0) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, 1u << 20));
        const size_t old = buffer_.size();
        buffer_.resize(old + piece);
        const size_t n = Read(buffer_.data() + old, piece);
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
    std::vector<std::string> notes;
    if (!sawEnd_) notes.push_back("the records end without an End tag");
    // What follows the End tag, counted up to FileLength at most.
    uint64_t after = 0;
    std::vector<uint8_t> scratch(64 * 1024);
    for (size_t n; (n = Read(scratch.data(), scratch.size())) > 0;) after += n;
    if (sawEnd_ && after > 0) notes.push_back(std::to_string(after) + " bytes follow the End tag");
    const uint64_t total = position_ + after;
    if (inflate_) {
        if (FileLength < 8) {
            notes.push_back("FileLength " + std::to_string(FileLength) + " is smaller than the 8-byte header block");
        }
        if (total >= FileLength && !inflate_->Complete() && inflate_->HoldsMoreThanLimit()) {
            notes.push_back("the compressed data holds more than FileLength " + std::to_string(FileLength) +
                            " says; the rest is not read");
        } else if (!inflate_->Complete()) {
            cutShort_ = true;
            notes.push_back("the compressed data ends before its zlib stream does");
        } else {
            if (total != FileLength) {
                notes.push_back("FileLength says " + std::to_string(FileLength) + " bytes, the data inflates to " +
                                std::to_string(total));
            }
            if (const uint64_t trailing = inflate_->TrailingInput(); trailing > 0) {
                notes.push_back(std::to_string(trailing) + " bytes follow the end of the compressed stream");
            }
        }
    } else if (total != FileLength) {
        notes.push_back("FileLength says " + std::to_string(FileLength) + " bytes, the file has " + std::to_string(total));
    }
    return notes;
}

}  // namespace marblewick
