// LZMA compression for "ZWS" files. After the file's 8-byte opening come
// the length of the compressed data (4 bytes, little-endian), the 5 bytes
// of LZMA properties (the lc/lp/pb byte and the dictionary size), and the
// LZMA data, which decodes to the rest of the file: FileLength - 8 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/swf/core/zlib_streams.h>

namespace marblewick {

// The bytes between the opening and the LZMA data.
constexpr size_t kLzmaPrefixSize = 9;

// Compresses data at LZMA's default level (6) and writes the prefix and the
// LZMA data, without an end marker (the file length gives the size). The
// dictionary is no larger than the data needs, so that a reader's is not
// either.
void LzmaCompressWhole(std::span<const uint8_t> data, ByteStream& out);

// A read-only stream of what the LZMA data of a "ZWS" file decodes to, read
// from input (placed just after the opening) as it is asked for, up to
// `size` bytes of output: the data may end there or with an end marker.
// Memory is two fixed buffers and the decoder's dictionary, which is never
// larger than the output (`size`), nor than kMaxLzmaRatio times the input
// the file holds, however large the properties say it is.
class LzmaDecodeStream : public DecodedStream {
public:
    // Reads the prefix; throws FormatError for one cut short or properties
    // out of range. inputSize: the bytes the file holds after the opening.
    LzmaDecodeStream(ByteStream& input, uint64_t size, uint64_t inputSize);
    ~LzmaDecodeStream() override;
    LzmaDecodeStream(const LzmaDecodeStream&) = delete;
    LzmaDecodeStream& operator=(const LzmaDecodeStream&) = delete;

    // Corrupt data throws FormatError: what decodes before it is delivered
    // first, and the error comes with the next read.
    size_t ReadSome(void* buffer, size_t count) override;
    void Write(const void* data, size_t count) override;  // throws StreamError
    uint64_t Position() const override { return delivered_; }
    void Seek(uint64_t position) override;  // forward only
    uint64_t Size() const override { return size_; }

    bool Complete() const override { return complete_; }
    // The size is the decoder's: it never decodes past it.
    bool HoldsMoreThanLimit() override { return false; }
    uint64_t TrailingInput() const override;

    // What the prefix says of the compressed data's length.
    uint32_t CompressedLength = 0;

private:
    void FinishAtSize();

    ByteStream& input_;  // not owned
    struct Decoder;  // the library's stream state
    std::unique_ptr<Decoder> decoder_;
    std::vector<uint8_t> in_;
    uint64_t size_;
    uint64_t delivered_ = 0;
    bool complete_ = false;
    bool inputEnded_ = false;
    std::string corrupt_;
};

// LZMA packs a movie's data by far less than this: a dictionary beyond this
// many times the input cannot be needed.
constexpr uint64_t kMaxLzmaRatio = 8192;

}  // namespace marblewick
