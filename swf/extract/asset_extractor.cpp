/*
 * Turns SWF tags, handed in one at a time, into stand-alone files: PNG and JPEG images, WAVE and
 * MP3 sound, SVG shapes, text, TrueType fonts and FLV video. ExtractFrom returns what a tag yields
 * at once and keeps the rest in members: code tables, JPEG tables, image names and sizes, the main
 * sound stream, fonts and video packets. Finish then builds the fonts, videos and main stream,
 * which can still grow until the last tag. Tags must come in file order, since text, shapes,
 * DefineBits and video frames look up what earlier tags left behind. A sprite's sound stream is
 * kept apart from the main one, while its video frames join the shared map.
 */
#include <marblewick/swf/extract/asset_extractor.h>

#include <algorithm>
#include <new>

#include "platform/code_page.h"
#include <marblewick/swf/extract/video_file.h>
#include <marblewick/swf/movie/flv_source.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/core/zlib_streams.h>
#include <marblewick/swf/tags/edit_text.h>
#include <marblewick/swf/tags/font_info_tags.h>
#include <marblewick/swf/tags/font_tags.h>
#include <marblewick/swf/tags/sprite_tags.h>
#include <marblewick/swf/tags/tag_factory.h>
#include <marblewick/swf/tags/text_tags.h>
#include <marblewick/swf/tags/frame_tags.h>
#include <marblewick/swf/tags/morph_shape_tags.h>
#include <marblewick/swf/tags/shape_tags.h>
#include <marblewick/swf/tags/video_tags.h>

namespace marblewick {
namespace {

// The size test must come first: std::equal reads as many bytes as the prefix has, whatever data
// holds.
bool StartsWith(std::span<const uint8_t> data, std::initializer_list<uint8_t> prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

// A colour divided by its alpha, as players store them premultiplied.
uint8_t Straight(uint8_t color, uint8_t alpha) {
    // With zero alpha the colour cannot be recovered, and the division below would be by zero.
    if (alpha == 0) return 0;
    // Half the alpha is added to round to the nearest value: colour 64 at alpha 128 gives (16320 +
    // 64) / 128 = 128. A colour larger than its alpha would pass 255, so 200 at alpha 100 comes to
    // 510 and is capped.
    return static_cast<uint8_t>(std::min(255, (color * 255 + alpha / 2) / alpha));
}

// Writes the lowest byte first, at most four of them, since a shift by 32 or more is undefined.
// 44100 (0xAC44) in four bytes becomes 44 AC 00 00.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Fills only what each asset made from a single tag has; size, rate, channels and part are left
// for the caller to set. Format and bytes are taken by value and moved in, so a caller can hand
// over a large buffer without a copy.
ExtractedAsset Asset(const char* kind, uint16_t id, const TSWFObject& tag, const char* extension, std::string format,
                     std::vector<uint8_t> bytes) {
    ExtractedAsset asset;
    asset.Kind = kind;
    asset.CharacterID = id;
    asset.Tag = TagCodeName(tag.TagID);
    asset.Extension = extension;
    asset.Format = std::move(format);
    asset.Bytes = std::move(bytes);
    return asset;
}

ExtractedAsset ImageAsset(const TSWFObject& tag, uint16_t id, const DecodedPicture& picture) {
    ExtractedAsset asset = Asset("image", id, tag, "png", "PNG", EncodePng(picture.Width, picture.Height, picture.Rgba));
    asset.Width = picture.Width;
    asset.Height = picture.Height;
    return asset;
}

ExtractedAsset JpegAsset(const TSWFObject& tag, uint16_t id, std::vector<uint8_t> file) {
    // The size has to be read before the next line moves the file's bytes away.
    const PictureSize size = CheckJpeg(file);
    ExtractedAsset asset = Asset("image", id, tag, "jpg", "JPEG", std::move(file));
    asset.Width = size.Width;
    asset.Height = size.Height;
    return asset;
}

// Reads bits most significant first, and says when it runs out.
class BitReader {
public:
    // Holds a view, not a copy, so the data must outlive the reader.
    explicit BitReader(std::span<const uint8_t> data) : data_(data) {}
    // Read makes no check of its own, so callers must ask here first for all the bits they are
    // about to take.
    bool Has(uint64_t bits) const { return at_ + bits <= data_.size() * 8; }
    uint32_t Read(int bits) {
        uint32_t value = 0;
        // The first bit read ends up highest in the value. From the byte 0xB4 (1011 0100), Read(2)
        // gives 2 and a following Read(3) gives 6.
        for (int i = 0; i < bits; ++i, ++at_) value = value << 1 | (data_[at_ / 8] >> (7 - at_ % 8) & 1);
        return value;
    }

private:
    std::span<const uint8_t> data_;
    uint64_t at_ = 0;
};

// Step sizes by step index. The 89 entries are the reason the decoder clamps its index to 0..88; a
// starting index of six bits reaches 63 at most.
constexpr int16_t kAdpcmSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

}  // namespace

// Decodes packets that each open with a raw 16-bit sample and a 6-bit step index per channel,
// followed by up to 4095 codes per channel. The output is interleaved, and maxSamples counts
// samples per channel, so stereo yields up to twice as many values. Data that ends early gives a
// shorter result, not an error.
std::vector<int16_t> DecodeSwfAdpcm(std::span<const uint8_t> data, uint8_t channels, uint64_t maxSamples) {
    // How far each code moves the step index, by the code's magnitude.
    static const std::vector<int> kIndexMoves[4] = {
        {-1, 2}, {-1, -1, 2, 4}, {-1, -1, -1, -1, 2, 4, 6, 8}, {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16}};
    std::vector<int16_t> out;
    // The predictor and index arrays below have room for two channels only.
    if (channels < 1 || channels > 2) return out;
    BitReader bits(data);
    if (!bits.Has(2)) return out;
    // The stored two bits give code sizes of 2 to 5 bits, which also pick one of the four move
    // tables.
    const int codeBits = static_cast<int>(bits.Read(2)) + 2;
    const std::vector<int>& moves = kIndexMoves[codeBits - 2];
    // The top bit of a code is its sign; the bits below it are the magnitude, which indexes the
    // move table.
    const uint32_t sign = 1u << (codeBits - 1);
    int32_t sample[2] = {};
    int index[2] = {};
    uint64_t samples = 0;
    // 22 is the 16-bit sample plus the 6-bit index. Asking for all channels at once keeps a
    // cut-off packet from leaving a left sample without its right one.
    while (samples < maxSamples && bits.Has(22u * channels)) {
        for (int c = 0; c < channels; ++c) {
            sample[c] = static_cast<int16_t>(bits.Read(16));
            index[c] = static_cast<int>(bits.Read(6));
            out.push_back(static_cast<int16_t>(sample[c]));
        }
        ++samples;
        // n starts at 1 because the raw sample above is the packet's first, which makes 4096 per
        // channel in a full packet.
        for (int n = 1; n < 4096 && samples < maxSamples && bits.Has(uint64_t(codeBits) * channels); ++n, ++samples) {
            for (int c = 0; c < channels; ++c) {
                const uint32_t code = bits.Read(codeBits);
                int step = kAdpcmSteps[index[c]];
                // The difference the code stands for: (magnitude + 1/2) steps
                // over 2^(bits-2), from the step's halves.
                int32_t difference = 0;
                // Each magnitude bit, from the highest down, adds the step halved once more, and
                // the final leftover step is the extra half. With 4-bit codes, step 16 and code 5
                // (0101) this adds 16, then 4, then 2, giving 22 = 5.5 * 16 / 4. Code 13 has the
                // same magnitude with the sign set and subtracts 22.
                for (uint32_t k = sign >> 1; k > 0; k >>= 1, step >>= 1) {
                    if (code & k) difference += step;
                }
                difference += step;
                // The clamped value is also what the next code builds on, so the predictor itself
                // stays within 16 bits.
                sample[c] = std::clamp<int32_t>(code & sign ? sample[c] - difference : sample[c] + difference, -32768, 32767);
                // The index moves after its step was used, so a code affects only the steps that
                // follow. Code 5 of 4 bits moves it up by 4; small magnitudes move it down by 1.
                index[c] = std::clamp(index[c] + moves[code & (sign - 1)], 0, 88);
                out.push_back(static_cast<int16_t>(sample[c]));
            }
        }
    }
    return out;
}

// Decodes a lossless bitmap to straight RGBA, whichever of the three layouts it uses. Throws
// FormatError when the declared sizes are refused or the data does not inflate to exactly the
// expected length.
DecodedPicture LosslessPixels(const TSWFDefineBitsLossless& bitmap) {
    if (const auto problem = bitmap.DataSizeProblem()) throw FormatError(*problem);
    const uint64_t size = bitmap.InflatedSize();
    const InflateResult inflated = Inflate(bitmap.ZlibBitmapData, static_cast<size_t>(size));
    // The loops below index the data without bounds checks and rely on this exact length. Their
    // row sizes must therefore agree with InflatedSize.
    if (inflated.bytes.size() != size) {
        throw FormatError("the bitmap data inflates to " + std::to_string(inflated.bytes.size()) + " bytes, not " +
                          std::to_string(size));
    }
    const std::vector<uint8_t>& data = inflated.bytes;
    const bool alpha = bitmap.HasAlpha();
    const uint32_t width = bitmap.BitmapWidth, height = bitmap.BitmapHeight;
    DecodedPicture picture{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
    uint8_t* out = picture.Rgba.data();
    // Writes the next pixel and steps on, so each branch has to visit pixels row by row from the
    // left and call this once for each, even for a pixel it leaves blank.
    const auto put = [&out](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        out[0] = Straight(r, a), out[1] = Straight(g, a), out[2] = Straight(b, a), out[3] = a;
        out += 4;
    };
    if (bitmap.BitmapFormat == bitmapColorMapped) {
        const size_t entry = alpha ? 4 : 3;
        const size_t colors = static_cast<size_t>(bitmap.ColorCount());
        // Rows are padded to a multiple of four bytes: a width of 5 takes 8.
        const size_t row = (size_t{width} + 3) / 4 * 4;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                // The colour table comes first in the data, then the padded rows of one-byte
                // indices.
                const uint8_t index = data[colors * entry + y * row + x];
                if (index >= colors) {
                    put(0, 0, 0, 0);  // an index past the table: players show nothing
                    continue;
                }
                const uint8_t* c = data.data() + index * entry;
                put(c[0], c[1], c[2], alpha ? c[3] : 255);
            }
        }
    } else if (bitmap.BitmapFormat == bitmapRGB15) {
        // Two bytes a pixel, again padded to four: a width of 3 takes 6 bytes and occupies 8.
        const size_t row = (size_t{width} * 2 + 3) / 4 * 4;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                // The pixel's high byte is stored first. Its top bit is not used; red, green and
                // blue follow in five bits each.
                const uint16_t p = static_cast<uint16_t>(data[y * row + 2 * x] << 8 | data[y * row + 2 * x + 1]);
                // Repeating the top bits at the bottom spreads 0..31 over the full 0..255: 31
                // becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
                const auto scale = [](int five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
                put(scale(p >> 10 & 31), scale(p >> 5 & 31), scale(p & 31), 255);
            }
        }
    } else {
        // Four bytes a pixel, with alpha or an ignored byte first. Rows are already multiples of
        // four bytes, so they need no padding and one loop covers the picture.
        for (size_t i = 0; i < size_t{width} * height; ++i) {
            const uint8_t* p = data.data() + 4 * i;
            put(p[1], p[2], p[3], alpha ? p[0] : 255);
        }
    }
    return picture;
}

// Makes one complete JPEG from image data and optional shared tables. Data that does not start as
// a JPEG comes back unchanged, which ExtractFrom relies on to recognise PNG and GIF data
// afterwards.
std::vector<uint8_t> StandaloneJpeg(std::span<const uint8_t> data, std::span<const uint8_t> tables) {
    // Some SWF files carry an end and a start marker in front of the real start marker; a decoder
    // would take the image as ended there.
    if (StartsWith(data, {0xFF, 0xD9, 0xFF, 0xD8})) data = data.subspan(4);
    if (StartsWith(tables, {0xFF, 0xD9, 0xFF, 0xD8})) tables = tables.subspan(4);
    // Tables stored as a stream of their own (FF D8 ... FF D9) go in after
    // the image's start marker.
    if (tables.size() >= 4 && StartsWith(tables, {0xFF, 0xD8}) && StartsWith(data, {0xFF, 0xD8})) {
        std::span<const uint8_t> inner = tables.subspan(2);
        // An end marker left in the middle would close the file before the image's own data.
        if (inner.size() >= 2 && inner[inner.size() - 2] == 0xFF && inner.back() == 0xD9) {
            inner = inner.first(inner.size() - 2);
        }
        std::vector<uint8_t> merged(data.begin(), data.begin() + 2);
        merged.insert(merged.end(), inner.begin(), inner.end());
        merged.insert(merged.end(), data.begin() + 2, data.end());
        return merged;
    }
    return {data.begin(), data.end()};
}

std::vector<uint8_t> WaveFile(std::span<const uint8_t> samples, uint32_t rate, uint8_t channels, uint8_t bits) {
    // The header takes 44 bytes, and the sizes written below have to fit in 32 bits.
    if (samples.size() > UINT32_MAX - 44) throw ValueError("a WAVE file holds at most 4 GiB of samples");
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own eight-byte chunk header, so it is the 44 header bytes less
    // 8, plus the samples.
    PutLe(out, static_cast<uint32_t>(36 + samples.size()), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    // Bytes for one sample across all channels: 4 for 16-bit stereo, which at 44100 Hz makes a
    // byte rate of 176400.
    const uint32_t block = channels * (bits / 8u);
    PutLe(out, rate * block, 4);
    PutLe(out, block, 2);
    PutLe(out, bits, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, static_cast<uint32_t>(samples.size()), 4);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// Feeds one tag into a sound stream, either main_ or a sprite's local one. A head sets the format
// and blocks append to the data; blocks that come before a head are ignored, since their format is
// not known.
void AssetExtractor::Follow(Stream& stream, const TSWFObject& tag) const {
    // Only the stream's own tags are looked at closer.
    if (tag.TagID != tagSoundStreamHead && tag.TagID != tagSoundStreamHead2 && tag.TagID != tagSoundStreamBlock) return;
    if (const auto* head = dynamic_cast<const TSWFSoundStreamHead*>(&tag)) {
        // A second head starts the stream over, as players take it.
        stream = Stream{};
        stream.Started = true;
        stream.Compression = head->StreamSoundCompression;
        stream.Rate = SoundRateHz(head->StreamSoundRate);
        stream.Channels = head->StreamSoundType ? 2 : 1;
        stream.Sixteen = head->StreamSoundSize;
        // Room is set aside for the main stream only, and for at most 256 MiB, so a large
        // StreamRoom alone cannot claim more memory up front.
        if (&stream == &main_ && StreamRoom > 0) {
            // A hint: the data grows as it comes when room cannot be had.
            constexpr uint64_t kMostRoom = uint64_t{256} << 20;
            try {
                stream.Data.reserve(static_cast<size_t>(std::min(StreamRoom, kMostRoom)));
            } catch (const std::bad_alloc&) {
            }
        }
    } else if (const auto* block = dynamic_cast<const TSWFSoundStreamBlock*>(&tag); block && stream.Started) {
        auto data = block->DataBytes();
        // A block read without knowing its stream is MP3 keeps the sample
        // count and seek in front of its frames.
        if (stream.Compression == soundMP3 && !block->IsMP3) data = data.subspan(std::min<size_t>(4, data.size()));
        stream.Data.insert(stream.Data.end(), data.begin(), data.end());
        stream.Samples += block->SampleCount;
    }
}

// Turns a gathered stream into an asset, or gives nothing when there was no head or no data.
// Without a sprite id the asset belongs to the main timeline, and its file name then says "main".
std::optional<ExtractedAsset> AssetExtractor::StreamAsset(Stream&& stream, std::optional<uint16_t> sprite) const {
    if (!stream.Started || stream.Data.empty()) return std::nullopt;
    ExtractedAsset asset;
    asset.Kind = "stream";
    asset.CharacterID = sprite;
    asset.Tag = "SoundStreamBlock";
    asset.SampleRate = stream.Rate;
    asset.Channels = stream.Channels;
    if (stream.Compression == soundMP3) {
        asset.Extension = "mp3", asset.Format = "MP3";
        asset.Bytes = std::move(stream.Data);
        asset.SampleCount = stream.Samples;
    } else if (stream.Compression == soundUncompressedNative || stream.Compression == soundUncompressedLE) {
        asset.Extension = "wav", asset.Format = "PCM";
        const uint8_t bits = stream.Sixteen ? 16 : 8;
        // PCM has no header of its own in the tags, so the rate, channels and sample width from
        // the head are written into a WAVE header.
        asset.Bytes = WaveFile(stream.Data, stream.Rate, stream.Channels, bits);
        // Counted from the bytes present, not from the blocks' own counts: 1000 bytes of 16-bit
        // stereo are 250 samples. Follow has set the channels to 1 or 2 by now, so the divisor is
        // not zero.
        asset.SampleCount = stream.Data.size() / (size_t{stream.Channels} * (bits / 8u));
    } else {
        asset.Extension = "bin";
        // Unlike the ADPCM of a DefineSound, a stream's ADPCM is carried as stored and not
        // decoded.
        asset.Format = stream.Compression == soundADPCM ? "ADPCM" : "format " + std::to_string(stream.Compression);
        asset.Bytes = std::move(stream.Data);
    }
    return asset;
}

// Maps glyph indices back to characters through the code tables gathered from earlier font tags. A
// font stays in force over the records that follow until one names another.
std::string AssetExtractor::GlyphText(const TSWFDefineText& text) const {
    std::string out;
    const CodeTable* font = nullptr;
    bool any = false;
    for (const auto& record : text.TextRecords) {
        if (record->HasFont) {
            const auto found = codeTables_.find(record->FontID);
            font = found == codeTables_.end() ? nullptr : &found->second;
        }
        // A record that moves down starts a line.
        if (record->HasYOffset && any) out += '\n';
        std::u16string units;
        std::string bytes;
        for (const TSWFGlyphEntry& glyph : record->GlyphEntries) {
            // A glyph with no known code, because its font or its index is missing, becomes the
            // replacement character U+FFFD, so the text keeps its length.
            const uint16_t code = font && glyph.GlyphIndex < font->Codes.size() ? font->Codes[glyph.GlyphIndex] : 0xFFFD;
            // One-byte codes of older files are in the ANSI code page, not Unicode. They are
            // gathered into a run and converted together.
            if (font && !font->Wide && Version < kFirstUtf8Version && code < 256) {
                bytes += static_cast<char>(code);
            } else {
                // The pending run must be converted before the next code is added, or the
                // characters would change order.
                if (!bytes.empty()) units += Utf8ToUtf16(AnsiToUtf8(bytes)), bytes.clear();
                units += static_cast<char16_t>(code);
            }
        }
        if (!bytes.empty()) units += Utf8ToUtf16(AnsiToUtf8(bytes));
        out += Utf16ToUtf8(units);
        any = any || !record->GlyphEntries.empty();
    }
    return out;
}

namespace {

// A one-byte code of a file before version 6 as the character it stands
// for in Windows-1252; other codes as they are.
uint16_t CodeUnit(uint16_t code, bool wide, uint8_t version) {
    // Codes that need no mapping leave here. An example of one that does: 0x93 in a version 5 file
    // becomes U+201C, the left double quote.
    if (wide || version >= kFirstUtf8Version || code >= 256) return code;
    const std::u16string units = Utf8ToUtf16(AnsiToUtf8(std::string(1, static_cast<char>(code))));
    // When the conversion does not give exactly one UTF-16 unit the stored code is kept, so a
    // glyph does not lose its code.
    return units.size() == 1 ? static_cast<uint16_t>(units[0]) : code;
}

// A glyph's records as contours in the units of the font's shapes, y down.
std::vector<std::vector<OutlinePoint>> GlyphContours(const TSWFShapeRecords& records) {
    std::vector<std::vector<OutlinePoint>> contours;
    std::vector<OutlinePoint> contour;
    // The pen position is summed in 64 bits so that point can notice a value past 32 bits instead
    // of wrapping.
    int64_t x = 0, y = 0;
    // Ends the current contour. TrueType contours close by themselves, so a last point equal to
    // the first is dropped, and a contour left with a single point is discarded. The clear gives
    // the moved-from vector a known empty state for the next contour.
    const auto close = [&contours, &contour] {
        if (contour.size() > 1 && contour.back() == contour.front()) contour.pop_back();
        if (contour.size() > 1) contours.push_back(std::move(contour));
        contour.clear();
    };
    const auto point = [](int64_t px, int64_t py, bool on) {
        if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) {
            throw FormatError("a glyph's edges reach past 32-bit coordinates");
        }
        return OutlinePoint{static_cast<int32_t>(px), static_cast<int32_t>(py), on};
    };
    for (const auto& record : records) {
        if (const auto* style = dynamic_cast<const TSWFStyleChangeRecord*>(record.get())) {
            if (style->StateMoveTo) {
                close();
                // A move sets the pen outright and is not added to the old position, despite the
                // field names.
                x = style->DeltaX, y = style->DeltaY;
            }
            continue;
        }
        // The starting point is added only when an edge follows, so a move with no edges leaves no
        // contour.
        if (contour.empty()) contour.push_back(point(x, y, true));
        if (const auto* curve = dynamic_cast<const TSWFCurvedEdgeRecord*>(record.get())) {
            // The control point is relative to the pen and the anchor to the control point. From
            // (0, 0), deltas (10, 0) and (10, 10) give an off-curve point at (10, 0) and an
            // on-curve one at (20, 10).
            x += curve->ControlDeltaX, y += curve->ControlDeltaY;
            contour.push_back(point(x, y, false));
            x += curve->AnchorDeltaX, y += curve->AnchorDeltaY;
            contour.push_back(point(x, y, true));
        } else if (const auto* line = dynamic_cast<const TSWFStraightEdgeRecord*>(record.get())) {
            x += line->DeltaX, y += line->DeltaY;
            contour.push_back(point(x, y, true));
        }
    }
    close();
    return contours;
}

}  // namespace

// Converts a font tag to TrueType data in two passes: the first gathers the contours and finds out
// which unit size fits, the second scales and flips them. Codes stay unset for a plain DefineFont
// until its DefineFontInfo arrives in ExtractFrom.
TrueTypeFontData FontOutlines(const TSWFDefineFont& font, uint8_t version) {
    const auto* font2 = dynamic_cast<const TSWFDefineFont2*>(&font);
    const bool font3 = font.TagID == tagDefineFont3;
    TrueTypeFontData data;
    std::vector<std::vector<std::vector<OutlinePoint>>> glyphs;
    glyphs.reserve(font.GlyphShapeTable.size());
    // Stays true while each coordinate, advance and line metric looked at is a multiple of 20, in
    // which case a 1024-unit em holds a DefineFont3 without loss.
    bool twenties = true;
    for (const TSWFShapeRecords* shape : font.GlyphShapeTable) {
        glyphs.push_back(GlyphContours(*shape));
        for (const auto& contour : glyphs.back()) {
            for (const OutlinePoint& p : contour) twenties = twenties && p.X % 20 == 0 && p.Y % 20 == 0;
        }
    }
    const bool layout = font2 && font2->FontFlagsHasLayout;
    if (layout) {
        for (const int16_t advance : font2->FontAdvanceTable) twenties = twenties && advance % 20 == 0;
        twenties = twenties && font2->FontAscent % 20 == 0 && font2->FontDescent % 20 == 0 && font2->FontLeading % 20 == 0;
    }
    // DefineFont3 has 20480 units to the em, more than the 16384 that TrueType allows. Multiples
    // of 20 divide down to 1024 exactly; anything else takes the largest em to lose the least.
    data.UnitsPerEm = !font3 ? 1024 : twenties ? 1024 : 16384;
    // From the font's units to the file's, rounding half away from zero.
    const auto scale = [&](int64_t value) -> int32_t {
        if (!font3) return static_cast<int32_t>(value);
        const int64_t product = value * data.UnitsPerEm;
        // Integer division drops the fraction towards zero, so negative values are rounded as
        // positives and negated again. At 16384 units an input of 1 is (16384 + 10240) / 20480 =
        // 1, and -1 gives -1.
        return static_cast<int32_t>(product >= 0 ? (product + 10240) / 20480 : -((-product + 10240) / 20480));
    };
    const int32_t em = data.UnitsPerEm;
    int32_t top = 0, bottom = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        TrueTypeGlyph glyph;
        // INT32_MIN marks a glyph in which no point has been seen, such as a space.
        int32_t right = INT32_MIN;
        for (auto& contour : glyphs[i]) {
            for (OutlinePoint& p : contour) {
                // SWF outlines have y pointing down and TrueType has it pointing up, so y changes
                // sign. The extremes on the next line are taken after the flip.
                p.X = scale(p.X), p.Y = -scale(p.Y);
                right = std::max(right, p.X), top = std::max(top, p.Y), bottom = std::min(bottom, p.Y);
            }
        }
        glyph.Contours = std::move(glyphs[i]);
        if (layout && i < font2->FontAdvanceTable.size()) {
            glyph.Advance = scale(font2->FontAdvanceTable[i]);
        } else {
            // Without a layout table the advance is estimated as the right edge plus a sixteenth
            // of an em: 600 becomes 664 at 1024 units. A glyph without points gets a quarter of an
            // em, 256.
            glyph.Advance = right == INT32_MIN ? em / 4 : std::max(0, right + em / 16);
        }
        if (font2 && i < font2->CodeTable.size()) {
            glyph.Code = CodeUnit(font2->CodeTable[i], font2->FontFlagsWideCodes, version);
        }
        data.Glyphs.push_back(std::move(glyph));
    }
    if (layout) {
        data.Ascent = scale(font2->FontAscent), data.Descent = scale(font2->FontDescent);
        data.LineGap = scale(font2->FontLeading);
        std::map<uint16_t, uint16_t> glyphOf;
        // Kerning records name character codes while the output needs glyph indices. The keys are
        // the raw codes, not those mapped by CodeUnit, to match the records; emplace keeps the
        // first glyph when a code occurs twice.
        for (size_t i = 0; i < font2->CodeTable.size(); ++i) glyphOf.emplace(font2->CodeTable[i], static_cast<uint16_t>(i));
        for (const TSWFKerningRecord& k : font2->KerningTable) {
            const auto left = glyphOf.find(k.Code1), right = glyphOf.find(k.Code2);
            // A pair naming a character the font has no glyph for is dropped.
            if (left == glyphOf.end() || right == glyphOf.end()) continue;
            data.Kerning.push_back({left->second, right->second, static_cast<int16_t>(std::clamp(scale(k.Adjustment), -32768, 32767))});
        }
    } else {
        // Both extremes start at 0, so top is never negative and bottom never positive; the
        // descent is stored as a positive distance below the baseline.
        data.Ascent = top, data.Descent = -bottom;
    }
    if (font2) {
        data.FamilyName = font2->FontName;
        data.Bold = font2->FontFlagsBold, data.Italic = font2->FontFlagsItalic;
    }
    // Reached by a DefineFont, which has no name here, as well as by an empty name. A name from a
    // later DefineFontInfo replaces this one.
    if (data.FamilyName.empty()) data.FamilyName = "Font " + std::to_string(font.FontID);
    return data;
}

// Collects video packets under their stream's id, together with the frame they were met on. When
// movable is not null it is the same tag in a form that may be emptied, so the packet is taken
// over instead of copied.
void AssetExtractor::FollowVideo(const TSWFObject& tag, uint32_t frame, TSWFObject* movable) {
    if (!Wanted("video")) return;
    if (const auto* stream = dynamic_cast<const TSWFDefineVideoStream*>(&tag)) {
        Video& video = videos_[stream->CharacterID];
        // Defining an id again starts over and drops the packets gathered for it.
        video = Video{TagCodeName(tag.TagID), stream->CodecID, stream->Width, stream->Height, {}};
    } else if (const auto* packet = dynamic_cast<const TSWFVideoFrame*>(&tag)) {
        // Frames of a stream not (yet) defined are what players drop too.
        const auto found = videos_.find(packet->StreamID);
        if (found == videos_.end()) return;
        if (auto* owner = dynamic_cast<TSWFVideoFrame*>(movable)) {
            found->second.Frames.emplace_back(frame, owner->TakeData());
        } else {
            const auto data = packet->DataBytes();
            found->second.Frames.emplace_back(frame, std::vector<uint8_t>(data.begin(), data.end()));
        }
    }
}

// Builds the assets that needed the whole movie and resets the videos, fonts, main stream and
// frame count; the code tables, JPEG tables and image names are left as they are. A ValueError
// from the FLV or TrueType writer costs only that asset and is reported if failures is given;
// other exceptions pass through.
std::vector<ExtractedAsset> AssetExtractor::Finish(std::vector<ExtractFailure>* failures) {
    std::vector<ExtractedAsset> assets;
    for (auto& [id, video] : videos_) {
        // A missing or non-positive frame rate would break the division below, so 12 frames a
        // second stands in.
        const double rate = FrameRate > 0 ? FrameRate : 12;
        std::vector<TimedVideoPacket> packets;
        packets.reserve(video.Frames.size());
        for (auto& [frame, data] : video.Frames) {
            // Frame numbers become milliseconds rounded to the nearest: frame 5 at 12 frames a
            // second is 416.67 and becomes 417. The cap keeps a huge value within 32 bits, where
            // the conversion would otherwise be undefined.
            packets.push_back({static_cast<uint32_t>(std::min(frame * 1000.0 / rate + 0.5, 4294967295.0)), std::move(data)});
        }
        FlvMp3Audio audio;
        // Only MP3 from the main timeline goes into the videos. This reads main_, so the videos
        // have to be built before the stream is moved out further down.
        if (main_.Started && main_.Compression == soundMP3) audio = {main_.Data, main_.Channels == 2};
        ExtractedAsset asset;
        asset.Kind = "video";
        asset.CharacterID = id;
        asset.Tag = video.Tag;
        asset.Extension = "flv";
        asset.Format = video.Codec == codecSorensonH263    ? "Sorenson H.263"
                       : video.Codec == codecScreenVideo  ? "screen video"
                       : video.Codec == codecVP6          ? "On2 VP6"
                       : video.Codec == codecVP6Alpha     ? "On2 VP6 with alpha"
                       : video.Codec == codecScreenVideo2 ? "screen video 2"
                                                          : "codec " + std::to_string(video.Codec);
        try {
            asset.Bytes = FlvFile(video.Codec, video.Width, video.Height, packets, audio);
        } catch (const ValueError& error) {
            if (failures) failures->push_back({video.Tag, id, error.what()});
            continue;
        }
        asset.Width = video.Width;
        asset.Height = video.Height;
        asset.FrameCount = static_cast<uint32_t>(packets.size());
        if (audio.Frames.size() > 0) {
            asset.SampleRate = main_.Rate, asset.Channels = main_.Channels, asset.SampleCount = main_.Samples;
        }
        assets.push_back(std::move(asset));
    }
    videos_.clear();
    for (auto& [id, font] : fonts_) {
        ExtractedAsset asset;
        asset.Kind = "font";
        asset.CharacterID = id;
        asset.Tag = font.Tag;
        asset.Extension = "ttf";
        asset.Format = "TrueType";
        try {
            asset.Bytes = TrueTypeFile(font.Data);
        } catch (const ValueError& error) {
            if (failures) failures->push_back({font.Tag, id, std::string("not a TrueType font: ") + error.what()});
            continue;
        }
        asset.GlyphCount = static_cast<uint32_t>(font.Data.Glyphs.size());
        std::u16string characters;
        for (const TrueTypeGlyph& glyph : font.Data.Glyphs) {
            // Whole characters only: a lone surrogate code stands for none.
            if (glyph.Code && (*glyph.Code < 0xD800 || *glyph.Code > 0xDFFF)) characters += static_cast<char16_t>(*glyph.Code);
        }
        asset.Characters = Utf16ToUtf8(characters);
        assets.push_back(std::move(asset));
    }
    fonts_.clear();
    if (Wanted("stream")) {
        // Moves the stream's data out, so nothing after this point may read main_ before it is
        // reset.
        if (auto asset = StreamAsset(std::move(main_), std::nullopt)) assets.push_back(std::move(*asset));
    }
    // Starts afresh even when streams are not wanted, as Follow fills main_ either way.
    main_ = Stream{};
    mainFrame_ = 0;
    return assets;
}

std::vector<ExtractedAsset> AssetExtractor::Extract(const TSWFObject& tag) { return ExtractFrom(tag, nullptr); }

// The caller gives up the tag: a video frame may come back with its data taken. The overload for
// const tags copies instead.
std::vector<ExtractedAsset> AssetExtractor::Extract(TSWFObject&& tag) { return ExtractFrom(tag, &tag); }

// Handles one tag: the frequent ones return early, then the state for later tags is updated, then
// at most one branch makes the tag's own image, shape or sound. Bad image data throws out of here,
// and that image is then not remembered for shapes.
std::vector<ExtractedAsset> AssetExtractor::ExtractFrom(const TSWFObject& tag, TSWFObject* movable) {
    std::vector<ExtractedAsset> assets;
    // The most frequent tags, which give no asset of their own, take the
    // short way (a movie of stream sound is thousands of blocks).
    if (tag.TagID == tagSoundStreamBlock) {
        Follow(main_, tag);
        return assets;
    }
    if (tag.TagID == tagShowFrame) {
        // Frames count from 0, so packets before the first ShowFrame belong to frame 0.
        ++mainFrame_;
        return assets;
    }
    if (tag.TagID == tagVideoFrame) {
        FollowVideo(tag, mainFrame_, movable);
        return assets;
    }
    // What later tags need.
    if (const auto* font2 = dynamic_cast<const TSWFDefineFont2*>(&tag)) {
        // Kept whether or not fonts are wanted, as GlyphText needs the codes to read any later
        // text.
        codeTables_[font2->FontID] = {font2->CodeTable, font2->FontFlagsWideCodes};
    } else if (const auto* info = dynamic_cast<const TSWFDefineFontInfo*>(&tag)) {
        codeTables_[info->FontID] = {info->CodeTable, info->FontFlagsWideCodes};
        // A DefineFont's codes, name and style.
        if (const auto found = fonts_.find(info->FontID); found != fonts_.end() && found->second.Tag == "DefineFont") {
            TrueTypeFontData& data = found->second.Data;
            for (size_t i = 0; i < data.Glyphs.size() && i < info->CodeTable.size(); ++i) {
                // The font was stored without codes, and CodeUnit is applied here just as
                // FontOutlines does for fonts that bring their own. The loop stops at the shorter
                // of the two tables.
                data.Glyphs[i].Code = CodeUnit(info->CodeTable[i], info->FontFlagsWideCodes, Version);
            }
            if (!info->FontName.empty()) data.FamilyName = info->FontName;
            data.Bold = info->FontFlagsBold, data.Italic = info->FontFlagsItalic;
        }
    }
    // A font without glyph shapes has no outlines to write, though its code table has already been
    // kept above.
    if (const auto* font = dynamic_cast<const TSWFDefineFont*>(&tag); font && Wanted("font") && !font->GlyphShapeTable.empty()) {
        fonts_[font->FontID] = {TagCodeName(tag.TagID), FontOutlines(*font, Version)};
    }
    Follow(main_, tag);
    FollowVideo(tag, mainFrame_, movable);
    if (tag.TagID == tagShowFrame) ++mainFrame_;
    if (const auto* sprite = dynamic_cast<const TSWFDefineSprite*>(&tag)) {
        // A local stream keeps the sprite's sound from mixing with or restarting the main one.
        Stream stream;
        uint32_t frame = 0;  // a sprite's video is timed by its own frames
        for (const auto& control : sprite->ControlTags) {
            if (const auto* object = dynamic_cast<const TSWFObject*>(control.get())) {
                Follow(stream, *object);
                // Null is passed because the packet belongs to the sprite's own tags, so its data
                // is copied and the sprite stays whole.
                FollowVideo(*object, frame, nullptr);
                if (object->TagID == tagShowFrame) ++frame;
            }
        }
        if (auto asset = StreamAsset(std::move(stream), sprite->SpriteID); asset && Wanted("stream")) {
            asset->Tag = "DefineSprite";
            assets.push_back(std::move(*asset));
        }
    }
    if (const auto* text = dynamic_cast<const TSWFDefineText*>(&tag); text && Wanted("text")) {
        const std::string utf8 = GlyphText(*text);
        assets.push_back(Asset("text", text->CharacterID, tag, "txt", "UTF-8", {utf8.begin(), utf8.end()}));
    } else if (const auto* edit = dynamic_cast<const TSWFDefineEditText*>(&tag); edit && Wanted("text") && edit->HasText) {
        const std::string& utf8 = edit->InitialText;
        assets.push_back(Asset("text", edit->CharacterID, tag, "txt", edit->HTML ? "HTML" : "UTF-8",
                               {utf8.begin(), utf8.end()}));
    }
    // Images are read for shapes' bitmap fills too, which refer to their
    // files by name and need their sizes.
    const bool images = Wanted("image") || Wanted("shape");
    // Marks where this tag's own pictures begin; the loop near the end looks only from here on.
    const size_t before = assets.size();
    if (const auto* shape = dynamic_cast<const TSWFDefineShape*>(&tag); shape && Wanted("shape")) {
        // Bitmap fills can only be resolved to images met in earlier tags.
        const std::string svg = ShapeSvg(*shape, images_);
        ExtractedAsset asset = Asset("shape", shape->ShapeId, tag, "svg", "SVG", {svg.begin(), svg.end()});
        // Bounds are in twips, 20 to the pixel, and adding 19 rounds up: 101 twips make 6 pixels.
        // The 64-bit difference cannot overflow, and reversed bounds give 0.
        asset.Width = static_cast<uint32_t>(std::max<int64_t>(0, (int64_t{shape->ShapeBounds.Xmax} - shape->ShapeBounds.Xmin + 19) / 20));
        asset.Height = static_cast<uint32_t>(std::max<int64_t>(0, (int64_t{shape->ShapeBounds.Ymax} - shape->ShapeBounds.Ymin + 19) / 20));
        assets.push_back(std::move(asset));
    } else if (const auto* morph = dynamic_cast<const TSWFDefineMorphShape*>(&tag); morph && Wanted("shape")) {
        // A morph gives two files, its start and its end. Part sets their names apart, as both
        // have the same id.
        for (const bool end : {false, true}) {
            const std::string svg = MorphShapeSvg(*morph, end, images_);
            ExtractedAsset asset = Asset("shape", morph->CharacterID, tag, "svg", "SVG", {svg.begin(), svg.end()});
            asset.Part = end ? "end" : "start";
            const TSWFRect& bounds = end ? morph->EndBounds : morph->StartBounds;
            asset.Width = static_cast<uint32_t>(std::max<int64_t>(0, (int64_t{bounds.Xmax} - bounds.Xmin + 19) / 20));
            asset.Height = static_cast<uint32_t>(std::max<int64_t>(0, (int64_t{bounds.Ymax} - bounds.Ymin + 19) / 20));
            assets.push_back(std::move(asset));
        }
    } else if (const auto* tables = dynamic_cast<const TSWFJPEGTables*>(&tag)) {
        // Kept for the DefineBits tags that follow, whose data lacks these tables.
        jpegTables_ = tables->JPEGData;
    } else if (const auto* lossless = dynamic_cast<const TSWFDefineBitsLossless*>(&tag)) {
        if (images) assets.push_back(ImageAsset(tag, lossless->CharacterID, LosslessPixels(*lossless)));
    } else if (const auto* jpeg3 = dynamic_cast<const TSWFDefineBitsJPEG3*>(&tag)) {
        if (images) {
            const std::vector<uint8_t> stream = StandaloneJpeg(jpeg3->ImageData);
            if (!StartsWith(stream, {0xFF, 0xD8})) {
                // PNG or GIF data, carried as it is; the size from its header.
                const bool png = StartsWith(stream, {0x89, 'P'});
                ExtractedAsset asset = Asset("image", jpeg3->CharacterID, tag, png ? "png" : "gif", png ? "PNG" : "GIF", stream);
                // In a PNG the width and height are big-endian at bytes 16 and 20, so 24 bytes
                // must be present. A shorter file is still carried, with its size left unset.
                if (png && stream.size() >= 24) {
                    asset.Width = uint32_t{stream[16]} << 24 | stream[17] << 16 | stream[18] << 8 | stream[19];
                    asset.Height = uint32_t{stream[20]} << 24 | stream[21] << 16 | stream[22] << 8 | stream[23];
                } else if (!png && stream.size() >= 10) {
                    // A GIF stores its size little-endian from byte 6: 40 01 is 0x0140, or 320.
                    asset.Width = stream[6] | stream[7] << 8, asset.Height = stream[8] | stream[9] << 8;
                }
                assets.push_back(std::move(asset));
            } else {
                // JPEG has no alpha channel, so the picture is decoded, joined with its alpha and
                // written as PNG. This path is taken even when the alpha data is empty.
                DecodedPicture picture = DecodeJpeg(stream);
                if (!jpeg3->BitmapAlphaData.empty()) {
                    const size_t pixels = size_t{picture.Width} * picture.Height;
                    const InflateResult alpha = Inflate(jpeg3->BitmapAlphaData, pixels);
                    // One alpha byte is needed for each pixel, since the loop below reads that
                    // many without checking.
                    if (alpha.bytes.size() != pixels) {
                        throw FormatError("the alpha data inflates to " + std::to_string(alpha.bytes.size()) +
                                          " bytes, not one a pixel (" + std::to_string(pixels) + ")");
                    }
                    for (size_t i = 0; i < pixels; ++i) {
                        uint8_t* p = picture.Rgba.data() + 4 * i;
                        const uint8_t a = alpha.bytes[i];
                        p[0] = Straight(p[0], a), p[1] = Straight(p[1], a), p[2] = Straight(p[2], a), p[3] = a;
                    }
                }
                assets.push_back(ImageAsset(tag, jpeg3->CharacterID, picture));
            }
        }
    } else if (const auto* jpeg2 = dynamic_cast<const TSWFDefineBitsJPEG2*>(&tag)) {
        if (images) {
            assets.push_back(JpegAsset(tag, jpeg2->CharacterID, StandaloneJpeg(jpeg2->ImageData)));
        }
    } else if (const auto* bits = dynamic_cast<const TSWFDefineBits*>(&tag)) {
        if (images) {
            assets.push_back(JpegAsset(tag, bits->CharacterID, StandaloneJpeg(bits->JPEGData, jpegTables_)));
        }
    } else if (const auto* sound = dynamic_cast<const TSWFDefineSound*>(&tag)) {
        if (Wanted("sound")) {
            static constexpr uint32_t rates[] = {5512, 11025, 22050, 44100};
            ExtractedAsset asset = Asset("sound", sound->SoundId, tag, "bin", "", {});
            // The mask keeps the lookup inside the four rates.
            asset.SampleRate = rates[sound->SoundRate & 3];
            asset.Channels = sound->SoundType ? 2 : 1;
            asset.SampleCount = static_cast<uint32_t>(sound->SoundSampleCount);
            const auto data = sound->DataBytes();
            switch (sound->SoundFormat) {
                case soundUncompressedNative:
                case soundUncompressedLE: {
                    asset.Extension = "wav", asset.Format = "PCM";
                    asset.Bytes = WaveFile(data, asset.SampleRate, asset.Channels, sound->SoundSize ? 16 : 8);
                    break;
                }
                case soundMP3:
                    asset.Extension = "mp3", asset.Format = "MP3";
                    asset.Bytes.assign(data.begin(), data.end());
                    break;
                case soundADPCM: {
                    // The format names what the tag held; the file written is plain PCM.
                    asset.Extension = "wav", asset.Format = "ADPCM";
                    const std::vector<int16_t> pcm =
                        DecodeSwfAdpcm(data, asset.Channels, static_cast<uint32_t>(sound->SoundSampleCount));
                    std::vector<uint8_t> bytes;
                    bytes.reserve(pcm.size() * 2);
                    for (const int16_t s : pcm) {
                        // WAVE samples are little-endian, so the low byte goes first whatever the
                        // machine's own order.
                        bytes.push_back(static_cast<uint8_t>(s)), bytes.push_back(static_cast<uint8_t>(s >> 8));
                    }
                    // Decoded ADPCM is 16-bit whatever the tag's sample size flag says.
                    asset.Bytes = WaveFile(bytes, asset.SampleRate, asset.Channels, 16);
                    break;
                }
                default:
                    // Carried as stored, the format named.
                    asset.Extension = "bin";
                    asset.Format = sound->SoundFormat == soundSpeex ? "Speex"
                                   : (sound->SoundFormat >= soundNellymoser16k && sound->SoundFormat <= soundNellymoser)
                                       ? "Nellymoser"
                                       : "format " + std::to_string(sound->SoundFormat);
                    asset.Bytes.assign(data.begin(), data.end());
                    break;
            }
            assets.push_back(std::move(asset));
        }
    }
    for (size_t i = before; i < assets.size(); ++i) {
        if (assets[i].Kind == "image" && assets[i].CharacterID) {
            // Has to run before unwanted images are erased below: with only shapes asked for,
            // their fills still need each picture's name and size.
            RememberImage(*assets[i].CharacterID, assets[i].Extension.c_str(), assets[i].Width, assets[i].Height);
        }
    }
    if (!Wanted("image")) {
        // Images read only for the sake of shapes are dropped here, after their names and sizes
        // were noted.
        std::erase_if(assets, [](const ExtractedAsset& asset) { return asset.Kind == "image"; });
    }
    return assets;
}

// Builds the name through FileName, so the reference in an SVG matches the image asset's own file
// name. An id seen again replaces the earlier entry.
void AssetExtractor::RememberImage(uint16_t id, const char* extension, uint32_t width, uint32_t height) {
    ExtractedAsset named;
    named.Kind = "image", named.CharacterID = id, named.Extension = extension;
    images_[id] = SvgImage{named.FileName(), width, height};
}

// Gives names such as image-12.png, shape-7-start.svg and stream-main.mp3. The tag is not part of
// the name, so assets of the same kind, id, part and extension share one.
std::string ExtractedAsset::FileName() const {
    return Kind + "-" + (CharacterID ? std::to_string(*CharacterID) : "main") + (Part.empty() ? "" : "-" + Part) + "." +
           Extension;
}

}  // namespace marblewick
