// TFlashImage: a bitmap character from a PNG or JPEG file, or from pixels.
// A JPEG is written as DefineBitsJPEG2 carrying the file's own bytes; other
// pictures as DefineBitsLossless when opaque or DefineBitsLossless2 with
// alpha (premultiplied, as the format stores it), colour-mapped when they
// hold at most 256 colours; or, with a JPEG quality set, encoded as JPEG:
// DefineBitsJPEG2 when opaque, DefineBitsJPEG3 (JPEG plus zlib alpha) with
// alpha.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <marblewick/swf/movie/flash_object.h>
#include <marblewick/swf/tags/tag_base.h>

namespace marblewick {

class TFlashImage : public TFlashIDObject {
public:
    void Assign(const TBasedSWFObject& source) override;
    // 2, or 3 for a picture with alpha.
    uint8_t RequiredVersion() const override;
    void WriteTag(TBitsEngine& engine) override;

    // Reads a PNG or JPEG file, told apart by content. Throws StreamError
    // when the file cannot be read and FormatError when it is not a
    // readable PNG or JPEG (see DecodePng and CheckJpeg).
    void LoadFromFile(const std::string& fileName);
    void LoadFromBytes(std::span<const uint8_t> bytes);
    // Pixels given as 8-bit RGBA rows, straight alpha. Throws
    // ValueError when the size and the pixels disagree or a side
    // is 0 or above 65535.
    void SetPixels(uint32_t width, uint32_t height, std::vector<uint8_t> rgba);

    uint16_t Width() const { return width_; }
    uint16_t Height() const { return height_; }
    bool IsJpeg() const { return !jpeg_.empty(); }
    // Some pixel is not fully opaque.
    bool HasAlpha() const { return hasAlpha_; }

    // The bitmap tag the picture writes.
    std::unique_ptr<TSWFObject> MakeTag() const;
    // Pictures from pixels (PNG files included) are written as JPEG of
    // this quality, 1 to 100; 0 keeps them lossless. A JPEG file stays as
    // it is. ValueError outside 0 to 100.
    void SetJpegQuality(int quality);
    int JpegQuality() const { return jpegQuality_; }

private:
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    bool hasAlpha_ = false;
    std::vector<uint8_t> rgba_;  // lossless pictures
    std::vector<uint8_t> jpeg_;  // JPEG pictures: the file
    int jpegQuality_ = 0;
};

}  // namespace marblewick
