/*
 * Packs a whole buffer into an LZMA movie body and unpacks one as a forward-only stream. liblzma
 * runs in raw mode, which carries no header, so both sides handle a 9-byte prefix by hand: four
 * bytes of compressed length, one of properties and four of dictionary size, little-endian. The
 * decoding side reads the prefix in its constructor; ReadSome then pulls input in pieces and hands
 * out at most the declared size. complete_, corrupt_ and inputEnded_ carry what one call learned
 * to the next.
 */
#include <marblewick/swf/core/lzma_streams.h>

#include <lzma.h>

#include <algorithm>
#include <new>

#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

constexpr size_t kPiece = 64 * 1024;

uint32_t LittleEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

void PutLittleEndian32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

struct LzmaDecodeStream::Decoder {
    // This initial value makes lzma_end valid even if setting up the decoder failed and the
    // constructor threw.
    lzma_stream Stream = LZMA_STREAM_INIT;
    ~Decoder() { lzma_end(&Stream); }
};

void LzmaCompressWhole(std::span<const uint8_t> data, ByteStream& out) {
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, 6)) throw StreamError("LZMA: the default preset is not available");
    // A dictionary larger than the data gains nothing: 100 bytes get the 4096 minimum, while large
    // data stays at the preset's 8 MiB.
    options.dict_size = static_cast<uint32_t>(
        std::clamp<uint64_t>(data.size(), LZMA_DICT_SIZE_MIN, options.dict_size));
    options.ext_flags = 0;  // no end marker: the file length says where the data ends
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK) throw StreamError("LZMA: cannot start compression");
    // Frees the encoder on the throws below too; lzma_end releases what liblzma allocated, not the
    // local struct.
    const std::unique_ptr<lzma_stream, void (*)(lzma_stream*)> end(&stream, lzma_end);

    std::vector<uint8_t> packed(kLzmaPrefixSize + data.size() / 2 + 1024);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    // The prefix gets its room now and its contents last, as the compressed length is known only
    // after the loop.
    size_t used = kLzmaPrefixSize;
    for (;;) {
        if (used == packed.size()) packed.resize(packed.size() * 2);
        // Set again on each turn, because resize may have moved the buffer.
        stream.next_out = packed.data() + used;
        stream.avail_out = packed.size() - used;
        const lzma_ret code = lzma_code(&stream, LZMA_FINISH);
        used = packed.size() - stream.avail_out;
        if (code == LZMA_STREAM_END) break;
        if (code == LZMA_MEM_ERROR) throw std::bad_alloc();
        if (code != LZMA_OK) throw StreamError("LZMA: compression failed (code " + std::to_string(code) + ")");
    }
    const uint64_t compressed = used - kLzmaPrefixSize;
    if (compressed > UINT32_MAX) throw ValueError("LZMA: the compressed movie outgrows 4 GiB");
    PutLittleEndian32(packed.data(), static_cast<uint32_t>(compressed));
    // Preset 6 has lc 3, lp 0 and pb 2, which gives (2 * 5 + 0) * 9 + 3 = 93; the decoding
    // constructor takes this apart again with % and /.
    packed[4] = static_cast<uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc);
    PutLittleEndian32(packed.data() + 5, options.dict_size);
    out.Write(packed.data(), used);
}

LzmaDecodeStream::LzmaDecodeStream(ByteStream& input, uint64_t size, uint64_t inputSize)
    : input_(input), in_(kPiece), size_(size) {
    uint8_t prefix[kLzmaPrefixSize];
    size_t got = 0;
    while (got < sizeof prefix) {
        const size_t n = input_.ReadSome(prefix + got, sizeof prefix - got);
        if (n == 0) break;
        got += n;
    }
    if (got < sizeof prefix) {
        throw FormatError("header cut short: an LZMA movie needs 9 bytes of compressed length and properties, not " +
                              std::to_string(got),
                          std::nullopt, 8);
    }
    CompressedLength = LittleEndian32(prefix);
    uint32_t properties = prefix[4];
    // The largest byte let through is 224, meaning lc 8, lp 4, pb 4. That is not yet enough:
    // liblzma also limits lc + lp to 4, and lzma_raw_decoder refuses the rest.
    if (properties >= 9 * 5 * 5) {
        throw FormatError("LZMA properties byte " + std::to_string(properties) + " is out of range (below 225)",
                          std::nullopt, 12);
    }
    lzma_options_lzma options{};
    options.lc = properties % 9;
    properties /= 9;
    options.lp = properties % 5;
    options.pb = properties / 5;
    // The dictionary needs to hold no more than the output, which cannot
    // pass kMaxLzmaRatio times the input.
    const uint64_t declared = LittleEndian32(prefix + 5);
    const uint64_t inputAfter = inputSize > kLzmaPrefixSize ? inputSize - kLzmaPrefixSize : 0;
    // The declared figure comes from the input and governs how much memory the decoder takes, so
    // the known sizes cap it: with 10000 bytes of output, a declared 8 MiB shrinks to 10000 or
    // less. The minimum is applied last and wins over a smaller cap.
    options.dict_size = static_cast<uint32_t>(std::max<uint64_t>(
        LZMA_DICT_SIZE_MIN, std::min({declared, size_, inputAfter * kMaxLzmaRatio})));
    // The end is known from size_, yet an end marker is accepted as well.
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(options, size_);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    decoder_ = std::make_unique<Decoder>();
    const lzma_ret code = lzma_raw_decoder(&decoder_->Stream, filters);
    if (code == LZMA_MEM_ERROR) throw std::bad_alloc();
    if (code != LZMA_OK) {
        throw FormatError("LZMA properties lc " + std::to_string(options.lc) + ", lp " + std::to_string(options.lp) +
                              ", pb " + std::to_string(options.pb) + " cannot be decoded",
                          std::nullopt, 12);
    }
}

// Defined here because deleting a Decoder needs its complete type.
LzmaDecodeStream::~LzmaDecodeStream() = default;

// Gives fewer bytes than asked, or 0, at the declared size or when the input is cut short; neither
// throws. Corrupt data does throw, but bytes decoded ahead of the damage are delivered first:
// corrupt_ is remembered and the next call throws it.
size_t LzmaDecodeStream::ReadSome(void* buffer, size_t count) {
    if (!corrupt_.empty()) throw FormatError(corrupt_, std::nullopt, std::nullopt);
    const size_t room = static_cast<size_t>(std::min<uint64_t>(count, size_ - delivered_));
    auto* out = static_cast<uint8_t*>(buffer);
    size_t produced = 0;
    while (produced < room && !complete_) {
        if (decoder_->Stream.avail_in == 0 && !inputEnded_) {
            const size_t got = input_.ReadSome(in_.data(), in_.size());
            if (got == 0) inputEnded_ = true;
            decoder_->Stream.next_in = in_.data();
            decoder_->Stream.avail_in = got;
        }
        decoder_->Stream.next_out = out + produced;
        decoder_->Stream.avail_out = room - produced;
        const size_t before = decoder_->Stream.avail_out, inBefore = decoder_->Stream.avail_in;
        const lzma_ret code = lzma_code(&decoder_->Stream, inputEnded_ ? LZMA_FINISH : LZMA_RUN);
        produced += before - decoder_->Stream.avail_out;
        if (code == LZMA_STREAM_END) {
            complete_ = true;
            break;
        }
        if (code == LZMA_MEM_ERROR) throw std::bad_alloc();
        if (code == LZMA_DATA_ERROR || code == LZMA_FORMAT_ERROR || code == LZMA_OPTIONS_ERROR) {
            corrupt_ = "corrupt LZMA data";
            if (produced > 0) break;
            throw FormatError(corrupt_, std::nullopt, std::nullopt);
        }
        // No progress with no more input: the data is cut short.
        if (code == LZMA_BUF_ERROR || (before == decoder_->Stream.avail_out && inBefore == decoder_->Stream.avail_in && inputEnded_)) break;
    }
    delivered_ += produced;
    // With a declared size of 0 the loop above does not run, and this is where the end is still
    // looked for.
    if (delivered_ == size_ && !complete_ && corrupt_.empty()) FinishAtSize();
    return produced;
}

void LzmaDecodeStream::FinishAtSize() {
    // All the output is out; the decoder still reads an end marker, if the
    // data has one, before it says the data ends.
    uint8_t none = 0;
    for (;;) {
        if (decoder_->Stream.avail_in == 0 && !inputEnded_) {
            const size_t got = input_.ReadSome(in_.data(), in_.size());
            if (got == 0) inputEnded_ = true;
            decoder_->Stream.next_in = in_.data();
            decoder_->Stream.avail_in = got;
        }
        decoder_->Stream.next_out = &none;
        // With no room at all, the decoder can take input but cannot emit a byte beyond size_.
        decoder_->Stream.avail_out = 0;
        const size_t inBefore = decoder_->Stream.avail_in;
        const lzma_ret code = lzma_code(&decoder_->Stream, inputEnded_ ? LZMA_FINISH : LZMA_RUN);
        if (code == LZMA_STREAM_END) {
            complete_ = true;
            return;
        }
        // A missing end or a bad tail throws nothing here; it shows only in complete_ staying
        // false.
        if (code != LZMA_OK || (inBefore == decoder_->Stream.avail_in && inputEnded_)) return;
    }
}

void LzmaDecodeStream::Write(const void*, size_t) { throw StreamError("a decoding stream cannot be written"); }

void LzmaDecodeStream::Seek(uint64_t position) {
    if (position < delivered_) throw StreamError("a decoding stream cannot seek backwards");
    std::vector<uint8_t> skip(kPiece);
    // Skipping is decoding and discarding, and ReadSome advances delivered_ towards the target. A
    // position past the declared size makes it return 0, which throws.
    while (delivered_ < position) {
        const size_t got = ReadSome(skip.data(), static_cast<size_t>(std::min<uint64_t>(skip.size(), position - delivered_)));
        if (got == 0) throw FormatError("the compressed data ends before position " + std::to_string(position));
    }
}

uint64_t LzmaDecodeStream::TrailingInput() const {
    const uint64_t unread = input_.Size() > input_.Position() ? input_.Size() - input_.Position() : 0;
    // Up to 64 KiB may have been read ahead into in_, so what the decoder has not consumed is
    // added to what input_ still holds.
    return unread + decoder_->Stream.avail_in;
}

}  // namespace marblewick
