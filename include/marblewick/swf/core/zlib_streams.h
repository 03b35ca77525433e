// zlib (RFC 1950) compression for "CWS" files.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <marblewick/platform/byte_stream.h>

struct z_stream_s;

namespace marblewick {

// The zlib stream of data at zlib's default level (6), by libdeflate, which
// is faster and smaller. Data of up to 64 KiB is also deflated by zlib, and
// the smaller stream is kept. Data of 512 KiB or more is deflated in pieces
// of about 2 MiB, on as many threads as there are processors to run them,
// joined into the one stream; the cut depends on the size alone, so the
// bytes are the same on every machine. Data of 1 MiB or more that is mostly
// compressed already (MP3 frames, JPEG data, zlib bitmaps: 64 KiB blocks
// whose sample libdeflate's fastest level cannot take 5% off) is stored
// where it is compressed and deflated by zlib elsewhere, in one stream. The
// stream goes to out.
void DeflateWhole(std::span<const uint8_t> data, ByteStream& out);

// A write-only stream that deflates what it is given, at zlib's default
// level, into another stream. Input is gathered into pieces before it reaches
// zlib. Finish() ends the zlib stream; a stream dropped without Finish()
// writes nothing more.
class DeflateStream : public ByteStream {
public:
    explicit DeflateStream(ByteStream& output);
    ~DeflateStream() override;
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    size_t ReadSome(void* buffer, size_t count) override;  // throws StreamError
    void Write(const void* data, size_t count) override;
    uint64_t Position() const override { return total_in_; }
    void Seek(uint64_t position) override;  // throws StreamError
    uint64_t Size() const override { return total_in_; }

    void Finish();

private:
    void Deflate(const uint8_t* data, size_t count, int flush);

    ByteStream& output_;  // not owned
    std::unique_ptr<z_stream_s> zs_;
    std::vector<uint8_t> pending_;
    std::vector<uint8_t> out_;
    uint64_t total_in_ = 0;
    bool finished_ = false;
};

// deflate packs at most about 1032 bytes into one: data that claims to
// inflate to more than this many times its size cannot be right.
constexpr uint64_t kMaxInflateRatio = 1032;

// What inflating a zlib stream gave.
struct InflateResult {
    std::vector<uint8_t> bytes;
    bool complete = false;          // the zlib stream ended properly
    uint64_t excess = 0;            // bytes the stream held beyond the limit
    size_t trailingInput = 0;       // input bytes left after the end of the stream
};

// A read-only stream of what compressed data decodes to, with what a reader
// of the container asks of it once the records are read.
class DecodedStream : public ByteStream {
public:
    // The compressed data ended properly.
    virtual bool Complete() const = 0;
    // After the limit was reached: whether the data holds more output.
    virtual bool HoldsMoreThanLimit() = 0;
    // Input bytes after the end of the compressed data (once Complete()).
    virtual uint64_t TrailingInput() const = 0;
};

// A read-only stream of what one zlib stream inflates to, read from another
// stream as it is asked for: memory stays at two fixed buffers whatever the
// size of the data. Reading stops at `limit` bytes of output.
class InflateStream : public DecodedStream {
public:
    InflateStream(ByteStream& input, uint64_t limit);
    ~InflateStream() override;
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    // Corrupt data throws FormatError: what inflates before it is delivered
    // first, and the error comes with the next read.
    size_t ReadSome(void* buffer, size_t count) override;
    void Write(const void* data, size_t count) override;  // throws StreamError
    uint64_t Position() const override { return delivered_; }
    void Seek(uint64_t position) override;  // forward only, by reading; throws StreamError backwards
    uint64_t Size() const override { return limit_; }

    // The zlib stream has ended properly.
    bool Complete() const override { return complete_; }
    // Inflates at most one more byte to tell.
    bool HoldsMoreThanLimit() override;
    uint64_t TrailingInput() const override;

private:
    size_t Produce(uint8_t* out, size_t room);

    ByteStream& input_;  // not owned
    std::unique_ptr<z_stream_s> zs_;
    std::vector<uint8_t> in_;
    uint64_t limit_;
    uint64_t delivered_ = 0;
    bool complete_ = false;
    bool inputEnded_ = false;
    std::string corrupt_;  // the error met after output already delivered
};

// Inflates one zlib stream, keeping at most limit bytes of its output and
// counting the rest. Memory grows with the output actually kept, never with
// the limit. A corrupt stream throws FormatError; a stream cut short returns
// with complete false.
InflateResult Inflate(std::span<const uint8_t> input, size_t limit);

}  // namespace marblewick
