#include <marblewick/swf/core/zlib_streams.h>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include <marblewick/platform/errors.h>
#include "platform/helper_thread.h"
#include "platform/usable_cores.h"

namespace marblewick {
namespace {

constexpr size_t kPiece = 64 * 1024;

// Data already compressed (MP3 frames, JPEG data, zlib bitmaps) gains
// little from deflate at full effort: such blocks are stored. A block of
// kProbeBlock bytes counts as already compressed when libdeflate's fastest
// level cannot take 5% off a sample of kProbeSample bytes from its middle.
// (The MP3 frames of a sound movie lose 4.6% at full effort, 4.2% at the
// fastest level: stored, they cost that much in size and no time at all.)
// Bodies smaller than kMixedFrom, or mostly compressible, are deflated at
// full effort throughout.
constexpr size_t kProbeBlock = 64 * 1024;
constexpr size_t kProbeSample = 8 * 1024;
constexpr size_t kMixedFrom = 1024 * 1024;

// Which blocks to store, when at least half of them are; nothing when more
// than half are compressible, known as soon as that many are found.
std::optional<std::vector<bool>> BlocksToStore(std::span<const uint8_t> data) {
    const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> fast(libdeflate_alloc_compressor(1),
                                                                                        libdeflate_free_compressor);
    if (!fast) throw std::bad_alloc();
    std::vector<bool> stored((data.size() + kProbeBlock - 1) / kProbeBlock);
    size_t compressible = 0;
    uint8_t packed[kProbeSample + kProbeSample / 8];
    for (size_t block = 0; block < stored.size(); ++block) {
        const size_t begin = block * kProbeBlock, size = std::min(kProbeBlock, data.size() - begin);
        if (size >= kProbeSample) {
            const uint8_t* sample = data.data() + begin + (size - kProbeSample) / 2;
            const size_t got = libdeflate_deflate_compress(fast.get(), sample, kProbeSample, packed, sizeof packed);
            stored[block] = got == 0 || got * 20 >= kProbeSample * 19;
        }
        if (!stored[block] && ++compressible * 2 > stored.size()) return std::nullopt;
    }
    return stored;
}

// One zlib stream of the data: blocks marked stored in deflate's stored
// blocks, the others deflated at zlib's default level, one compressor
// switching between the two so that matches may reach back across both.
void MixedDeflate(std::span<const uint8_t> data, const std::vector<bool>& stored, ByteStream& out) {
    z_stream zs{};
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) throw StreamError("cannot start zlib compression");
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&zs, deflateEnd);
    std::vector<uint8_t> buffer(256 * 1024);
    zs.next_out = buffer.data();
    zs.avail_out = static_cast<uInt>(buffer.size());
    const auto drain = [&] {
        out.Write(buffer.data(), buffer.size() - zs.avail_out);
        zs.next_out = buffer.data();
        zs.avail_out = static_cast<uInt>(buffer.size());
    };
    int level = Z_DEFAULT_COMPRESSION;
    for (size_t block = 0; block < stored.size();) {
        size_t last = block;
        while (last + 1 < stored.size() && stored[last + 1] == stored[block]) ++last;
        const int want = stored[block] ? 0 : Z_DEFAULT_COMPRESSION;
        while (want != level) {
            const int result = deflateParams(&zs, want, Z_DEFAULT_STRATEGY);
            if (result == Z_OK) {
                level = want;
            } else if (result == Z_BUF_ERROR) {
                drain();  // the blocks so far need more room first
            } else {
                throw StreamError("cannot change the zlib compression level");
            }
        }
        const size_t begin = block * kProbeBlock, size = std::min((last + 1) * kProbeBlock, data.size()) - begin;
        zs.next_in = const_cast<Bytef*>(data.data() + begin);
        zs.avail_in = static_cast<uInt>(size);
        while (zs.avail_in > 0) {
            if (deflate(&zs, Z_NO_FLUSH) == Z_STREAM_ERROR) throw StreamError("zlib compression failed");
            if (zs.avail_out == 0) drain();
        }
        block = last + 1;
    }
    for (;;) {
        const int result = deflate(&zs, Z_FINISH);
        if (result == Z_STREAM_END) break;
        if (result != Z_OK && result != Z_BUF_ERROR) throw StreamError("zlib compression failed");
        drain();
    }
    drain();
}

// Large bodies are deflated in pieces, each a raw deflate stream of its own
// made by libdeflate, on as many threads as there are processors to run
// them, and joined into one zlib stream. How a body is cut depends on its
// size alone, so the bytes are the same on every machine. A piece's matches
// cannot reach into the piece before it, which costs a few hundred bytes a
// piece.
constexpr size_t kPiecesFrom = 256 * 1024;
constexpr size_t kPieceSize = 2 * 1024 * 1024;

size_t PieceCount(size_t size) { return size < kPiecesFrom ? 1 : std::max<size_t>(2, size / kPieceSize); }

// Where a piece starts. Every piece but the last is read back once it is
// deflated (see ChainPiece), which costs about 30% of deflating it: the last
// piece is 30% larger than the others, so that on two threads both finish
// together.
size_t PieceStart(size_t size, size_t count, size_t index) {
    if (index >= count) return size;
    return static_cast<size_t>(uint64_t{size} * 10 * index / (10 * count + 3));
}

using Compressor = std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)>;

Compressor NewCompressor(int level) {
    Compressor compressor(libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    if (!compressor) throw std::bad_alloc();
    return compressor;
}

// A piece's raw deflate stream made ready to be followed by another: the
// final-block bit of its last block cleared, and an empty stored block
// after its end to bring the next piece to a whole byte. zlib's inflate,
// stopping at each block boundary, finds where the last block starts and
// how many bits of the last byte the stream leaves unused.
struct Piece {
    std::unique_ptr<uint8_t[]> Bytes;  // room for the stream and 5 bytes more
    size_t Size = 0;
};

void ChainPiece(Piece& piece) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) throw StreamError("cannot start zlib decompression");
    const std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&zs, inflateEnd);
    zs.next_in = piece.Bytes.get();
    zs.avail_in = static_cast<uInt>(piece.Size);
    uint8_t window[64 * 1024];
    uint64_t lastHeader = 0;  // in bits from the start
    uint64_t end = 0;
    for (;;) {
        zs.next_out = window;
        zs.avail_out = sizeof window;
        const int result = inflate(&zs, Z_BLOCK);
        if (result != Z_OK && result != Z_BUF_ERROR) throw StreamError("a deflated piece does not read back");
        if (result == Z_BUF_ERROR && zs.avail_in == 0) throw StreamError("a deflated piece ends early");
        // At a block boundary reading stopped where the next block's header
        // starts, or, after the last block, where the stream ends.
        if ((zs.data_type & 128) != 0) {
            const uint64_t at = uint64_t{zs.total_in} * 8 - static_cast<uint64_t>(zs.data_type & 7);
            if ((zs.data_type & 64) != 0) {
                end = at;
                break;
            }
            lastHeader = at;
        }
    }
    if ((end + 7) / 8 != piece.Size || lastHeader >= end) throw StreamError("a deflated piece does not read back");
    uint8_t* bytes = piece.Bytes.get();
    const auto unused = static_cast<int>(piece.Size * 8 - end);
    bytes[lastHeader / 8] &= static_cast<uint8_t>(~(1u << (lastHeader % 8)));
    if (unused > 0) bytes[piece.Size - 1] &= static_cast<uint8_t>((1u << (8 - unused)) - 1);
    // The stored block's three header bits are zero: they fit in the unused
    // bits, or start a byte of their own; then its lengths, 0 and ~0.
    if (unused < 3) bytes[piece.Size++] = 0;
    for (const uint8_t byte : {0x00, 0x00, 0xFF, 0xFF}) bytes[piece.Size++] = byte;
}

void DeflatePieces(std::span<const uint8_t> data, size_t count, ByteStream& out) {
    std::vector<Piece> pieces(count);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        const Compressor compressor = NewCompressor(6);
        while (!failed) {
            const size_t index = next.fetch_add(1);
            if (index >= count) return;
            const size_t begin = PieceStart(data.size(), count, index), end = PieceStart(data.size(), count, index + 1);
            Piece& piece = pieces[index];
            // Room for the worst case, not filled in advance: only what is
            // written takes memory.
            const size_t bound = libdeflate_deflate_compress_bound(compressor.get(), end - begin);
            piece.Bytes = std::make_unique_for_overwrite<uint8_t[]>(bound + 5);
            piece.Size =
                libdeflate_deflate_compress(compressor.get(), data.data() + begin, end - begin, piece.Bytes.get(), bound);
            if (piece.Size == 0) throw StreamError("cannot compress " + std::to_string(end - begin) + " bytes");
            if (index + 1 < count) ChainPiece(piece);
        }
    };
    const size_t helpers = std::min(count, UsableCores()) - 1;
    std::vector<std::exception_ptr> failures(helpers);
    std::vector<std::unique_ptr<HelperThread>> threads;
    threads.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.push_back(std::make_unique<HelperThread>([&, i] {
                try {
                    work();
                } catch (...) {
                    failures[i] = std::current_exception();
                    failed = true;
                }
            }));
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those there are do it all
        }
    }
    std::exception_ptr mine;
    try {
        work();
    } catch (...) {
        mine = std::current_exception();
        failed = true;
    }
    for (const std::unique_ptr<HelperThread>& thread : threads) thread->Join();
    if (mine) std::rethrow_exception(mine);
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    // zlib's header for its default level, the pieces, and the Adler-32 of
    // the whole data, most significant byte first.
    const uint8_t header[2] = {0x78, 0x9C};
    out.Write(header, 2);
    for (const Piece& piece : pieces) out.Write(piece.Bytes.get(), piece.Size);
    const uint32_t adler = libdeflate_adler32(1, data.data(), data.size());
    const uint8_t check[4] = {static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                              static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)};
    out.Write(check, 4);
}

}  // namespace

DeflateStream::DeflateStream(ByteStream& output) : output_(output), zs_(std::make_unique<z_stream_s>()) {
    std::memset(zs_.get(), 0, sizeof(z_stream_s));
    if (deflateInit(zs_.get(), Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw StreamError("cannot start zlib compression");
    }
    pending_.reserve(kPiece);
    out_.resize(kPiece);
}

DeflateStream::~DeflateStream() { deflateEnd(zs_.get()); }

size_t DeflateStream::ReadSome(void*, size_t) { throw StreamError("a compressing stream cannot be read"); }

void DeflateStream::Seek(uint64_t position) {
    if (position != total_in_) throw StreamError("a compressing stream cannot seek");
}

void DeflateStream::Write(const void* data, size_t count) {
    if (finished_) throw StreamError("write after the end of a compressed stream");
    const auto* in = static_cast<const uint8_t*>(data);
    total_in_ += count;
    if (pending_.size() + count < kPiece) {
        pending_.insert(pending_.end(), in, in + count);
        return;
    }
    if (!pending_.empty()) {
        Deflate(pending_.data(), pending_.size(), Z_NO_FLUSH);
        pending_.clear();
    }
    if (count >= kPiece) {
        Deflate(in, count, Z_NO_FLUSH);
    } else {
        pending_.insert(pending_.end(), in, in + count);
    }
}

void DeflateStream::Finish() {
    if (finished_) return;
    Deflate(pending_.data(), pending_.size(), Z_FINISH);
    pending_.clear();
    finished_ = true;
}

void DeflateStream::Deflate(const uint8_t* data, size_t count, int flush) {
    // zlib counts in 32-bit units: feed a very large block in slices.
    do {
        const size_t slice = std::min<size_t>(count, 1u << 30);
        zs_->next_in = const_cast<Bytef*>(data);
        zs_->avail_in = static_cast<uInt>(slice);
        const int mode = slice == count ? flush : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            zs_->next_out = out_.data();
            zs_->avail_out = static_cast<uInt>(out_.size());
            result = deflate(zs_.get(), mode);
            if (result == Z_STREAM_ERROR) throw StreamError("zlib compression failed");
            output_.Write(out_.data(), out_.size() - zs_->avail_out);
        } while (zs_->avail_out == 0 || (mode == Z_FINISH && result != Z_STREAM_END));
        data += slice;
        count -= slice;
    } while (count > 0);
}

InflateResult Inflate(std::span<const uint8_t> input, size_t limit) {
    InflateResult result;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw StreamError("cannot start zlib decompression");
    struct Ender {
        z_stream* zs;
        ~Ender() { inflateEnd(zs); }
    } ender{&zs};

    // Output up to the limit is kept; beyond it, it is only counted, so a
    // corrupt stream is still found and memory never outgrows the limit.
    std::vector<uint8_t> piece(kPiece);
    size_t consumed = 0;
    for (;;) {
        const size_t inSlice = std::min<size_t>(input.size() - consumed, 1u << 30);
        zs.next_in = const_cast<Bytef*>(input.data() + consumed);
        zs.avail_in = static_cast<uInt>(inSlice);
        const size_t room = std::min(piece.size(), std::max<size_t>(limit - result.bytes.size(), 1));
        zs.next_out = piece.data();
        zs.avail_out = static_cast<uInt>(room);
        const int code = inflate(&zs, Z_NO_FLUSH);
        const size_t progress = inSlice - zs.avail_in;
        consumed += progress;
        const size_t produced = room - zs.avail_out;
        const size_t keep = std::min(produced, limit - result.bytes.size());
        result.bytes.insert(result.bytes.end(), piece.data(), piece.data() + keep);
        result.excess += produced - keep;
        if (code == Z_STREAM_END) {
            result.complete = true;
            result.trailingInput = input.size() - consumed;
            return result;
        }
        if (code == Z_DATA_ERROR || code == Z_NEED_DICT) {
            throw FormatError(std::string("corrupt zlib data") + (zs.msg ? std::string(": ") + zs.msg : ""));
        }
        if (code == Z_MEM_ERROR) throw StreamError("out of memory while decompressing");
        if (produced == 0 && progress == 0) return result;  // the input ran out
    }
}

InflateStream::InflateStream(ByteStream& input, uint64_t limit)
    : input_(input), zs_(std::make_unique<z_stream_s>()), in_(kPiece), limit_(limit) {
    *zs_ = z_stream{};
    if (inflateInit(zs_.get()) != Z_OK) throw StreamError("cannot start zlib decompression");
}

InflateStream::~InflateStream() { inflateEnd(zs_.get()); }

size_t InflateStream::Produce(uint8_t* out, size_t room) {
    if (!corrupt_.empty()) throw FormatError(corrupt_, std::nullopt, std::nullopt);
    size_t produced = 0;
    while (produced < room && !complete_) {
        if (zs_->avail_in == 0 && !inputEnded_) {
            const size_t got = input_.ReadSome(in_.data(), in_.size());
            if (got == 0) inputEnded_ = true;
            zs_->next_in = in_.data();
            zs_->avail_in = static_cast<uInt>(got);
        }
        zs_->next_out = out + produced;
        zs_->avail_out = static_cast<uInt>(std::min<size_t>(room - produced, 1u << 30));
        const uInt before = zs_->avail_out;
        const uInt inBefore = zs_->avail_in;
        const int code = inflate(zs_.get(), Z_NO_FLUSH);
        produced += before - zs_->avail_out;
        if (code == Z_STREAM_END) {
            complete_ = true;
            break;
        }
        if (code == Z_DATA_ERROR || code == Z_NEED_DICT) {
            corrupt_ = std::string("corrupt zlib data") + (zs_->msg ? std::string(": ") + zs_->msg : "");
            if (produced > 0) return produced;
            throw FormatError(corrupt_, std::nullopt, std::nullopt);
        }
        if (code == Z_MEM_ERROR) throw StreamError("out of memory while decompressing");
        // No progress with no more input: the stream is cut short.
        if (before == zs_->avail_out && inBefore == zs_->avail_in && inputEnded_) break;
    }
    return produced;
}

size_t InflateStream::ReadSome(void* buffer, size_t count) {
    const size_t room = static_cast<size_t>(std::min<uint64_t>(count, limit_ - delivered_));
    if (room == 0) return 0;
    const size_t produced = Produce(static_cast<uint8_t*>(buffer), room);
    delivered_ += produced;
    return produced;
}

void InflateStream::Write(const void*, size_t) { throw StreamError("an inflating stream cannot be written"); }

void InflateStream::Seek(uint64_t position) {
    if (position < delivered_) throw StreamError("an inflating stream cannot seek backwards");
    std::vector<uint8_t> skip(kPiece);
    while (delivered_ < position) {
        const size_t got = ReadSome(skip.data(), static_cast<size_t>(std::min<uint64_t>(skip.size(), position - delivered_)));
        if (got == 0) throw FormatError("the compressed data ends before position " + std::to_string(position));
    }
}

bool InflateStream::HoldsMoreThanLimit() {
    if (complete_) return false;
    uint8_t one = 0;
    return Produce(&one, 1) > 0;
}

uint64_t InflateStream::TrailingInput() const {
    const uint64_t unread = input_.Size() > input_.Position() ? input_.Size() - input_.Position() : 0;
    return unread + zs_->avail_in;
}

void DeflateWhole(std::span<const uint8_t> data, ByteStream& out) {
    if (data.size() >= kMixedFrom && data.size() <= UINT32_MAX) {
        if (const std::optional<std::vector<bool>> stored = BlocksToStore(data)) {
            MixedDeflate(data, *stored, out);
            return;
        }
    }
    if (const size_t count = PieceCount(data.size()); count > 1 && data.size() <= UINT32_MAX) {
        DeflatePieces(data, count, out);
        return;
    }
    const Compressor compressor = NewCompressor(6);
    // Room for the worst case, not filled in advance: only what is written
    // takes memory.
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), data.size());
    const auto room = std::make_unique_for_overwrite<uint8_t[]>(bound);
    const size_t size = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), room.get(), bound);
    if (size == 0) throw StreamError("cannot compress " + std::to_string(data.size()) + " bytes");

    if (data.size() <= 64 * 1024) {
        std::vector<uint8_t> classic(compressBound(static_cast<uLong>(data.size())));
        uLongf classicSize = classic.size();
        if (compress2(classic.data(), &classicSize, data.data(), data.size(), Z_DEFAULT_COMPRESSION) == Z_OK &&
            classicSize < size) {
            out.Write(classic.data(), classicSize);
            return;
        }
    }
    out.Write(room.get(), size);
}

}  // namespace marblewick
