// Bit sinks for code that writes bit fields through a template: the bit
// engine itself, and TBitPacker, which keeps the engine's contract over a
// raw buffer for the paths that write very many short fields (glyph shapes).
//
// The contract: Put(value, count) writes the low count bits of value, most
// significant first; a count of 0 writes nothing and one above 32 is taken
// as 32 (no caller passes a negative count). The last byte is padded with
// zero bits when the writer aligns.
#pragma once

#include <algorithm>
#include <cstdint>

#include <marblewick/swf/core/bits_engine.h>

namespace marblewick {

class TEngineBits {
public:
    explicit TEngineBits(TBitsEngine& engine) : engine_(engine) {}
    void Put(int32_t value, int count) { engine_.WriteBits(value, count); }

private:
    TBitsEngine& engine_;
};

// Into bytes at a position with room enough for everything put: a caller
// sizes the buffer for the most its fields can take, plus four bytes the
// packer may write ahead.
class TBitPacker {
public:
    explicit TBitPacker(uint8_t* at) : at_(at) {}
    // Going on where another packer left off: its position, and the bits it
    // held (the last used of buffer, fewer than 32).
    TBitPacker(uint8_t* at, uint64_t buffer, int used) : at_(at), buffer_(buffer), used_(used) {}

    [[gnu::always_inline]] void Put(int32_t value, int count) {
        count = std::min(count, 32);
        const uint64_t bits = static_cast<uint32_t>(value) & ((uint64_t{1} << count) - 1);
        buffer_ = (buffer_ << count) | bits;
        used_ += count;
        if (used_ >= 32) {
            used_ -= 32;
            const auto word = static_cast<uint32_t>(buffer_ >> used_);
            at_[0] = static_cast<uint8_t>(word >> 24);
            at_[1] = static_cast<uint8_t>(word >> 16);
            at_[2] = static_cast<uint8_t>(word >> 8);
            at_[3] = static_cast<uint8_t>(word);
            at_ += 4;
        }
    }
    // Writes out what is held, the last byte padded with zero bits, as the
    // engine's FlushBits(true) does; returns the end of what was written.
    uint8_t* Flush() {
        while (used_ >= 8) {
            used_ -= 8;
            *at_++ = static_cast<uint8_t>(buffer_ >> used_);
        }
        if (used_ > 0) *at_++ = static_cast<uint8_t>(buffer_ << (8 - used_));
        used_ = 0;
        buffer_ = 0;
        return at_;
    }

    uint8_t* At() const { return at_; }
    uint64_t Buffer() const { return buffer_; }
    int Used() const { return used_; }

private:
    uint8_t* at_;
    uint64_t buffer_ = 0;  // the last used_ bits are pending, fewer than 32
    int used_ = 0;
};

}  // namespace marblewick
