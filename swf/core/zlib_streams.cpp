#include "swf/core/zlib_streams.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/errors.h"

namespace marblewick {
namespace {

constexpr size_t kPiece = 64 * 1024;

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

}  // namespace marblewick
