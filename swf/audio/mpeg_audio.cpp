/*
 * Finds MPEG audio frames in a byte stream and derives rates, lengths and play time from their
 * four-byte headers. ReadFromStream steps over a leading ID3v2 tag, loads one window and lets
 * FindFrame look for a header that a second one confirms. BitRate, TotalFrames and Duration then
 * work from the stored FirstFrame, VBR, ID3v2 and FileLength, so a read must come before them.
 * ListMPEGFrames is a separate path: it starts from the same FindFrame, then walks from header to
 * header through a ForwardReader and returns frame offsets. Both paths share the static header
 * decoding and table lookups.
 */
#include <marblewick/swf/audio/mpeg_audio.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include "swf/core/rounding.h"

namespace marblewick {

// Indexed by the raw header codes, so the order is that of the bit patterns: version code 3 is
// MPEG 1 and layer code 1 is Layer III. ModeNames has a fifth entry because Reset sets ModeID to
// 4, a value two header bits cannot give.
const std::array<const char*, 4> VersionNames = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
const std::array<const char*, 4> LayerNames = {"Layer ?", "Layer III", "Layer II", "Layer I"};
const std::array<const char*, 5> ModeNames = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};
const std::array<const char*, 4> EmphasisNames = {"None", "50/15 ms", "Unknown", "CCIT J.17"};
const std::array<const char*, 7> EncoderNames = {"Unknown", "Xing", "FhG", "LAME", "Blade", "GoGo", "Shine"};

namespace {

constexpr uint8_t kMpeg25 = 0, kMpeg2 = 2, kMpeg1 = 3;

// kbit/s by [MPEG 1 or not][layer code][bit-rate index]; layer codes
// 1 Layer III, 2 Layer II, 3 Layer I.
constexpr int kBitRates[2][4][16] = {
    {  // MPEG 2 and 2.5
        {},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    },
    {  // MPEG 1
        {},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    },
};

// Indexed by version code, then by sample-rate code. The MPEG 2 row is half the MPEG 1 row and the
// MPEG 2.5 row a quarter of it; 0 marks a reserved code.
constexpr int kSampleRates[4][4] = {
    {11025, 12000, 8000, 0},  // MPEG 2.5
    {0, 0, 0, 0},             // reserved
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
};

uint32_t BigEndian32(std::span<const uint8_t> window, size_t at) {
    return (uint32_t{window[at]} << 24) | (uint32_t{window[at + 1]} << 16) | (uint32_t{window[at + 2]} << 8) |
           window[at + 3];
}

// The test is against filled, so a tag cut off by the end of the file does not match. filled must
// not exceed the window; FindFrame clips it before it calls ReadVBR.
bool HasText(std::span<const uint8_t> window, size_t at, size_t filled, const char* text) {
    return at + 4 <= filled && std::memcmp(window.data() + at, text, 4) == 0;
}

// Reads the Xing or VBRI header at offset `at` of the window; bytes beyond
// what the file gave read as zero.
void ReadVBR(std::span<const uint8_t> window, size_t filled, size_t at, TVBRData& vbr) {
    vbr = TVBRData{};
    // As long as the furthest field used, the eight vendor bytes at 120 to 127, so the fixed
    // offsets below stay in range even when the file ends inside the header.
    std::array<uint8_t, 128> bytes{};
    for (size_t i = 0; i < bytes.size() && at + i < filled; ++i) bytes[i] = window[at + i];
    const std::span<const uint8_t> h(bytes);
    if (HasText(window, at, filled, "Xing")) {
        vbr.Found = true;
        std::memcpy(vbr.ID.data(), "Xing", 4);
        vbr.Frames = static_cast<int32_t>(BigEndian32(h, 8));
        vbr.Bytes = static_cast<int32_t>(BigEndian32(h, 12));
        // The low byte of a big-endian 32-bit field at 116, which follows the tag, flags, frame
        // count, byte count and a 100-byte table: 4 + 4 + 4 + 4 + 100.
        vbr.Scale = h[119];
        std::memcpy(vbr.VendorID.data(), h.data() + 120, 8);
    }
    if (HasText(window, at, filled, "VBRI")) {
        vbr.Found = true;
        std::memcpy(vbr.ID.data(), "VBRI", 4);
        vbr.Scale = h[9];
        vbr.Bytes = static_cast<int32_t>(BigEndian32(h, 10));
        vbr.Frames = static_cast<int32_t>(BigEndian32(h, 14));
    }
}

}  // namespace

// Puts in codes that the lookups treat as unknown: version 1 is reserved and sample-rate code 3
// has no rate, so after a reset the table rates and FrameLength come out as 0.
void TMPEGaudio::Reset() {
    FileLength = 0;
    WaveHeader = false;
    VBR = TVBRData{};
    FirstFrame = TFrameData{};
    FirstFrame.VersionID = 1;
    FirstFrame.SampleRateID = 3;
    FirstFrame.ModeID = 4;
    FirstFrame.ModeExtensionID = 4;
    FirstFrame.EmphasisID = 2;
    ID3v1.Reset();
    ID3v2.Reset();
}

// After eleven set sync bits, refuses the codes that give no usable frame: version 1, layer 0,
// bit-rate index 0 or 15, sample-rate code 3 and emphasis 2. Each accepted header thus has a
// nonzero entry in both rate tables and a FrameLength of at least 24, which keeps a walk over
// frames moving forward.
bool TMPEGaudio::IsFrameHeader(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return b0 == 0xFF && (b1 & 0xE0) == 0xE0 && ((b1 >> 3) & 3) != 1 && ((b1 >> 1) & 3) != 0 &&
           (b2 >> 4) != 15 && (b2 >> 4) != 0 && ((b2 >> 2) & 3) != 3 && (b3 & 3) != 2;
}

// Splits the header without checking it, so callers run IsFrameHeader first. FF FB 90 00 gives
// version 3, layer 1, bit-rate index 9 and sample-rate code 0: MPEG 1 Layer III, 128 kbit/s, 44100
// Hz. Found and Position are left for the caller to set.
void TMPEGaudio::DecodeHeader(const uint8_t header[4], TFrameData& frame) {
    std::copy(header, header + 4, frame.Data.begin());
    frame.VersionID = (header[1] >> 3) & 3;
    frame.LayerID = (header[1] >> 1) & 3;
    // Inverted on purpose: a 0 bit in the header means that a checksum is present.
    frame.ProtectionBit = (header[1] & 1) == 0;
    frame.BitRateID = header[2] >> 4;
    frame.SampleRateID = (header[2] >> 2) & 3;
    frame.PaddingBit = (header[2] >> 1) & 1;
    frame.PrivateBit = header[2] & 1;
    frame.ModeID = header[3] >> 6;
    frame.ModeExtensionID = (header[3] >> 4) & 3;
    frame.CopyrightBit = (header[3] >> 3) & 1;
    frame.OriginalBit = (header[3] >> 2) & 1;
    frame.EmphasisID = header[3] & 3;
}

// The ID fields can hold more than their header bits allow, so the ranges are tested before they
// index the table. 0 means that no rate is known, and whoever divides by it must test for it.
int TMPEGaudio::TableBitRate(const TFrameData& frame) {
    if (frame.VersionID == 1 || frame.VersionID > 3 || frame.LayerID == 0 || frame.LayerID > 3 ||
        frame.BitRateID > 15) {
        return 0;
    }
    return kBitRates[frame.VersionID == kMpeg1 ? 1 : 0][frame.LayerID][frame.BitRateID];
}

int TMPEGaudio::TableSampleRate(const TFrameData& frame) {
    if (frame.VersionID > 3 || frame.SampleRateID > 3) return 0;
    return kSampleRates[frame.VersionID][frame.SampleRateID];
}

// A frame takes this factor times the bits per second, divided by the sample rate, in bytes. For
// MPEG 1 it is an eighth of the samples in a frame, 144 for 1152 and 48 for 384, which is why
// Duration multiplies it by 8.
int TMPEGaudio::FrameCoefficient(const TFrameData& frame) {
    if (frame.VersionID == 1 || frame.VersionID > 3 || frame.LayerID == 0 || frame.LayerID > 3) return 0;
    const bool mpeg1 = frame.VersionID == kMpeg1;
    if (frame.LayerID == 3) return mpeg1 ? 48 : 24;  // Layer I
    return mpeg1 ? 144 : 72;
}

int TMPEGaudio::PaddingSize(const TFrameData& frame) {
    if (!frame.PaddingBit) return 0;
    return frame.LayerID == 3 ? 4 : 1;
}

// Counted from the start of the frame, past the 4 header bytes and the side information. That
// takes 32 bytes in MPEG 1 stereo and 17 in mono, giving 36 and 21; in the lower versions it takes
// 17 and 9, giving 21 and 13.
int TMPEGaudio::XingOffset(const TFrameData& frame) {
    const bool mono = frame.ModeID == 3;
    if (frame.VersionID == kMpeg1) return mono ? 21 : 36;
    return mono ? 13 : 21;
}

// MPEG 1 Layer III at 128 kbit/s and 44100 Hz: 144 * 128 * 1000 / 44100 is 417.96, cut to 417, or
// 418 with padding. The quotient is cut, not rounded, because the next header is looked for at
// exactly this distance.
uint16_t TMPEGaudio::FrameLength(const TFrameData& frame) {
    const int rate = TableSampleRate(frame);
    if (rate == 0) return 0;
    const int64_t product = int64_t{FrameCoefficient(frame)} * TableBitRate(frame) * 1000;
    return static_cast<uint16_t>(static_cast<int64_t>(static_cast<double>(product) / rate) + PaddingSize(frame));
}

// Takes the first position, up to kLastPosition, that looks like a header and has another header
// exactly one frame length later, so a lone last frame is not found. vbr is written only on
// success. Without success frame may still hold the codes of a rejected candidate, so callers must
// test Found before they use any other field.
void TMPEGaudio::FindFrame(std::span<const uint8_t> window, size_t filled, TFrameData& frame, TVBRData& vbr) {
    frame = TFrameData{};
    filled = std::min(filled, window.size());
    for (size_t p = 0; p <= kLastPosition && p + 4 <= filled; ++p) {
        const uint8_t* candidate = window.data() + p;
        if (!IsFrameHeader(candidate[0], candidate[1], candidate[2], candidate[3])) continue;
        DecodeHeader(candidate, frame);
        const size_t next = p + FrameLength(frame);
        // The confirming header must lie wholly within what the file gave.
        if (next + 4 > filled) continue;
        const uint8_t* confirm = window.data() + next;
        if (!IsFrameHeader(confirm[0], confirm[1], confirm[2], confirm[3])) continue;
        frame.Found = true;
        frame.Position = static_cast<int32_t>(p);
        frame.FrameBytes = FrameLength(frame);
        frame.ZeroSideInfo = p + 10 <= filled && std::all_of(candidate + 4, candidate + 10, [](uint8_t b) { return b == 0; });
        ReadVBR(window, filled, p + XingOffset(frame), vbr);
        return;
    }
}

// A StreamError from the open, or one that ReadFromStream lets through, ends here as false with
// the fields reset.
bool TMPEGaudio::ReadFromFile(const std::string& fileName) {
    Reset();
    try {
        FileStream file = FileStream::OpenRead(fileName);
        return ReadFromStream(file);
    } catch (const StreamError&) {
        Reset();
        return false;
    }
}

// True means that the stream could be read, not that it holds audio: without a frame the fields
// are reset and the result can still be true. Callers tell the two apart by FirstFrame.Found.
bool TMPEGaudio::ReadFromStream(ByteStream& stream) {
    Reset();
    bool result = ID3v1.ReadFromStream(stream) && ID3v2.ReadFromStream(stream);
    if (result) {
        try {
            const uint64_t size = stream.Size();
            FileLength = static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX));
            std::array<uint8_t, kWindowSize> window{};
            // Clears the window first, so a shorter second fill leaves no bytes of the first
            // behind. ReadSome may give fewer bytes than asked, so it is called until the window
            // is full or it gives 0.
            auto fill = [&](uint64_t offset) {
                window.fill(0);
                if (offset >= size) return size_t{0};
                stream.Seek(offset);
                size_t filled = 0;
                while (filled < window.size()) {
                    const size_t got = stream.ReadSome(window.data() + filled, window.size() - filled);
                    if (got == 0) break;
                    filled += got;
                }
                return filled;
            };
            const int64_t tagSize = ID3v2.TagSize;
            size_t filled = fill(static_cast<uint64_t>(tagSize));
            WaveHeader = filled >= 12 && std::memcmp(window.data() + 8, "WAVE", 4) == 0;
            FindFrame(window, filled, FirstFrame, VBR);
            // A window that was not filled has already reached the end of the stream, so a second
            // look is worthwhile only after a full one.
            if (!FirstFrame.Found && filled == kWindowSize) {
                filled = fill(static_cast<uint64_t>((FileLength - tagSize) / 2));
                FindFrame(window, filled, FirstFrame, VBR);
            }
        } catch (const StreamError&) {
            result = false;
        } catch (const FormatError&) {
            result = false;
        }
    }
    if (!FirstFrame.Found) Reset();
    return result;
}

// With a VBR header this is the mean rate, got by turning the FrameLength formula round: 417960
// bytes in 1000 frames are 417.96 a frame, and 417.96 * 44100 / 144 / 1000 rounds to 128 kbit/s.
// Padding is taken off first because FrameLength adds it last. Otherwise the rate of the first
// frame stands for the whole file.
int32_t TMPEGaudio::BitRate() const {
    if (VBR.Found && VBR.Frames > 0) {
        const double perFrame = static_cast<double>(VBR.Bytes) / VBR.Frames - PaddingSize(FirstFrame);
        const int coefficient = FrameCoefficient(FirstFrame);
        if (coefficient == 0) throw ArithmeticError("bit rate of a frame of unknown layer");
        return RoundToInt32(perFrame * TableSampleRate(FirstFrame) / coefficient / 1000.0);
    }
    return TableBitRate(FirstFrame);
}

uint16_t TMPEGaudio::SampleRate() const { return static_cast<uint16_t>(TableSampleRate(FirstFrame)); }

// Without a VBR header, the bytes from the first frame on are divided by the length of that frame,
// and a partial frame at the end is dropped: 417100 bytes at 417 give 1000. The length must be
// tested first, since it is 0 when no frame was found.
int32_t TMPEGaudio::TotalFrames() const {
    if (VBR.Found) return VBR.Frames;
    const uint16_t length = FrameLength(FirstFrame);
    if (length == 0) throw ArithmeticError("frame count of a file without an MPEG audio frame");
    const int64_t audio = int64_t{FileLength} - ID3v2.TagSize - FirstFrame.Position;
    return static_cast<int32_t>(audio / length);
}

double TMPEGaudio::Duration() const {
    if (!FirstFrame.Found) return 0.0;
    if (VBR.Found && VBR.Frames > 0) {
        const int rate = TableSampleRate(FirstFrame);
        if (rate == 0) throw ArithmeticError("play time of a frame without a sample rate");
        return static_cast<double>(int64_t{FrameCoefficient(FirstFrame)} * VBR.Frames * 8) / rate;
    }
    const int bitRate = TableBitRate(FirstFrame);
    if (bitRate == 0) throw ArithmeticError("play time of a frame without a bit rate");
    const int64_t audio = int64_t{FileLength} - ID3v2.TagSize - FirstFrame.Position;
    return static_cast<double>(audio * 8) / bitRate / 1000.0;
}

// Bit rate, padding and the kind of stereo may differ from frame to frame within a stream. The
// channel count may not, so modes are compared only as mono or not mono.
bool SameMPEGStream(const TFrameData& a, const TFrameData& b) {
    return a.VersionID == b.VersionID && a.LayerID == b.LayerID && a.SampleRateID == b.SampleRateID &&
           (a.ModeID == 3) == (b.ModeID == 3);
}

// Indexes the name tables directly, so the version and layer codes must be 0 to 3, as DecodeHeader
// leaves them. A typical result is "MPEG 1 Layer III, 44100 Hz stereo".
std::string MPEGStreamName(const TFrameData& frame) {
    return std::string(VersionNames[frame.VersionID]) + " " + LayerNames[frame.LayerID] + ", " +
           std::to_string(TMPEGaudio::TableSampleRate(frame)) + " Hz " + (frame.ModeID == 3 ? "mono" : "stereo");
}

namespace {

// Reads the stream forward through a buffer, so a walk over thousands of
// frame headers costs a few large reads.
class ForwardReader {
public:
    ForwardReader(ByteStream& stream, uint64_t end) : stream_(stream), end_(end), buffer_(kBuffer) {}

    // The `count` bytes at `offset` (count <= kBuffer), or nullptr when they
    // lie past the end.
    const uint8_t* At(uint64_t offset, size_t count) {
        if (offset + count > end_) return nullptr;
        // Refills only when the wanted bytes are not wholly in the buffer. A refill overwrites the
        // buffer, so a pointer from an earlier call must not be used after the next one. Going
        // back is allowed too, at the cost of a seek.
        if (offset < start_ || offset + count > start_ + filled_) {
            stream_.Seek(offset);
            start_ = offset;
            filled_ = 0;
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), end_ - offset));
            while (filled_ < wanted) {
                const size_t got = stream_.ReadSome(buffer_.data() + filled_, wanted - filled_);
                if (got == 0) break;
                filled_ += got;
            }
            if (filled_ < count) return nullptr;
        }
        return buffer_.data() + (offset - start_);
    }

private:
    // More than the 65535 that a uint16_t frame length can state, so a whole frame fits in one
    // call of At.
    static constexpr size_t kBuffer = 64 * 1024;
    ByteStream& stream_;
    uint64_t end_;
    uint64_t start_ = 0;
    size_t filled_ = 0;
    std::vector<uint8_t> buffer_;
};

// Tells a first frame that carries encoder data in place of sound. The Xing and Info tags move
// with version and channel mode, while VBRI is looked for at 36, that is 4 header bytes plus 32. A
// tag must lie wholly within the frame.
bool IsHeaderFrame(const uint8_t* frame, size_t length, const TFrameData& header) {
    const auto tagAt = [&](size_t at, const char* tag) {
        return at + 4 <= length && std::memcmp(frame + at, tag, 4) == 0;
    };
    const size_t xing = static_cast<size_t>(TMPEGaudio::XingOffset(header));
    return tagAt(xing, "Xing") || tagAt(xing, "Info") || tagAt(36, "VBRI");
}

// The header of a frame that starts at `position` and is followed by
// `confirm` more frames of its stream, each where the one before it ends:
// none otherwise.
std::optional<TFrameData> ConfirmedFrame(ForwardReader& reader, uint64_t position, uint64_t to, int confirm) {
    TFrameData first;
    for (int i = 0; i <= confirm; ++i) {
        const uint8_t* bytes = reader.At(position, 4);
        if (!bytes || !TMPEGaudio::IsFrameHeader(bytes[0], bytes[1], bytes[2], bytes[3])) return std::nullopt;
        TFrameData frame;
        TMPEGaudio::DecodeHeader(bytes, frame);
        const uint16_t length = TMPEGaudio::FrameLength(frame);
        // A frame may end exactly at `to` but not past it. The first frame has nothing to be
        // compared with and sets the stream for the others.
        if (length < 4 || position + length > to || (i > 0 && !SameMPEGStream(frame, first))) return std::nullopt;
        if (i == 0) first = frame;
        position += length;
    }
    return first;
}

// Why the walk that stopped at `stop` leaves audio behind: more frames
// further on, after junk or in another stream (a rate or channel change
// midway). Empty when what follows is no audio (an ID3v1 or APE tag, a
// trailer): three whole frames in a row are asked of a resumption, which
// chance bytes do not give (a resumption shorter than that is left out).
std::string AudioLeftBehind(ForwardReader& reader, uint64_t stop, uint64_t to, const TFrameData& first, size_t frames) {
    // Moves on by single bytes, because after junk the next frame can start at any offset. The
    // test for 0xFF comes first as the cheap way past most positions.
    for (uint64_t at = stop; at + 4 <= to; ++at) {
        const uint8_t* bytes = reader.At(at, 4);
        if (!bytes) break;
        if (bytes[0] != 0xFF || !TMPEGaudio::IsFrameHeader(bytes[0], bytes[1], bytes[2], bytes[3])) continue;
        const auto resumed = ConfirmedFrame(reader, at, to, 2);
        if (!resumed) continue;
        const std::string where = "after frame " + std::to_string(frames) + " (byte " + std::to_string(stop) + ")";
        // Here `at` is beyond `stop`: had a whole frame of the same stream begun at `stop` itself,
        // the walk would have taken it.
        if (SameMPEGStream(*resumed, first)) {
            return std::to_string(at - stop) + " bytes that are no MPEG audio lie " + where +
                   ", and the audio goes on at byte " + std::to_string(at);
        }
        return "the audio changes " + where + " from " + MPEGStreamName(first) + " to " + MPEGStreamName(*resumed) +
               "; a sound keeps one rate and channel count";
    }
    return {};
}

}  // namespace

// Offsets gets one entry more than there are frames, the end of the last one, so frame i runs from
// Offsets[i] to Offsets[i + 1]. Frames of 417, 418 and 418 bytes from 0 give 0, 417, 835, 1253.
// The list stays empty when FindFrame confirms no frame near `from`.
TMPEGFrameList ListMPEGFrames(ByteStream& stream, uint64_t from, uint64_t to) {
    TMPEGFrameList list;
    to = std::min(to, stream.Size());
    // The offsets are kept in 32 bits, so a range that ends beyond them is not listed.
    if (from >= to || to > UINT32_MAX) return list;

    std::array<uint8_t, TMPEGaudio::kWindowSize> window{};
    stream.Seek(from);
    size_t filled = 0;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(window.size(), to - from));
    while (filled < wanted) {
        const size_t got = stream.ReadSome(window.data() + filled, wanted - filled);
        if (got == 0) break;
        filled += got;
    }
    TFrameData first;
    TVBRData vbr;
    TMPEGaudio::FindFrame(window, filled, first, vbr);
    if (!first.Found) return list;

    ForwardReader reader(stream, to);
    uint64_t position = from + static_cast<uint64_t>(first.Position);
    bool atFirst = true;
    while (true) {
        const uint8_t* bytes = reader.At(position, 4);
        if (!bytes || !TMPEGaudio::IsFrameHeader(bytes[0], bytes[1], bytes[2], bytes[3])) break;
        TFrameData frame;
        TMPEGaudio::DecodeHeader(bytes, frame);
        const uint16_t length = TMPEGaudio::FrameLength(frame);
        // The walk ends at the first frame that is cut short by `to` or belongs to another stream;
        // AudioLeftBehind then looks at what follows.
        if (length < 4 || !SameMPEGStream(frame, first) || position + length > to) break;
        // Tested once, on the first frame only. A header frame is stepped over and noted in
        // SkippedHeaderFrame, so First and Offsets begin with the frame after it.
        if (atFirst) {
            atFirst = false;
            const uint8_t* whole = reader.At(position, length);
            if (whole && IsHeaderFrame(whole, length, frame)) {
                list.SkippedHeaderFrame = true;
                position += length;
                continue;
            }
        }
        if (list.Offsets.empty()) {
            list.First = frame;
            list.First.Found = true;
            list.First.Position = static_cast<int32_t>(position);
            list.First.FrameBytes = length;
        }
        list.Offsets.push_back(static_cast<uint32_t>(position));
        position += length;
    }
    if (!list.Offsets.empty()) {
        list.Offsets.push_back(static_cast<uint32_t>(position));
        list.LeftBehind = AudioLeftBehind(reader, position, to, list.First, list.FrameCount());
    }
    return list;
}

}  // namespace marblewick
