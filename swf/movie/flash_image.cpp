/*
 * Holds one bitmap character either as RGBA pixels, not premultiplied, or as the bytes of a JPEG
 * file kept as they came, and turns it into a bitmap tag when it is written. Loading sniffs the
 * bytes and fills one of the two forms while clearing the other, so a filled jpeg_ decides how the
 * image is written. MakeTag passes JPEG bytes through, encodes pixels as JPEG when a quality above
 * 0 is set, and otherwise stores them losslessly, with a palette where the colours allow it. The
 * version the image asks for has to agree with the tag that choice leads to.
 */
#include <marblewick/swf/movie/flash_image.h>

#include <bit>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/core/zlib_streams.h>
#include <marblewick/swf/movie/picture_files.h>
#include <marblewick/swf/tags/bitmap_tags.h>

namespace marblewick {
namespace {

// Adding 127 before the division rounds to the nearest value instead of down: 201 at alpha 128
// gives (25728 + 127) / 255 = 101, where plain division gives 100. Alpha 255 leaves a channel
// unchanged and alpha 0 makes it 0.
uint8_t Premultiply(uint8_t channel, uint8_t alpha) { return static_cast<uint8_t>((channel * alpha + 127) / 255); }

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) {
    MemoryStream out;
    DeflateWhole(data, out);
    return out.Bytes();
}

}  // namespace

void TFlashImage::Assign(const TBasedSWFObject& source) {
    TFlashIDObject::Assign(source);
    // The cast to a reference throws std::bad_cast for a source of another class, before any field
    // of this class changes.
    const auto& other = dynamic_cast<const TFlashImage&>(source);
    width_ = other.width_, height_ = other.height_, hasAlpha_ = other.hasAlpha_;
    rgba_ = other.rgba_;
    jpeg_ = other.jpeg_;
    jpegQuality_ = other.jpegQuality_;
}

// Keep this in step with MakeTag: DefineBitsJPEG2 and DefineBitsLossless need version 2, while the
// forms with alpha, DefineBitsJPEG3 and DefineBitsLossless2, need 3. The JPEG quality makes no
// difference here.
uint8_t TFlashImage::RequiredVersion() const { return IsJpeg() || !hasAlpha_ ? 2 : 3; }

void TFlashImage::LoadFromFile(const std::string& fileName) {
    FileStream file = FileStream::OpenRead(fileName);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    // An empty vector may have a null data(), so an empty file skips the read.
    if (!bytes.empty()) file.ReadExact(bytes.data(), bytes.size());
    LoadFromBytes(bytes);
}

void TFlashImage::LoadFromBytes(std::span<const uint8_t> bytes) {
    switch (SniffPicture(bytes)) {
        case PictureKind::Png: {
            DecodedPicture picture = DecodePng(bytes);
            SetPixels(picture.Width, picture.Height, std::move(picture.Rgba));
            break;
        }
        case PictureKind::Jpeg: {
            // Runs before any field changes: if it throws, the picture held so far stays whole.
            const PictureSize size = CheckJpeg(bytes);
            width_ = static_cast<uint16_t>(size.Width);
            height_ = static_cast<uint16_t>(size.Height);
            hasAlpha_ = false;
            rgba_.clear();
            jpeg_.assign(bytes.begin(), bytes.end());
            break;
        }
        default:
            throw FormatError("neither a PNG nor a JPEG file (no PNG or JPEG signature)");
    }
}

// Takes over the pixels and drops any JPEG held before. Both checks come before the first
// assignment, so a refused call leaves the old picture in place.
void TFlashImage::SetPixels(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    if (width == 0 || height == 0 || width > 65535 || height > 65535) {
        throw ValueError("a bitmap is 1 to 65535 pixels on a side, not " + std::to_string(width) + "x" +
                                    std::to_string(height));
    }
    // Four bytes a pixel: a 2x3 picture needs exactly 24. Widening width first keeps the product
    // out of 32-bit arithmetic, which 65535 x 65535 x 4 would overflow.
    if (rgba.size() != size_t{width} * height * 4) {
        throw ValueError("the pixels do not fill a " + std::to_string(width) + "x" + std::to_string(height) +
                                    " picture");
    }
    width_ = static_cast<uint16_t>(width);
    height_ = static_cast<uint16_t>(height);
    rgba_ = std::move(rgba);
    jpeg_.clear();
    hasAlpha_ = false;
    // The alpha bytes sit at 3, 7, 11 and so on. A picture whose alpha is 255 throughout counts as
    // having none, which lets it use the tags of version 2.
    for (size_t i = 3; i < rgba_.size(); i += 4) {
        if (rgba_[i] != 255) {
            hasAlpha_ = true;
            break;
        }
    }
}

// 0 turns JPEG encoding off in MakeTag. The quality has no effect on an image loaded from a JPEG
// file, whose bytes are not encoded again.
void TFlashImage::SetJpegQuality(int quality) {
    if (quality < 0 || quality > 100) throw ValueError("a JPEG quality is 1 to 100 (0: lossless), not " + std::to_string(quality));
    jpegQuality_ = quality;
}

// Builds a new tag from the current state and leaves the image itself unchanged.
std::unique_ptr<TSWFObject> TFlashImage::MakeTag() const {
    const auto id = static_cast<uint16_t>(GetCharacterID());
    if (IsJpeg()) {
        auto tag = std::make_unique<TSWFDefineBitsJPEG2>();
        tag->CharacterID = id;
        tag->ImageData = jpeg_;
        return tag;
    }
    if (jpegQuality_ > 0) {
        if (!hasAlpha_) {
            auto tag = std::make_unique<TSWFDefineBitsJPEG2>();
            tag->CharacterID = id;
            tag->ImageData = EncodeJpeg(width_, height_, rgba_, jpegQuality_);
            return tag;
        }
        // Players take the JPEG's colours as premultiplied by the alpha, as
        // the lossless bitmaps store them; the alpha, one byte a pixel,
        // follows compressed.
        std::vector<uint8_t> premultiplied(rgba_);
        for (size_t i = 0; i < premultiplied.size(); i += 4) {
            for (size_t c = 0; c < 3; ++c) premultiplied[i + c] = Premultiply(premultiplied[i + c], premultiplied[i + 3]);
        }
        auto tag = std::make_unique<TSWFDefineBitsJPEG3>();
        tag->CharacterID = id;
        tag->ImageData = EncodeJpeg(width_, height_, premultiplied, jpegQuality_);
        std::vector<uint8_t> alpha(size_t{width_} * height_);
        // The alpha comes from rgba_, where each fourth byte is still the original one.
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba_[i * 4 + 3];
        tag->BitmapAlphaData = Compress(alpha);
        return tag;
    }
    std::unique_ptr<TSWFDefineBitsLossless> tag;
    if (hasAlpha_) {
        tag = std::make_unique<TSWFDefineBitsLossless2>();
    } else {
        tag = std::make_unique<TSWFDefineBitsLossless>();
    }
    tag->CharacterID = id;
    tag->BitmapWidth = width_;
    tag->BitmapHeight = height_;
    const size_t pixels = size_t{width_} * height_;
    // Colours as stored: premultiplied RGBA with alpha, RGB without (red
    // the lowest byte, as MakeRGBA packs them).
    auto stored = [this](size_t i) {
        const uint8_t* p = &rgba_[i * 4];
        const auto pack = [](uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
            return uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16) | (uint32_t{a} << 24);
        };
        // With alpha, pixels are compared after premultiplying, so fully transparent ones all
        // become 0 and share one palette entry whatever their colours were. Without it the top
        // byte is a fixed 255.
        return hasAlpha_ ? pack(Premultiply(p[0], p[3]), Premultiply(p[1], p[3]), Premultiply(p[2], p[3]), p[3])
                         : pack(p[0], p[1], p[2], 255);
    };
    // The palette in order of first use, while there are at most 256 colours.
    // A pixel of the colour before it is in the palette already.
    std::unordered_map<uint32_t, uint8_t> palette;
    std::vector<uint32_t> colors;
    uint32_t previous = 0;
    for (size_t i = 0; i < pixels && colors.size() <= 256; ++i) {
        const uint32_t color = stored(i);
        // The test of i keeps the first pixel from being skipped when its colour is 0, the
        // starting value of previous.
        if (i > 0 && color == previous) continue;
        previous = color;
        if (palette.count(color) == 0) {
            // A 257th colour goes into colors but not into palette, since its index 256 would wrap
            // to 0 in a byte. The size of 257 then ends the loop and selects the 32-bit format
            // below.
            if (colors.size() < 256) palette.emplace(color, static_cast<uint8_t>(colors.size()));
            colors.push_back(color);
        }
    }
    std::vector<uint8_t> data;
    if (colors.size() <= 256) {
        tag->BitmapFormat = bitmapColorMapped;
        // The tag stores one less than the count, so 256 colours fit the byte as 255.
        tag->BitmapColorTableSize = static_cast<uint8_t>(colors.size() - 1);
        // Rows are padded to a multiple of 4 bytes: a width of 5 gives rows of 8, the last 3 bytes
        // being 0.
        const size_t row = (size_t{width_} + 3) / 4 * 4;
        data.reserve(colors.size() * 4 + row * height_);
        for (uint32_t color : colors) {
            data.push_back(static_cast<uint8_t>(color));
            data.push_back(static_cast<uint8_t>(color >> 8));
            data.push_back(static_cast<uint8_t>(color >> 16));
            if (hasAlpha_) data.push_back(static_cast<uint8_t>(color >> 24));
        }
        for (size_t y = 0; y < height_; ++y) {
            for (size_t x = 0; x < width_; ++x) data.push_back(palette.at(stored(y * width_ + x)));
            data.resize(data.size() + row - width_, 0);
        }
    } else {
        tag->BitmapFormat = bitmapRGB32;
        data.resize(pixels * 4);
        if (!hasAlpha_) {
            // A reserved byte of 0, then red, green and blue: each pixel's
            // four bytes moved up one, its alpha (255) dropped. A pixel at a
            // time as a word where words are little-endian, which the
            // compiler runs on many pixels at once.
            const uint8_t* from = rgba_.data();
            uint8_t* to = data.data();
            if constexpr (std::endian::native == std::endian::little) {
                for (size_t i = 0; i < pixels * 4; i += 4) {
                    // The bytes 10 20 30 FF read as the word FF302010; shifted left by 8 it is
                    // 30201000, which lies in memory as 00 10 20 30. Copying with memcpy avoids
                    // any demand on alignment.
                    uint32_t pixel;
                    std::memcpy(&pixel, from + i, 4);
                    pixel <<= 8;
                    std::memcpy(to + i, &pixel, 4);
                }
            } else {
                for (size_t i = 0; i < pixels * 4; i += 4) {
                    to[i] = 0, to[i + 1] = from[i], to[i + 2] = from[i + 1], to[i + 3] = from[i + 2];
                }
            }
            tag->ZlibBitmapData = Compress(data);
            return tag;
        }
        for (size_t i = 0; i < pixels; ++i) {
            const uint32_t color = stored(i);
            // Alpha first, or a reserved byte of 0 without alpha.
            data[i * 4] = hasAlpha_ ? static_cast<uint8_t>(color >> 24) : 0;
            data[i * 4 + 1] = static_cast<uint8_t>(color);
            data[i * 4 + 2] = static_cast<uint8_t>(color >> 8);
            data[i * 4 + 3] = static_cast<uint8_t>(color >> 16);
        }
    }
    tag->ZlibBitmapData = Compress(data);
    return tag;
}

// The tag is rebuilt on each call, so compression or JPEG encoding runs again every time the image
// is written.
void TFlashImage::WriteTag(TBitsEngine& engine) { MakeTag()->WriteTag(engine); }

}  // namespace marblewick
