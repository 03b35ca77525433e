// Reading PNG (libpng) and JPEG (libjpeg-turbo) pictures for bitmap
// characters.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

// Decodes a PNG of any kind libpng reads (palette, greyscale with or
// without alpha, 1 to 16 bits, interlaced) to 8-bit RGBA; 16-bit samples
// round to 8. Throws FormatError for a file that is not a readable PNG, cut
// short or corrupt, or a side of 0 or above kMaxPictureSide.
DecodedPicture DecodePng(std::span<const uint8_t> bytes);

// Decodes a JPEG in full to check it (a stream cut short or corrupt throws
// FormatError, as does a side above kMaxPictureSide) and returns its pixels
// as 8-bit RGBA (alpha 255).
DecodedPicture DecodeJpeg(std::span<const uint8_t> bytes);

}  // namespace marblewick
