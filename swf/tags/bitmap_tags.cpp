/*
 * Copies, reads, writes and lists the fields of the SWF tags that carry pictures: zlib-packed
 * pixels, JPEG bytes, JPEG tables, and pictures with separate alpha data. Picture bytes stay
 * packed as they came; where the needed size is known, reading inflates them into a scratch buffer
 * just to count the result. The size checks return a text instead of throwing, so that reading can
 * raise FormatError and writing ValueError from the same test. FindJpegFrameSize walks the JPEG
 * markers and supplies the dimensions for both the alpha check and the field listing.
 */
#include <marblewick/swf/tags/bitmap_tags.h>

#include <string>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/swf/core/zlib_streams.h>

namespace marblewick {
namespace {

// Rounds a row up to a multiple of four bytes. The division drops the remainder, so 5 gives 8 / 4
// * 4 = 8, and 8 gives 11 / 4 * 4 = 8.
uint64_t PaddedRow(uint64_t bytes) { return (bytes + 3) / 4 * 4; }

}  // namespace

void TSWFDefineBitsLossless::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    // The cast to a reference throws std::bad_cast when the source is another kind of tag.
    const auto& other = dynamic_cast<const TSWFDefineBitsLossless&>(source);
    CharacterID = other.CharacterID;
    BitmapFormat = other.BitmapFormat;
    BitmapWidth = other.BitmapWidth;
    BitmapHeight = other.BitmapHeight;
    BitmapColorTableSize = other.BitmapColorTableSize;
    ZlibBitmapData = other.ZlibBitmapData;
}

// Counts the bytes the pixels take once inflated, in 64 bits. Zero also stands for a format this
// tag cannot hold; DataSizeProblem rules that case out before it or ReadBody uses the result.
uint64_t TSWFDefineBitsLossless::InflatedSize() const {
    const uint64_t w = BitmapWidth, h = BitmapHeight;
    switch (BitmapFormat) {
        case bitmapColorMapped:
            // The colour table comes unpadded, and the one-byte indexes are padded row by row.
            // Five pixels by two rows with 16 colours and no alpha take 16 * 3 + 8 * 2 = 64 bytes.
            return static_cast<uint64_t>(ColorCount()) * (HasAlpha() ? 4 : 3) + PaddedRow(w) * h;
        case bitmapRGB15:
            // Two bytes a pixel, padded per row: 3 pixels take 6 bytes and fill 8.
            return HasAlpha() ? 0 : PaddedRow(w * 2) * h;
        case bitmapRGB32:
            // Four bytes a pixel already make a row a multiple of four, so no padding is needed.
            return w * h * 4;
        default:
            return 0;
    }
}

// Judges what can be judged without inflating, and returns the reason for a refusal or nullopt.
// The format must be known before InflatedSize means anything, and the pixel cap bounds the work
// that ReadBody may do later.
std::optional<std::string> TSWFDefineBitsLossless::DataSizeProblem() const {
    const bool known = BitmapFormat == bitmapColorMapped || BitmapFormat == bitmapRGB32 ||
                       (BitmapFormat == bitmapRGB15 && !HasAlpha());
    if (!known) return "bitmap format " + std::to_string(BitmapFormat) + " is not one this tag holds";
    const std::string size = std::to_string(BitmapWidth) + "x" + std::to_string(BitmapHeight);
    // Widened before multiplying: two 16-bit sides would be multiplied as int, which 65535 * 65535
    // overflows.
    const uint64_t pixels = uint64_t{BitmapWidth} * BitmapHeight;
    if (pixels > kMaxBitmapPixels) {
        return "a " + size + " bitmap has " + std::to_string(pixels) + " pixels, more than the " +
               std::to_string(kMaxBitmapPixels) + " a player draws";
    }
    // Compares the size needed with the most this many packed bytes could give. Without data the
    // right side is 0, so a picture that needs even one byte is refused.
    if (const uint64_t expected = InflatedSize(); expected > ZlibBitmapData.size() * kMaxInflateRatio) {
        return "the " + std::to_string(ZlibBitmapData.size()) + " bytes of bitmap data cannot inflate to the " +
               std::to_string(expected) + " bytes a " + size + " bitmap needs";
    }
    return std::nullopt;
}

void TSWFDefineBitsLossless::ReadBody(TBitsEngine& engine) {
    CharacterID = engine.ReadWord();
    BitmapFormat = engine.ReadByte();
    BitmapWidth = engine.ReadWord();
    BitmapHeight = engine.ReadWord();
    if (BitmapFormat == bitmapColorMapped) BitmapColorTableSize = engine.ReadByte();
    ZlibBitmapData = ReadRemainingBody(engine);
    // Refused before any inflating.
    if (const auto problem = DataSizeProblem()) throw FormatError(*problem);
    const uint64_t expected = InflatedSize();
    const std::string size = std::to_string(BitmapWidth) + "x" + std::to_string(BitmapHeight);
    // Inflate a piece at a time, only to count: the pixels are not kept.
    ReadView compressed(ZlibBitmapData);
    // The exact size serves as the limit, so that a surplus shows in HoldsMoreThanLimit.
    InflateStream pixels(compressed, expected);
    uint8_t scratch[16384];
    uint64_t total = 0;
    for (size_t got; (got = pixels.ReadSome(scratch, sizeof scratch)) > 0;) total += got;
    // Complete separates a stream that ended properly but holds too few pixels from one that broke
    // off.
    if (total < expected) {
        throw FormatError("the bitmap data inflates to " + std::to_string(total) + " bytes; a " + size +
                          " bitmap needs " + std::to_string(expected) + (pixels.Complete() ? "" : " (the data is cut short)"));
    }
    if (pixels.HoldsMoreThanLimit()) {
        throw FormatError("the bitmap data inflates to more than the " + std::to_string(expected) + " bytes a " + size +
                          " bitmap needs");
    }
}

// Makes the cheap check alone; the packed bytes go out as they are held, without being inflated or
// packed again.
void TSWFDefineBitsLossless::WriteBody(TBitsEngine& engine) {
    // What no reader takes is not written: an unknown format, too many
    // pixels, or too little data to hold them (none at all among them).
    if (const auto problem = DataSizeProblem()) throw ValueError(*problem);
    engine.WriteWord(CharacterID);
    engine.WriteByte(BitmapFormat);
    engine.WriteWord(BitmapWidth);
    engine.WriteWord(BitmapHeight);
    if (BitmapFormat == bitmapColorMapped) engine.WriteByte(BitmapColorTableSize);
    engine.WriteBytes(ZlibBitmapData.data(), static_cast<int64_t>(ZlibBitmapData.size()));
}

void TSWFDefineBitsJPEG2::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineBitsJPEG2&>(source);
    CharacterID = other.CharacterID;
    ImageData = other.ImageData;
}

// Takes everything after the ID as the picture. The bytes are not examined here; Fields looks for
// a frame size when it lists them.
void TSWFDefineBitsJPEG2::ReadBody(TBitsEngine& engine) {
    CharacterID = engine.ReadWord();
    ImageData = ReadRemainingBody(engine);
}

void TSWFDefineBitsJPEG2::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(CharacterID);
    engine.WriteBytes(ImageData.data(), static_cast<int64_t>(ImageData.size()));
}

void TSWFDefineBits::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineBits&>(source);
    CharacterID = other.CharacterID;
    JPEGData = other.JPEGData;
}

void TSWFDefineBits::ReadBody(TBitsEngine& engine) {
    CharacterID = engine.ReadWord();
    JPEGData = ReadRemainingBody(engine);
}

void TSWFDefineBits::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(CharacterID);
    engine.WriteBytes(JPEGData.data(), static_cast<int64_t>(JPEGData.size()));
}

void TSWFDefineBits::Fields(FieldVisitor& v) {
    Field(v, "CharacterID", CharacterID);
    v.Bytes("JPEGData", JPEGData);
}

void TSWFJPEGTables::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    JPEGData = dynamic_cast<const TSWFJPEGTables&>(source).JPEGData;
}

// This tag has no character ID, so the whole body is data.
void TSWFJPEGTables::ReadBody(TBitsEngine& engine) { JPEGData = ReadRemainingBody(engine); }

void TSWFJPEGTables::WriteBody(TBitsEngine& engine) {
    engine.WriteBytes(JPEGData.data(), static_cast<int64_t>(JPEGData.size()));
}

void TSWFJPEGTables::Fields(FieldVisitor& v) { v.Bytes("JPEGData", JPEGData); }

void TSWFDefineBitsJPEG3::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineBitsJPEG3&>(source);
    CharacterID = other.CharacterID;
    DeblockParam = other.DeblockParam;
    ImageData = other.ImageData;
    BitmapAlphaData = other.BitmapAlphaData;
}

// Checks that the alpha data inflates to one byte for each pixel of the JPEG. It needs ImageData
// and BitmapAlphaData both in place, and returns the reason for a refusal so that each caller can
// throw its own kind of error.
std::optional<std::string> TSWFDefineBitsJPEG3::AlphaProblem() const {
    if (BitmapAlphaData.empty()) return std::nullopt;
    const auto frame = FindJpegFrameSize(ImageData);
    // PNG and GIF data (which version 8 allows here) carry their own alpha.
    if (!frame) return std::nullopt;
    // One byte a pixel with no row padding: a 10x4 picture needs exactly 40.
    const uint64_t expected = uint64_t{frame->Width} * frame->Height;
    const std::string size = std::to_string(frame->Width) + "x" + std::to_string(frame->Height);
    if (expected > kMaxBitmapPixels) {
        return "a " + size + " picture has more than the " + std::to_string(kMaxBitmapPixels) + " pixels a player draws";
    }
    if (expected > BitmapAlphaData.size() * kMaxInflateRatio) {
        return "the " + std::to_string(BitmapAlphaData.size()) + " bytes of alpha cannot inflate to the " +
               std::to_string(expected) + " bytes a " + size + " picture needs";
    }
    // Inflated a piece at a time, only to count.
    ReadView compressed(BitmapAlphaData);
    InflateStream alpha(compressed, expected);
    uint8_t scratch[16384];
    uint64_t total = 0;
    try {
        for (size_t got; (got = alpha.ReadSome(scratch, sizeof scratch)) > 0;) total += got;
    } catch (const FormatError& error) {
        // Broken zlib data is turned into a returned reason too, so that WriteBody reports it as a
        // ValueError like the other problems.
        return "the alpha data: " + error.Reason();
    }
    if (total < expected) {
        return "the alpha data inflates to " + std::to_string(total) + " bytes; a " + size + " picture needs " +
               std::to_string(expected) + (alpha.Complete() ? "" : " (the data is cut short)");
    }
    if (alpha.HoldsMoreThanLimit()) {
        return "the alpha data inflates to more than the " + std::to_string(expected) + " bytes a " + size +
               " picture needs";
    }
    return std::nullopt;
}

void TSWFDefineBitsJPEG3::ReadBody(TBitsEngine& engine) {
    CharacterID = engine.ReadWord();
    // The offset is the length of the image data, counted from after DeblockParam when that field
    // is present. With an offset of 100 and 130 bytes remaining, 100 go to the image and 30 to the
    // alpha.
    const uint32_t offset = engine.ReadDWord();
    if (TagID == tagDefineBitsJPEG4) DeblockParam = engine.ReadWord();
    // Must come before the resize, which would otherwise allocate whatever size the file states,
    // up to 4 GB.
    if (offset > engine.Stream.Remaining()) {
        throw FormatError("AlphaDataOffset " + std::to_string(offset) + " points past the end of the body (" +
                          std::to_string(engine.Stream.Remaining()) + " bytes remain)");
    }
    ImageData.resize(offset);
    if (offset > 0) engine.Stream.ReadExact(ImageData.data(), offset);
    BitmapAlphaData = ReadRemainingBody(engine);
    // Runs last because it compares the two parts just read.
    if (const auto problem = AlphaProblem()) throw FormatError(*problem);
}

void TSWFDefineBitsJPEG3::WriteBody(TBitsEngine& engine) {
    if (const auto problem = AlphaProblem()) throw ValueError(Subject() + ": " + *problem);
    engine.WriteWord(CharacterID);
    // States the image length alone: DeblockParam is not counted, which matches how ReadBody
    // splits the body.
    engine.WriteDWord(static_cast<uint32_t>(ImageData.size()));
    if (TagID == tagDefineBitsJPEG4) engine.WriteWord(DeblockParam);
    engine.WriteBytes(ImageData.data(), static_cast<int64_t>(ImageData.size()));
    engine.WriteBytes(BitmapAlphaData.data(), static_cast<int64_t>(BitmapAlphaData.size()));
}

void TSWFDefineBitsJPEG3::Fields(FieldVisitor& v) {
    Field(v, "CharacterID", CharacterID);
    if (!v.Building()) {
        std::string format = "JPEG";
        Field(v, "ImageFormat", format);
        // The dimensions are worked out from ImageData and have no fields of their own, so they
        // are listed but not taken when building. The lambdas hold copies of the result.
        if (const auto size = FindJpegFrameSize(ImageData)) {
            v.Derived("Width", [size] { return int64_t{size->Width}; });
            v.Derived("Height", [size] { return int64_t{size->Height}; });
            v.Derived("Components", [size] { return int64_t{size->Components}; });
        }
    }
    if (TagID == tagDefineBitsJPEG4) Field(v, "DeblockParam", DeblockParam);
    v.Bytes("ImageData", ImageData);
    v.Bytes("BitmapAlphaData", BitmapAlphaData);
}

// Walks the segments from the start of the image to the first frame header. Returns nullopt for
// data that does not start as a JPEG, is malformed, or reaches its scan or its end first.
std::optional<JpegFrameSize> FindJpegFrameSize(std::span<const uint8_t> data) {
    size_t at = 0;
    // Some SWF files put a stray end and start marker before the real JPEG; these four bytes are
    // skipped, and a start marker must still follow.
    if (data.size() >= 4 && data[0] == 0xFF && data[1] == 0xD9 && data[2] == 0xFF && data[3] == 0xD8) at = 4;
    if (data.size() < at + 2 || data[at] != 0xFF || data[at + 1] != 0xD8) return std::nullopt;
    at += 2;
    // Each step moves forward by at least two bytes: the walk ends.
    while (at + 4 <= data.size()) {
        if (data[at] != 0xFF) return std::nullopt;
        const uint8_t marker = data[at + 1];
        // Moves one byte only, since the second FF may itself begin the marker.
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone, with no length after them; reading one would take picture
        // bytes for a size.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame header before the scan
        // Big-endian, and it counts its own two bytes but not the marker: 00 11 means 17, so 15
        // bytes of content follow. Anything under 2 is therefore malformed.
        const size_t length = static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie in the frame range but are not frame headers: Huffman tables, a
        // reserved code and arithmetic coding conditions.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Eight bytes are the length, the sample precision, height, width and component count;
            // the extra 2 is the marker.
            if (length < 8 || at + 2 + 8 > data.size()) return std::nullopt;
            // Skips marker and length. f[0] is the precision, then height comes before width, so
            // 01 2C at f[1] is a height of 300.
            const uint8_t* f = data.data() + at + 4;
            return JpegFrameSize{static_cast<uint16_t>(f[3] << 8 | f[4]), static_cast<uint16_t>(f[1] << 8 | f[2]), f[5],
                                 marker};
        }
        // May land past the end of the data; the loop condition then stops the walk.
        at += 2 + length;
    }
    return std::nullopt;
}

void TSWFDefineBitsLossless::Fields(FieldVisitor& v) {
    Field(v, "CharacterID", CharacterID);
    Field(v, "BitmapFormat", BitmapFormat);
    Field(v, "BitmapWidth", BitmapWidth);
    Field(v, "BitmapHeight", BitmapHeight);
    // BitmapFormat is visited earlier because, when building, its new value decides whether a
    // colour table size belongs here.
    if (BitmapFormat == bitmapColorMapped) {
        Field(v, "BitmapColorTableSize", BitmapColorTableSize);
        v.Derived("ColorCount", [this] { return static_cast<int64_t>(ColorCount()); });
    }
    v.Bytes("ZlibBitmapData", ZlibBitmapData);
}

void TSWFDefineBitsJPEG2::Fields(FieldVisitor& v) {
    Field(v, "CharacterID", CharacterID);
    if (!v.Building()) {
        // The picture's size as its frame header gives it, for reading only.
        std::string format = "JPEG";
        Field(v, "ImageFormat", format);
        // Data without a readable frame header just lists no dimensions.
        if (const auto size = FindJpegFrameSize(ImageData)) {
            v.Derived("Width", [size] { return int64_t{size->Width}; });
            v.Derived("Height", [size] { return int64_t{size->Height}; });
            v.Derived("Components", [size] { return int64_t{size->Components}; });
        }
    }
    v.Bytes("ImageData", ImageData);
}

}  // namespace marblewick
