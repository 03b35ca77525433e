/*
 * Indexes an FLV file so that its pictures and MP3 sound can be taken over without decoding them.
 * The constructor walks the tag chain once and notes where the video packets and MP3 frames lie,
 * as offsets and lengths into the file, which Stream keeps open. PictureSize reads dimensions from
 * the start of a packet, and AmfReader collects the fallback size and the stated frame rate from
 * script tags into a MetaData. After the walk, these and the packet timestamps settle what the
 * packets left open. Structural errors throw FormatError through Refuse; unreadable metadata or
 * picture headers are tolerated.
 */
#include <marblewick/swf/movie/flv_source.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/audio/mpeg_audio.h>
#include <marblewick/swf/core/bits_engine.h>

namespace marblewick {
namespace {

constexpr uint8_t kAudioTag = 8, kVideoTag = 9, kScriptTag = 18;
// Bounds the mutual recursion of ReadValue and ReadPairs, so that nested data cannot exhaust the
// stack: depth 16 is still read, 17 throws.
constexpr int kMaxAmfDepth = 16;

// Takes up to four bytes, highest first: 00 01 02 gives 258. With more, the leading ones would be
// shifted out.
uint32_t BigEndian(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Serves the refusal message, which is why it also names codecs the constructor turns down.
const char* CodecName(uint8_t codec) {
    switch (codec) {
        case 1: return "JPEG";
        case codecSorensonH263: return "Sorenson H.263";
        case codecScreenVideo: return "screen video";
        case codecVP6: return "On2 VP6";
        case codecVP6Alpha: return "On2 VP6 with alpha";
        case codecScreenVideo2: return "screen video 2";
        case codecAVC: return "H.264";
        default: return "unknown";
    }
}

// Does not return, so the code after a failed check may rely on the condition that was tested.
[[noreturn]] void Refuse(const std::string& fileName, const std::string& what) {
    throw FormatError("\"" + fileName + "\": " + what);
}

// The numbers of an onMetaData script tag that a movie can use.
struct MetaData {
    // Zero stands for "not stated" in these fields; the constructor goes on trying script tags
    // while FrameRate is 0.
    double FrameRate = 0;
    double Width = 0;
    double Height = 0;
};

// Walks the AMF0 values of one script tag. Ignored values must still be consumed byte for byte, as
// the next one starts where the last ends. Results go straight into the caller's MetaData, so
// numbers found before a parse error are kept.
class AmfReader {
public:
    AmfReader(ReadView& view, MetaData& meta) : view_(view), meta_(meta) {}

    // The tag must open with a string (type 2) holding the event name. The value after it is read
    // at depth 0, which puts its own members at depth 1.
    void ReadMetaData() {
        if (view_.ReadU8() != 2 || ReadText(ReadU16()) != "onMetaData") return;
        ReadValue("", 0);
    }

private:
    uint16_t ReadU16() { return static_cast<uint16_t>(BigEndianBytes(2)); }
    uint32_t ReadU32() { return static_cast<uint32_t>(BigEndianBytes(4)); }
    // Assembles the value by shifts, so the result does not depend on the host's byte order; 64
    // bits leave room for the bytes of a double.
    uint64_t BigEndianBytes(int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 8) | view_.ReadU8();
        return value;
    }
    // The length is tested before the string is allocated, since a long text can claim up to 4 GiB
    // whatever the tag holds.
    std::string ReadText(uint64_t length) {
        if (length > view_.Remaining()) throw FormatError("an AMF text runs past its tag");
        std::string text(static_cast<size_t>(length), '\0');
        view_.ReadExact(text.data(), text.size());
        return text;
    }
    // Name and value pairs up to the end marker; each pair takes at least
    // two bytes, so the loop ends with the tag.
    void ReadPairs(int depth) {
        for (;;) {
            const std::string name = ReadText(ReadU16());
            // An empty name is not enough to end the object: the marker byte 9 must follow. It is
            // peeked at first, so that an empty name before another type is still read as a pair.
            if (name.empty() && view_.Remaining() > 0 && view_.Bytes()[view_.Position()] == 9) {
                view_.ReadU8();  // the object end marker
                return;
            }
            ReadValue(name, depth);
        }
    }
    // Consumes one value with its type byte. The name matters for numbers alone; array elements
    // and the top value pass an empty one.
    void ReadValue(const std::string& name, int depth) {
        if (depth > kMaxAmfDepth) throw FormatError("AMF values nested too deep");
        const uint8_t type = view_.ReadU8();
        switch (type) {
            case 0: {
                const double number = std::bit_cast<double>(BigEndianBytes(8));
                // Depth 1 means a direct member of the top object, so a "width" inside a nested
                // object does not replace the movie's.
                if (depth == 1) {
                    if (name == "framerate") meta_.FrameRate = number;
                    if (name == "width") meta_.Width = number;
                    if (name == "height") meta_.Height = number;
                }
                return;
            }
            case 1: view_.ReadU8(); return;
            case 2: ReadText(ReadU16()); return;
            case 3: ReadPairs(depth + 1); return;
            // Null and undefined have no bytes after their type.
            case 5: case 6: return;
            case 7: ReadU16(); return;
            case 8: {
                // The count is only a hint; the pairs end with the end marker.
                ReadU32();
                ReadPairs(depth + 1);
                return;
            }
            case 10: {
                const uint32_t count = ReadU32();
                // Every value takes at least its type byte.
                if (count > view_.Remaining()) throw FormatError("an AMF array larger than its tag");
                for (uint32_t i = 0; i < count; ++i) ReadValue("", depth + 1);
                return;
            }
            // A date: a double of milliseconds, then a 16-bit time zone.
            case 11: BigEndianBytes(8); ReadU16(); return;
            case 12: ReadText(ReadU32()); return;
            // The length of an unknown type is unknown too, so the values after it could not be
            // found.
            default: throw FormatError("an AMF value of unknown type " + std::to_string(type));
        }
    }

    ReadView& view_;
    MetaData& meta_;
};

// The picture size a video packet states, or 0 x 0 when it states none.
void PictureSize(uint8_t codec, const std::vector<uint8_t>& packet, uint16_t& width, uint16_t& height) {
    // The packet must start where its codec's branch expects: after the FLV header byte for H.263
    // and VP6, with it for screen video. The early returns leave width and height as they came, so
    // the caller passes them in as zero.
    try {
        ReadView view(packet);
        TBitsEngine bits(view);
        if (codec == codecSorensonH263) {
            if (bits.ReadBits(17) != 1) return;  // picture start code
            bits.ReadBits(5);                    // version
            bits.ReadBits(8);                    // temporal reference
            // Indexed by the size code. Entries 0 and 1 are fillers, as those codes are followed
            // by an explicit width and height of 8 or 16 bits each; code 7 states no size.
            static constexpr uint16_t sizes[7][2] = {{0, 0}, {0, 0}, {352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
            const uint32_t code = bits.ReadBits(3);
            if (code == 0 || code == 1) {
                const int fieldBits = code == 0 ? 8 : 16;
                width = static_cast<uint16_t>(bits.ReadBits(fieldBits));
                height = static_cast<uint16_t>(bits.ReadBits(fieldBits));
            } else if (code < 7) {
                width = sizes[code][0];
                height = sizes[code][1];
            }
        } else if (codec == codecVP6 || codec == codecVP6Alpha) {
            // The FLV adjustment byte (pixels cropped from the right and the
            // bottom), the alpha offset of VP6 with alpha, then a key frame's
            // header: its size in macroblocks.
            const uint8_t adjust = static_cast<uint8_t>(bits.ReadBits(8));
            if (codec == codecVP6Alpha) bits.ReadBits(24);
            const uint8_t first = static_cast<uint8_t>(bits.ReadBits(8));
            if (first & 0x80) return;  // not a key frame
            const uint8_t second = static_cast<uint8_t>(bits.ReadBits(8));
            if ((first & 1) || (second & 0x06) == 0) bits.ReadBits(16);  // the offset of the second partition
            // Rows come before columns in the header. With 15 rows, 20 columns and an adjustment
            // byte of 0x08, the picture is 320 - 0 by 240 - 8, so 320 x 232.
            const uint32_t rows = bits.ReadBits(8), cols = bits.ReadBits(8);
            // The subtractions below are unsigned and would wrap if the crop took the whole
            // picture or more.
            if (rows == 0 || cols == 0 || cols * 16 <= (adjust >> 4) || rows * 16 <= (adjust & 15)) return;
            width = static_cast<uint16_t>(cols * 16 - (adjust >> 4));
            height = static_cast<uint16_t>(rows * 16 - (adjust & 15));
        } else if (codec == codecScreenVideo || codec == codecScreenVideo2) {
            bits.ReadBits(8);  // the FLV header byte the packet keeps
            // Each dimension is 12 bits behind a 4-bit block size, which is not needed here.
            bits.ReadBits(4);
            width = static_cast<uint16_t>(bits.ReadBits(12));
            bits.ReadBits(4);
            height = static_cast<uint16_t>(bits.ReadBits(12));
        }
    } catch (const FormatError&) {
        // The data may run out between width and height; clearing both avoids half a size and lets
        // the caller try the next packet.
        width = height = 0;
    }
}

}  // namespace

// Unpacks the stored header word into bytes, highest first, and decodes it again. The first frame
// can speak for the whole sound because the constructor refuses a change of rate. Without frames
// there is no header to decode, hence 0.
uint32_t TFLVSource::MP3SampleRate() const {
    if (AudioFrames.empty()) return 0;
    const uint8_t header[4] = {static_cast<uint8_t>(FirstMP3Header >> 24), static_cast<uint8_t>(FirstMP3Header >> 16),
                               static_cast<uint8_t>(FirstMP3Header >> 8), static_cast<uint8_t>(FirstMP3Header)};
    TFrameData frame;
    TMPEGaudio::DecodeHeader(header, frame);
    return static_cast<uint32_t>(TMPEGaudio::TableSampleRate(frame));
}

TFLVSource::TFLVSource(const std::string& fileName) : FileName(fileName) {
    Stream = std::make_shared<FileStream>(FileStream::OpenRead(fileName));
    FileStream& file = *Stream;
    const uint64_t size = file.Size();
    // Frame positions are stored as 32-bit offsets; this limit keeps the casts below from losing
    // bits.
    if (size > UINT32_MAX) Refuse(fileName, "larger than 4 GiB");
    uint8_t header[9];
    if (size < 9) Refuse(fileName, "not an FLV file (shorter than its header)");
    file.ReadExact(header, 9);
    if (header[0] != 'F' || header[1] != 'L' || header[2] != 'V') Refuse(fileName, "not an FLV file (no \"FLV\" signature)");
    const uint32_t dataOffset = BigEndian(header + 5, 4);
    if (dataOffset < 9 || dataOffset > size) Refuse(fileName, "its header states a data offset outside the file");

    MetaData meta;
    std::vector<uint32_t> timestamps;
    TFrameData firstFrame;
    // Held in 64 bits so that adding to it cannot wrap. A file that ends at its data offset skips
    // the loop and yields no frames.
    uint64_t position = uint64_t{dataOffset} + 4;  // the first PreviousTagSize
    while (position < size) {
        if (size - position < 11) {
            Refuse(fileName, "the file ends inside the tag header at offset " + std::to_string(position));
        }
        uint8_t tag[11];
        file.Seek(position);
        file.ReadExact(tag, 11);
        const uint8_t type = tag[0] & 0x1F;
        const uint32_t dataSize = BigEndian(tag + 1, 3);
        // The fourth byte extends the timestamp at the top: 00 00 10 followed by 01 gives
        // 0x01000010 milliseconds.
        const uint32_t timestamp = BigEndian(tag + 4, 3) | (uint32_t{tag[7]} << 24);
        const uint64_t data = position + 11;
        // The 4 counts the PreviousTagSize after the data, so the last tag must have one as well.
        if (data + dataSize + 4 > size) {
            Refuse(fileName, "the tag at offset " + std::to_string(position) + " claims " + std::to_string(dataSize) +
                                 " bytes, more than the file holds after it");
        }
        if (type == kVideoTag && dataSize > 0) {
            // The stream stands at the tag's data here, right after the 11 header bytes.
            const uint8_t first = file.ReadU8();
            const uint8_t frameType = first >> 4, codec = first & 15;
            if (frameType != 5) {  // 5: an information frame, not a picture
                // The first stored picture fixes the codec for the file. A packet too short to be
                // stored leaves the list empty, and the next one decides again.
                if (VideoFrames.empty()) {
                    if (codec < codecSorensonH263 || codec > codecScreenVideo2) {
                        Refuse(fileName, std::string("video codec ") + std::to_string(codec) + " (" + CodecName(codec) +
                                             ") cannot be carried in a SWF VideoFrame; it takes Sorenson H.263, "
                                             "screen video, On2 VP6 (with or without alpha) and screen video 2");
                    }
                    CodecID = codec;
                    PacketPrefix = frameType;
                } else if (codec != CodecID) {
                    Refuse(fileName, "the video codec changes from " + std::to_string(CodecID) + " to " +
                                         std::to_string(codec) + " at offset " + std::to_string(position));
                }
                // Screen video packets keep their FLV header byte, which players
                // read for the frame type; H.263 packets start after it, VP6
                // packets after the adjustment byte that follows it too (the
                // movie's video states the size).
                const bool vp6 = CodecID == codecVP6 || CodecID == codecVP6Alpha;
                const uint32_t skip = (CodecID == codecScreenVideo || CodecID == codecScreenVideo2) ? 0 : vp6 ? 2 : 1;
                // A packet with no bytes past its header is dropped along with its timestamp,
                // keeping both lists in step. A VP6 tag of 100 bytes with data at 500 is stored as
                // offset 502, length 98.
                if (dataSize > skip) {
                    VideoFrames.push_back({static_cast<uint32_t>(data + skip), dataSize - skip, frameType});
                    timestamps.push_back(timestamp);
                    // Tried again on later packets until one states a size, as a VP6 packet that
                    // is not a key frame has none. The headers lie well within the first 64 bytes.
                    if (Width == 0 && Height == 0) {
                        std::vector<uint8_t> packet(std::min<uint32_t>(dataSize, 64));
                        file.Seek(data);
                        file.ReadExact(packet.data(), packet.size());
                        // H.263 and VP6 sizes are read after the header byte
                        // (VP6's with its adjustment byte); screen video's with it.
                        if (skip > 0) packet.erase(packet.begin());
                        PictureSize(CodecID, packet, Width, Height);
                    }
                }
            }
        } else if (type == kAudioTag && dataSize > 0) {
            std::vector<uint8_t> payload(dataSize);
            file.Seek(data);
            file.ReadExact(payload.data(), payload.size());
            // A format is four bits wide, so 0xFF cannot come from a tag and marks that no audio
            // has been seen yet.
            if (AudioFormat == 0xFF) {
                AudioFlags = payload[0];
                AudioFormat = payload[0] >> 4;
            }
            if (AudioFormat == 2 && (payload[0] >> 4) != 2) {
                Refuse(fileName, "the sound format changes from MP3 (FLV sound format 2) to FLV sound format " +
                                     std::to_string(payload[0] >> 4) + " at offset " + std::to_string(position));
            }
            if (AudioFormat == 2) {
                // The MP3 frames of the tag, each cut where its own header says.
                size_t at = 1;
                while (at + 4 <= payload.size()) {
                    const uint8_t* h = payload.data() + at;
                    if (!TMPEGaudio::IsFrameHeader(h[0], h[1], h[2], h[3])) break;
                    TFrameData frame;
                    TMPEGaudio::DecodeHeader(h, frame);
                    // A frame that claims more than the tag has left is cut at the tag's end, not
                    // continued in the next tag.
                    const size_t length = std::min<size_t>(TMPEGaudio::FrameLength(frame), payload.size() - at);
                    // Also guarantees progress: a length of 0 would keep the loop at the same
                    // place.
                    if (length < 4) break;
                    if (AudioFrames.empty()) {
                        FirstMP3Header = BigEndian(h, 4);
                        firstFrame = frame;
                    } else if (!SameMPEGStream(frame, firstFrame)) {
                        // One stream head states the rate and channels of
                        // the whole sound.
                        Refuse(fileName, "the MP3 audio changes its sample rate or channels at offset " +
                                             std::to_string(data + at) + " (from " + MPEGStreamName(firstFrame) +
                                             " to " + MPEGStreamName(frame) + "); a sound keeps one rate and channel count");
                    }
                    AudioFrames.push_back({static_cast<uint32_t>(data + at), static_cast<uint16_t>(length)});
                    at += length;
                }
            }
        } else if (type == kScriptTag && dataSize > 0 && meta.FrameRate == 0) {
            std::vector<uint8_t> payload(dataSize);
            file.Seek(data);
            file.ReadExact(payload.data(), payload.size());
            ReadView view(payload);
            try {
                AmfReader(view, meta).ReadMetaData();
            } catch (const FormatError&) {
                // Metadata that does not parse is only metadata: the tags say the rest.
            }
        }
        // Moves by at least 15 bytes even for an empty tag, so the walk ends.
        position = data + dataSize + 4;
    }

    // Metadata counts only when no packet gave a size. The range is tested on the doubles, before
    // the casts, because converting a value that does not fit is undefined; NaN fails the
    // comparisons.
    if (Width == 0 && Height == 0 && meta.Width >= 1 && meta.Width < 65536 && meta.Height >= 1 && meta.Height < 65536) {
        Width = static_cast<uint16_t>(meta.Width);
        Height = static_cast<uint16_t>(meta.Height);
    }
    // A rate a movie header can state: 8.8 fixed point, 1/256 at least (a
    // smaller one would be written as 0).
    const auto statable = [](double rate) { return std::isfinite(rate) && rate >= 1.0 / 256 && rate < 256; };
    // The stated rate comes first, then one derived from the timestamps; if neither can be used,
    // FrameRate stays as it was.
    if (statable(meta.FrameRate)) {
        FrameRate = meta.FrameRate;
    } else if (timestamps.size() >= 2) {
        std::vector<uint32_t> steps;
        for (size_t i = 1; i < timestamps.size(); ++i) {
            // Equal or backward timestamps are left out, which also keeps zero out of the division
            // below.
            if (timestamps[i] > timestamps[i - 1]) steps.push_back(timestamps[i] - timestamps[i - 1]);
        }
        if (!steps.empty()) {
            // Takes the median step, so that a pause does not distort the rate: steps of 40, 400
            // and 40 ms give 40 ms, or 25 frames a second. Steps under 4 ms are capped at 255.
            std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
            const double rate = std::min(255.0, 1000.0 / steps[steps.size() / 2]);
            if (statable(rate)) FrameRate = rate;
        }
    }
}

}  // namespace marblewick
