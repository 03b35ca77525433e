// Reading PNG (libpng) and JPEG (libjpeg-turbo) pictures for bitmap
// characters.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <marblewick/swf/tags/bitmap_tags.h>

namespace marblewick {

enum class PictureKind { Png, Jpeg, Unknown };

// The kind a file's first bytes announce.
PictureKind SniffPicture(std::span<const uint8_t> bytes);

// 8-bit RGBA pixels, straight (not premultiplied) alpha, rows top to bottom.
struct DecodedPicture {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Rgba;
};

// The largest side a bitmap character can state.
constexpr uint32_t kMaxPictureSide = 65535;
// The most pixels a picture may have: those of a bitmap character. A larger
// one is refused from its header, before its pixels take any memory.
constexpr uint64_t kMaxPicturePixels = kMaxBitmapPixels;

// Decodes a PNG of any kind libpng reads (palette, greyscale with or
// without alpha, 1 to 16 bits, interlaced) to 8-bit RGBA; 16-bit samples
// round to 8. Throws FormatError for a file that is not a readable PNG, cut
// short or corrupt, a side of 0 or above kMaxPictureSide, more than
// kMaxPicturePixels pixels, or more pixels than
// its compressed data can hold (deflate packs at most about 1032 bytes into
// one), which it finds before it allocates them.
DecodedPicture DecodePng(std::span<const uint8_t> bytes);

struct PictureSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// Checks a JPEG by decoding every block of it, at an eighth of its size so
// that the check needs little memory (a JPEG stream is carried as it is and
// its pixels are not needed): a stream cut short or corrupt throws
// FormatError, as does a side above kMaxPictureSide, more than
// kMaxPicturePixels pixels (before anything is decoded) or a progressive
// JPEG of more scans than any real picture needs (the decoder's limit of
// 500). Returns its size.
PictureSize CheckJpeg(std::span<const uint8_t> bytes);

// Encodes 8-bit RGBA pixels (their alpha left out) as a baseline JPEG of
// the quality (1 to 100), 4:2:0. Throws ValueError for a quality outside
// that range or pixels that do not match the size, StreamError when the
// encoder fails.
std::vector<uint8_t> EncodeJpeg(uint32_t width, uint32_t height, std::span<const uint8_t> rgba, int quality);

// Decodes a JPEG to 8-bit RGBA (alpha 255), with the checks of CheckJpeg
// but at full size. Throws FormatError as CheckJpeg does.
DecodedPicture DecodeJpeg(std::span<const uint8_t> bytes);

// Encodes 8-bit RGBA pixels (straight alpha) as a PNG: RGBA, 8 bits a
// sample, not interlaced. Throws ValueError for pixels that do not match
// the size, StreamError when the encoder fails.
std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

}  // namespace marblewick
