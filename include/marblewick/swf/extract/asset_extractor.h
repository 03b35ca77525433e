// The assets of a movie as files people can open: its bitmaps as PNG or
// JPEG, its event and stream sounds as MP3 or WAVE, its videos as FLV, its
// shapes as SVG, its fonts as TrueType, its texts as UTF-8. One
// tag at a time, so that a caller can take one asset or all of them as a
// movie is read.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <marblewick/swf/extract/svg_shape.h>
#include <marblewick/swf/extract/truetype_writer.h>
#include <marblewick/swf/movie/picture_files.h>
#include <marblewick/swf/tags/bitmap_tags.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TSWFDefineFont;

struct ExtractedAsset {
    std::string Kind;                     // "image", "sound", "stream", "video", "shape", "font" or "text"
    std::optional<uint16_t> CharacterID;  // the character it defines
    std::string Tag;                      // the tag's name
    std::string Part;                     // of a character with several: a morph shape's "start" and "end"
    std::string Extension;                // of the file: "png", "jpg", "mp3", "wav", "flv", "svg", "ttf", "bin", "txt"
    std::string Format;                   // what the file holds: "PNG", "JPEG", "MP3", "PCM", "ADPCM", ...
    std::vector<uint8_t> Bytes;           // the file
    uint32_t Width = 0;                   // images and videos
    uint32_t Height = 0;
    uint32_t SampleRate = 0;  // sounds
    uint8_t Channels = 0;
    uint64_t SampleCount = 0;  // per channel
    uint32_t FrameCount = 0;   // videos: the frames found
    uint32_t GlyphCount = 0;   // fonts
    std::string Characters;    // fonts: the characters of the glyphs that have codes, UTF-8

    // The file's name: KIND-ID.EXT, KIND-ID-PART.EXT, or KIND-main.EXT for
    // the main timeline's. Shapes refer to images by these names.
    std::string FileName() const;
};

// An asset that could not be made, and why.
struct ExtractFailure {
    std::string Tag;
    std::optional<uint16_t> CharacterID;
    std::string Error;
};

class AssetExtractor {
public:
    // The assets a tag holds, read or made by hand; none for a tag that
    // holds none of the kinds asked for. What later tags need is remembered:
    // JPEGTables for DefineBits, fonts' code tables for texts, the main
    // timeline's stream head and blocks (a sprite's stream comes with the
    // sprite). Throws FormatError for pixels or sound data that do not
    // decode.
    std::vector<ExtractedAsset> Extract(const TSWFObject& tag);
    // The same for a tag no longer needed: the data it keeps may be taken
    // instead of copied (a video's frames, held until Finish).
    std::vector<ExtractedAsset> Extract(TSWFObject&& tag);
    // Once the movie's tags are through: the main timeline's stream sound,
    // each video with the frames found for it, and each font with glyphs
    // (with the codes and name of a DefineFontInfo that came after it).
    // One that cannot be made (a font TrueType cannot hold) is left out and
    // listed in failures, when given; the others still come.
    std::vector<ExtractedAsset> Finish(std::vector<ExtractFailure>* failures = nullptr);

    // The kinds to extract; empty: every kind.
    std::set<std::string> Kinds;
    // The movie's version: how texts of fonts with one-byte codes are coded.
    uint8_t Version = kFirstUtf8Version;
    // Frames a second: when each video frame is shown.
    double FrameRate = 12;
    // The most the main timeline's stream sound can hold, when known (the
    // movie's size): room for it is taken when the stream starts, so that
    // its data is not moved as it grows. Only reserved, never filled.
    uint64_t StreamRoom = 0;

private:
    // A timeline's stream sound as its blocks come.
    struct Stream {
        bool Started = false;
        uint8_t Compression = 0;
        uint32_t Rate = 0;
        uint8_t Channels = 1;
        bool Sixteen = true;
        uint64_t Samples = 0;
        std::vector<uint8_t> Data;
    };
    bool Wanted(const char* kind) const { return Kinds.empty() || Kinds.count(kind) > 0; }
    void Follow(Stream& stream, const TSWFObject& tag) const;
    // The stream's asset, its data moved into it.
    std::optional<ExtractedAsset> StreamAsset(Stream&& stream, std::optional<uint16_t> sprite) const;
    std::string GlyphText(const class TSWFDefineText& text) const;

    std::vector<uint8_t> jpegTables_;
    struct CodeTable {
        std::vector<uint16_t> Codes;
        bool Wide = false;
    };
    std::map<uint16_t, CodeTable> codeTables_;
    Stream main_;
    // A video stream and the packets of its VideoFrames, each with the frame
    // of its timeline it is shown in.
    struct Video {
        std::string Tag;
        uint8_t Codec = 0;
        uint16_t Width = 0, Height = 0;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Frames;
    };
    // movable: the tag when its data may be taken, else null.
    void FollowVideo(const TSWFObject& tag, uint32_t frame, TSWFObject* movable);
    std::vector<ExtractedAsset> ExtractFrom(const TSWFObject& tag, TSWFObject* movable);
    struct Font {
        std::string Tag;
        TrueTypeFontData Data;
    };
    std::map<uint16_t, Font> fonts_;
    // The images seen so far, for shapes' bitmap fills.
    void RememberImage(uint16_t id, const char* extension, uint32_t width, uint32_t height);
    SvgImages images_;
    std::map<uint16_t, Video> videos_;
    uint32_t mainFrame_ = 0;  // the main timeline's frames shown so far
};

// The pixels of a lossless bitmap as straight RGBA (its colours divided by
// their alpha). Throws FormatError for data that does not inflate to the
// bitmap's size.
DecodedPicture LosslessPixels(const TSWFDefineBitsLossless& bitmap);

// A JPEG stream as a file of its own: the empty pair FF D9 FF D8 some
// writers put in front is dropped, and tables given apart (JPEGTables) are
// merged in before the frame.
std::vector<uint8_t> StandaloneJpeg(std::span<const uint8_t> data, std::span<const uint8_t> tables = {});

// The SWF format's ADPCM sound as 16-bit samples, channels interleaved:
// packets of an initial sample and step index for each channel, then up to
// 4095 codes of 2 to 5 bits each, to the end of the data or to maxSamples
// samples a channel.
std::vector<int16_t> DecodeSwfAdpcm(std::span<const uint8_t> data, uint8_t channels, uint64_t maxSamples);

// A font's glyphs as TrueType outlines, y upwards, in units of its em
// square: 1024 for DefineFont and DefineFont2; for DefineFont3's 20480, 1024
// when every value is a multiple of 20, else 16384 (the most TrueType
// allows; exact for multiples of 5). Contours start at each move, and a last
// point on the first is left to the implied closing segment. Codes through
// the code table (one-byte codes of files before version 6 as Windows-1252),
// advances, ascent, descent, leading and kerning from the layout; without
// one, an advance reaches 1/16 em past the glyph's right edge (a quarter em
// for an empty glyph) and ascent and descent are the glyphs' extent.
TrueTypeFontData FontOutlines(const TSWFDefineFont& font, uint8_t version = kFirstUtf8Version);

// 16-bit or 8-bit PCM samples as a WAVE file.
std::vector<uint8_t> WaveFile(std::span<const uint8_t> samples, uint32_t rate, uint8_t channels, uint8_t bits);

}  // namespace marblewick
