// Seekable byte streams: the one interface every writer and reader of the
// library goes through, an in-memory stream, and a read-only view of bytes
// that somebody else holds.
//
// Reading is strict: ReadExact either delivers every byte asked for or
// throws FormatError, so no caller ever sees bytes that were not in the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace marblewick {

class ByteStream {
public:
    virtual ~ByteStream() = default;

    // Reads up to count bytes at the position; returns how many it read
    // (0 at the end).
    virtual size_t ReadSome(void* buffer, size_t count) = 0;
    // Writes all bytes at the position, extending the stream as needed.
    virtual void Write(const void* data, size_t count) = 0;
    virtual uint64_t Position() const = 0;
    // Moves to an absolute position in 0..Size().
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t Size() const = 0;

    uint64_t Remaining() const;
    // Reads exactly count bytes or throws FormatError naming the shortfall.
    void ReadExact(void* buffer, size_t count);
    uint8_t ReadU8();
    void WriteU8(uint8_t value);
    // Copies count bytes from source's position to this stream in pieces.
    void CopyFrom(ByteStream& source, uint64_t count);
};

// Growable in-memory stream. Writing past the end extends it.
class MemoryStream : public ByteStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    size_t ReadSome(void* buffer, size_t count) override;
    void Write(const void* data, size_t count) override;
    uint64_t Position() const override { return position_; }
    void Seek(uint64_t position) override;
    uint64_t Size() const override { return bytes_.size(); }

    // Empties the stream and rewinds it.
    void Clear();
    // Room for size bytes in all, so that writing up to there moves nothing.
    void Reserve(uint64_t size) { bytes_.reserve(static_cast<size_t>(size)); }
    // Inserts bytes at position at, or removes count bytes there; the
    // position stays where it was in the bytes around.
    void Insert(uint64_t at, std::span<const uint8_t> bytes);
    void Erase(uint64_t at, uint64_t count);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::span<const uint8_t> View() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

// Read-only stream over bytes it does not own (they must outlive the view).
// A tag body or a nested record is read through one of these, so no reader
// can step outside the bytes it was given.
class ReadView : public ByteStream {
public:
    explicit ReadView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t ReadSome(void* buffer, size_t count) override;
    void Write(const void* data, size_t count) override;  // throws StreamError
    uint64_t Position() const override { return position_; }
    void Seek(uint64_t position) override;
    uint64_t Size() const override { return bytes_.size(); }

    // A view of the next count bytes; the position moves past them. Throws
    // FormatError when fewer remain.
    ReadView TakeView(uint64_t count);
    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

}  // namespace marblewick
