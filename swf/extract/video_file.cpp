#include <marblewick/swf/extract/video_file.h>

#include <algorithm>
#include <string>

#include <marblewick/platform/errors.h>
#include <marblewick/swf/audio/mpeg_audio.h>
#include <marblewick/swf/movie/flv_source.h>

namespace marblewick {
namespace {

constexpr uint8_t kAudioTag = 8, kVideoTag = 9;

void PutBe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Bits most significant first; reads past the end as zeros and says so.
class PacketBits {
public:
    explicit PacketBits(std::span<const uint8_t> data) : data_(data) {}
    uint32_t Read(int bits) {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++at_) {
            const bool bit = at_ / 8 < data_.size() && (data_[at_ / 8] >> (7 - at_ % 8) & 1);
            value = value << 1 | (bit ? 1 : 0);
        }
        return value;
    }
    bool Overran() const { return at_ > data_.size() * 8; }

private:
    std::span<const uint8_t> data_;
    size_t at_ = 0;
};

bool IsScreenVideo(uint8_t codec) { return codec == codecScreenVideo || codec == codecScreenVideo2; }

// Whether a screen video packet starts with the FLV header byte (frame type
// and codec), as this library's movies carry it.
bool HasHeaderByte(uint8_t codec, std::span<const uint8_t> packet) {
    return !packet.empty() && (packet[0] & 15) == codec && (packet[0] >> 4) >= 1 && (packet[0] >> 4) <= 3;
}

// The cropping byte FLV puts in front of VP6 data: how far the key frame's
// macroblocks reach right of and below the picture, 4 bits each.
uint8_t Vp6Adjustment(uint8_t codec, std::span<const uint8_t> packet, uint16_t width, uint16_t height) {
    if (codec == codecVP6Alpha) packet = packet.subspan(std::min<size_t>(3, packet.size()));
    if (packet.size() < 6 || (packet[0] & 0x80)) return 0;
    size_t at = 2;
    if ((packet[0] & 1) || (packet[1] & 0x06) == 0) at += 2;  // the second partition's offset
    if (at + 2 > packet.size()) return 0;
    const int rows = packet[at], cols = packet[at + 1];
    const int right = cols * 16 - width, below = rows * 16 - height;
    if (right < 0 || right > 15 || below < 0 || below > 15) return 0;
    return static_cast<uint8_t>(right << 4 | below);
}

uint8_t FlvRateIndex(int rate) { return rate >= 44100 ? 3 : rate >= 22050 ? 2 : rate >= 11025 ? 1 : 0; }

// A tag of the file: up to two bytes of its own before the data it takes
// from a packet or a frame, which stays where it is until the file is made.
struct FlvTag {
    uint32_t TimeMs;
    uint8_t Type;
    uint8_t Prefix[2];
    uint8_t PrefixSize;
    std::span<const uint8_t> Data;
    size_t Size() const { return PrefixSize + Data.size(); }
};

}  // namespace

uint8_t VideoPacketFrameType(uint8_t codec, std::span<const uint8_t> packet) {
    if (IsScreenVideo(codec)) {
        if (HasHeaderByte(codec, packet)) return packet[0] >> 4;
        if (codec == codecScreenVideo2) return 2;
        // A screen video frame that updates every block is a key frame.
        PacketBits bits(packet);
        const uint32_t blockWidth = (bits.Read(4) + 1) * 16, imageWidth = bits.Read(12);
        const uint32_t blockHeight = (bits.Read(4) + 1) * 16, imageHeight = bits.Read(12);
        const uint32_t blocks = ((imageWidth + blockWidth - 1) / blockWidth) * ((imageHeight + blockHeight - 1) / blockHeight);
        size_t at = 4;
        for (uint32_t i = 0; i < blocks; ++i) {
            if (at + 2 > packet.size()) return 2;
            const size_t size = size_t{packet[at]} << 8 | packet[at + 1];
            if (size == 0) return 2;
            at += 2 + size;
        }
        return 1;
    }
    if (codec == codecVP6 || codec == codecVP6Alpha) {
        const size_t first = codec == codecVP6Alpha ? 3 : 0;
        if (packet.size() <= first) return 2;
        return (packet[first] & 0x80) ? 2 : 1;
    }
    if (codec == codecSorensonH263) {
        PacketBits bits(packet);
        if (bits.Read(17) != 1) return 2;
        bits.Read(5 + 8);  // version, temporal reference
        const uint32_t size = bits.Read(3);
        if (size == 0) bits.Read(16);
        if (size == 1) bits.Read(32);
        const uint32_t type = bits.Read(2);
        if (bits.Overran() || type > 2) return 2;
        return static_cast<uint8_t>(type + 1);
    }
    return 2;
}

std::vector<uint8_t> FlvFile(uint8_t codec, uint16_t width, uint16_t height, std::span<const TimedVideoPacket> video,
                             const FlvMp3Audio& audio) {
    std::vector<FlvTag> tags;
    tags.reserve(video.size());
    uint8_t adjustment = 0;
    bool adjusted = false;
    for (const TimedVideoPacket& frame : video) {
        const std::span<const uint8_t> packet = frame.Packet;
        const uint8_t type = VideoPacketFrameType(codec, packet);
        FlvTag tag{frame.TimeMs, kVideoTag, {}, 0, packet};
        if (!(IsScreenVideo(codec) && HasHeaderByte(codec, packet))) {
            tag.Prefix[tag.PrefixSize++] = static_cast<uint8_t>(type << 4 | codec);
        }
        if (codec == codecVP6 || codec == codecVP6Alpha) {
            // One cropping for the stream, from its first key frame.
            if (!adjusted && type == 1) adjustment = Vp6Adjustment(codec, packet, width, height), adjusted = true;
            tag.Prefix[tag.PrefixSize++] = adjustment;
        }
        tags.push_back(tag);
    }
    const size_t videoTags = tags.size();
    uint64_t samples = 0;
    for (size_t at = 0; at + 4 <= audio.Frames.size();) {
        const uint8_t* h = audio.Frames.data() + at;
        if (!TMPEGaudio::IsFrameHeader(h[0], h[1], h[2], h[3])) break;
        TFrameData frame;
        TMPEGaudio::DecodeHeader(h, frame);
        const size_t length = std::min<size_t>(TMPEGaudio::FrameLength(frame), audio.Frames.size() - at);
        const int rate = TMPEGaudio::TableSampleRate(frame);
        if (length < 4 || rate <= 0) break;
        FlvTag tag{static_cast<uint32_t>(samples * 1000 / static_cast<uint64_t>(rate)), kAudioTag, {}, 1,
                   audio.Frames.subspan(at, length)};
        tag.Prefix[0] = static_cast<uint8_t>(0x20 | FlvRateIndex(rate) << 2 | 0x02 | (audio.Stereo ? 1 : 0));
        tags.push_back(tag);
        // Layer III frames hold 1152 samples in MPEG-1, 576 in MPEG-2 and 2.5.
        samples += frame.VersionID == 3 ? 1152 : 576;
        at += length;
    }
    // Video and audio interleaved by time, each in its own order.
    std::stable_sort(tags.begin(), tags.end(), [](const FlvTag& a, const FlvTag& b) { return a.TimeMs < b.TimeMs; });

    // The header (9 bytes and the size of the tag before the first, 0), and
    // each tag with its 11-byte header and the 4-byte size after it.
    size_t total = 13;
    for (const FlvTag& tag : tags) {
        if (tag.Size() > 0xFFFFFF) {
            throw ValueError("a packet of " + std::to_string(tag.Size()) + " bytes, larger than an FLV tag holds");
        }
        total += 15 + tag.Size();
    }
    std::vector<uint8_t> out;
    out.reserve(total);
    out.insert(out.end(), {'F', 'L', 'V', 1, static_cast<uint8_t>((tags.size() > videoTags ? 4 : 0) | 1)});
    PutBe(out, 9, 4);
    PutBe(out, 0, 4);  // the size of the tag before the first
    for (const FlvTag& tag : tags) {
        out.push_back(tag.Type);
        PutBe(out, static_cast<uint32_t>(tag.Size()), 3);
        PutBe(out, tag.TimeMs & 0xFFFFFF, 3);
        out.push_back(static_cast<uint8_t>(tag.TimeMs >> 24));
        PutBe(out, 0, 3);  // stream ID
        out.insert(out.end(), tag.Prefix, tag.Prefix + tag.PrefixSize);
        out.insert(out.end(), tag.Data.begin(), tag.Data.end());
        PutBe(out, static_cast<uint32_t>(11 + tag.Size()), 4);
    }
    return out;
}

}  // namespace marblewick
