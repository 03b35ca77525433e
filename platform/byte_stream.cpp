/*
 * Moves bytes between callers and streams, with the exact reads and the copying built on the
 * virtual-style primitives ReadSome, Write, Position and Size. MemoryStream is a growable buffer
 * with one cursor shared by reads, writes and edits; ReadView is a read-only window over bytes,
 * from which TakeView cuts nested windows. In both, the cursor stays between 0 and the size, and
 * the read code relies on that. Running out of data or leaving a view raises FormatError, while
 * misplaced positions in a MemoryStream raise StreamError.
 */
#include <marblewick/platform/byte_stream.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include <marblewick/platform/errors.h>

namespace marblewick {

// A position past the end gives 0 instead of letting the unsigned subtraction wrap to a huge
// count.
uint64_t ByteStream::Remaining() const {
    const uint64_t size = Size();
    const uint64_t position = Position();
    return position < size ? size - position : 0;
}

// ReadSome may return fewer bytes than asked, so this loops until the count is met; a return of 0
// means the data has ended. When it throws, the bytes already read stay consumed and stand in the
// buffer.
void ByteStream::ReadExact(void* buffer, size_t count) {
    const uint64_t start = Position();
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const size_t got = ReadSome(out + done, count - done);
        if (got == 0) {
            throw FormatError("unexpected end of data: needed " + std::to_string(count) +
                              " bytes at offset " + std::to_string(start) + ", only " +
                              std::to_string(done) + " left");
        }
        done += got;
    }
}

uint8_t ByteStream::ReadU8() {
    uint8_t value = 0;
    ReadExact(&value, 1);
    return value;
}

void ByteStream::WriteU8(uint8_t value) { Write(&value, 1); }

void ByteStream::CopyFrom(ByteStream& source, uint64_t count) {
    std::array<uint8_t, 64 * 1024> chunk{};
    while (count > 0) {
        // The minimum is taken in 64 bits before narrowing, so a count wider than size_t is not
        // cut. Copying 150000 bytes takes pieces of 65536, 65536 and 18928. If the source ends
        // early, the pieces before the failing one are already written.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, chunk.size()));
        source.ReadExact(chunk.data(), piece);
        Write(chunk.data(), piece);
        count -= piece;
    }
}

size_t MemoryStream::ReadSome(void* buffer, size_t count) {
    // The subtraction cannot wrap because position_ never exceeds the size. At the end n is 0,
    // which ReadExact takes as the end of the data.
    const size_t n = std::min(count, bytes_.size() - position_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

void MemoryStream::Write(const void* data, size_t count) {
    if (count == 0) return;
    const auto* in = static_cast<const uint8_t*>(data);
    // At the end the bytes are appended; elsewhere they overwrite, and the buffer grows only by
    // what runs over. With 10 bytes and the cursor at 8, writing 5 resizes to 13 and replaces
    // bytes 8 to 12.
    if (position_ == bytes_.size()) {
        bytes_.insert(bytes_.end(), in, in + count);
    } else {
        const size_t end = position_ + count;
        if (end > bytes_.size()) bytes_.resize(end);
        std::memcpy(bytes_.data() + position_, in, count);
    }
    position_ += count;
}

void MemoryStream::Seek(uint64_t position) {
    // A position equal to the size is allowed: it is where appending starts.
    if (position > bytes_.size()) {
        throw StreamError("seek to " + std::to_string(position) + " past the end of a " +
                          std::to_string(bytes_.size()) + "-byte memory stream");
    }
    position_ = static_cast<size_t>(position);
}

void MemoryStream::Clear() {
    bytes_.clear();
    position_ = 0;
}

void MemoryStream::Insert(uint64_t at, std::span<const uint8_t> bytes) {
    if (at > bytes_.size()) throw StreamError("memory stream insert out of range");
    bytes_.insert(bytes_.begin() + static_cast<ptrdiff_t>(at), bytes.begin(), bytes.end());
    // A cursor at or after the insertion point moves along, so it stays on the same byte:
    // inserting 3 bytes at 4 takes a cursor at 4 to 7.
    if (position_ >= at) position_ += bytes.size();
}

void MemoryStream::Erase(uint64_t at, uint64_t count) {
    // Comparing count with the room left, not at + count with the size, keeps a huge count from
    // wrapping past the check.
    if (at > bytes_.size() || count > bytes_.size() - at) throw StreamError("memory stream erase out of range");
    bytes_.erase(bytes_.begin() + static_cast<ptrdiff_t>(at), bytes_.begin() + static_cast<ptrdiff_t>(at + count));
    // Erasing 3 bytes at 4 moves a cursor at 9 to 6, pulls one at 5 back to 4, and leaves one at 2
    // alone.
    if (position_ >= at + count) {
        position_ -= count;
    } else if (position_ > at) {
        position_ = at;
    }
}

size_t ReadView::ReadSome(void* buffer, size_t count) {
    const size_t n = std::min(count, bytes_.size() - position_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

void ReadView::Write(const void*, size_t) { throw StreamError("write to a read-only view"); }

void ReadView::Seek(uint64_t position) {
    if (position > bytes_.size()) {
        throw FormatError("seek to offset " + std::to_string(position) + " past the end of " +
                          std::to_string(bytes_.size()) + " bytes");
    }
    position_ = static_cast<size_t>(position);
}

// The length is checked before anything moves, so a refused length leaves the cursor where it was.
// The window refers to the same bytes without copying them, so they must outlive it. This view's
// cursor skips the whole length at once, however much of the window is read later.
ReadView ReadView::TakeView(uint64_t count) {
    if (count > bytes_.size() - position_) {
        throw FormatError("a length of " + std::to_string(count) + " at offset " +
                          std::to_string(position_) + " runs past the end (" +
                          std::to_string(bytes_.size() - position_) + " bytes left)");
    }
    ReadView view(bytes_.subspan(position_, static_cast<size_t>(count)));
    position_ += static_cast<size_t>(count);
    return view;
}

}  // namespace marblewick
