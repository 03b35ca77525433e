// Bitmap characters: DefineBitsLossless (opaque) and DefineBitsLossless2
// (with alpha), whose pixels are zlib-compressed, and DefineBitsJPEG2, which
// carries a whole JPEG stream with its own tables.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

enum BitmapFormats : uint8_t {
    bitmapColorMapped = 3,  // one index byte per pixel, rows padded to 32 bits
    bitmapRGB15 = 4,        // DefineBitsLossless only
    bitmapRGB32 = 5,        // 4 bytes per pixel: reserved or alpha, then R, G, B
};

// The most pixels a bitmap may have: the limit of bitmaps in Flash Player 10
// and later (16,777,215); no player draws a larger one.
constexpr uint64_t kMaxBitmapPixels = 16777215;

class TSWFDefineBitsLossless : public TSWFObject {
public:
    TSWFDefineBitsLossless() : TSWFObject(tagDefineBitsLossless) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return HasAlpha() ? 3 : 2; }
    // Keeps the compressed pixels as they are, after checking that they
    // inflate to exactly the size the format, width, height and colour table
    // call for. Throws FormatError otherwise (also for an unknown format or
    // more than kMaxBitmapPixels pixels). Memory stays at the body's size
    // whatever the bitmap's.
    void ReadBody(TBitsEngine& engine) override;
    // Throws ValueError, writing nothing, for what DataSizeProblem finds.
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return CharacterID; }

    // Colours carry alpha, premultiplied (DefineBitsLossless2).
    bool HasAlpha() const { return TagID == tagDefineBitsLossless2; }
    // How many bytes the pixel data inflates to; 0 for an unknown format.
    uint64_t InflatedSize() const;
    // What is wrong without inflating anything: an unknown format, more than
    // kMaxBitmapPixels pixels, or data too small to inflate to
    // InflatedSize(); nothing when none of these.
    std::optional<std::string> DataSizeProblem() const;
    // The colours of a colour-mapped bitmap (the stored table size plus one).
    int ColorCount() const { return BitmapFormat == bitmapColorMapped ? BitmapColorTableSize + 1 : 0; }

    uint16_t CharacterID = 0;
    uint8_t BitmapFormat = bitmapRGB32;
    uint16_t BitmapWidth = 0;
    uint16_t BitmapHeight = 0;
    uint8_t BitmapColorTableSize = 0;  // colours minus one; colour-mapped only
    std::vector<uint8_t> ZlibBitmapData;

protected:
    explicit TSWFDefineBitsLossless(uint16_t tagID) : TSWFObject(tagID) {}
};

class TSWFDefineBitsLossless2 : public TSWFDefineBitsLossless {
public:
    TSWFDefineBitsLossless2() : TSWFDefineBitsLossless(tagDefineBitsLossless2) {}
};

class TSWFDefineBitsJPEG2 : public TSWFObject {
public:
    TSWFDefineBitsJPEG2() : TSWFObject(tagDefineBitsJPEG2) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 2; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return CharacterID; }

    uint16_t CharacterID = 0;
    std::vector<uint8_t> ImageData;  // the JPEG stream as stored
};

// The first JPEG form: the picture's frame and scan, its tables in the
// movie's one JPEGTables.
class TSWFDefineBits : public TSWFObject {
public:
    TSWFDefineBits() : TSWFObject(tagDefineBits) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return CharacterID; }

    uint16_t CharacterID = 0;
    std::vector<uint8_t> JPEGData;
};

// The encoding tables every DefineBits of the movie shares.
class TSWFJPEGTables : public TSWFObject {
public:
    TSWFJPEGTables() : TSWFObject(tagJPEGTables) {}
    void Assign(const TBasedSWFObject& source) override;
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;

    std::vector<uint8_t> JPEGData;
};

// A JPEG with an alpha channel: the JPEG stream, then its alpha, one byte
// a pixel, zlib-compressed. The reader inflates the alpha a piece at a
// time and refuses (FormatError) alpha that does not come to exactly one
// byte a pixel of the JPEG's frame, as for the lossless bitmaps. Empty
// alpha data means an opaque picture.
class TSWFDefineBitsJPEG3 : public TSWFObject {
public:
    TSWFDefineBitsJPEG3() : TSWFObject(tagDefineBitsJPEG3) {}
    void Assign(const TBasedSWFObject& source) override;
    uint8_t RequiredVersion() const override { return 3; }
    void ReadBody(TBitsEngine& engine) override;
    void WriteBody(TBitsEngine& engine) override;
    void Fields(FieldVisitor& v) override;
    std::optional<uint16_t> CharacterId() const override { return CharacterID; }
    // What is wrong with the alpha for the picture, or none: checked
    // without keeping the inflated bytes.
    std::optional<std::string> AlphaProblem() const;

    uint16_t CharacterID = 0;
    uint16_t DeblockParam = 0;             // DefineBitsJPEG4: deblocking strength, 8.8 fixed point
    std::vector<uint8_t> ImageData;        // the JPEG stream as stored
    std::vector<uint8_t> BitmapAlphaData;  // zlib

protected:
    explicit TSWFDefineBitsJPEG3(uint16_t tagID) : TSWFObject(tagID) {}
};

// DefineBitsJPEG3 with a deblocking filter strength after the alpha offset.
class TSWFDefineBitsJPEG4 : public TSWFDefineBitsJPEG3 {
public:
    TSWFDefineBitsJPEG4() : TSWFDefineBitsJPEG3(tagDefineBitsJPEG4) {}
    uint8_t RequiredVersion() const override { return 10; }
};

struct JpegFrameSize {
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint8_t Components = 0;
    // The frame header's marker: C0 baseline, C1 extended and C2
    // progressive, all Huffman-coded; C9 to CF arithmetic-coded; C3, C5 to
    // C7 lossless or hierarchical.
    uint8_t Marker = 0;
};

// The size in a JPEG stream's frame header, found by walking its markers
// (an empty stream pair FF D9 FF D8 in front is skipped, as players do);
// none when the stream has no readable frame header.
std::optional<JpegFrameSize> FindJpegFrameSize(std::span<const uint8_t> data);

}  // namespace marblewick
