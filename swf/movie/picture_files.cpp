#include "swf/movie/picture_files.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/errors.h"

namespace marblewick {
namespace {

std::string SizeText(uint32_t width, uint32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

void CheckSides(const char* kind, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) throw FormatError(std::string("the ") + kind + " has no pixels (" + SizeText(width, height) + ")");
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        throw FormatError(std::string("the ") + kind + " is " + SizeText(width, height) +
                          " pixels; a bitmap side holds at most 65535");
    }
}

struct TurboJpegDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

}  // namespace

PictureKind SniffPicture(std::span<const uint8_t> bytes) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::equal(png, png + 8, bytes.begin())) return PictureKind::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return PictureKind::Jpeg;
    return PictureKind::Unknown;
}

DecodedPicture DecodePng(std::span<const uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        const std::string message = image.message;
        png_image_free(&image);
        throw FormatError("not a readable PNG: " + message);
    }
    try {
        CheckSides("PNG", image.width, image.height);
    } catch (...) {
        png_image_free(&image);
        throw;
    }
    DecodedPicture picture;
    picture.Width = image.width;
    picture.Height = image.height;
    image.format = PNG_FORMAT_RGBA;
    picture.Rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.Rgba.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw FormatError("the PNG is corrupt or cut short: " + message);
    }
    png_image_free(&image);
    return picture;
}

DecodedPicture DecodeJpeg(std::span<const uint8_t> bytes) {
    std::unique_ptr<void, TurboJpegDeleter> handle(tjInitDecompress());
    if (!handle) throw FormatError("the JPEG decoder could not start");
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colorspace) != 0) {
        throw FormatError(std::string("not a readable JPEG: ") + tjGetErrorStr2(handle.get()));
    }
    CheckSides("JPEG", static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    DecodedPicture picture;
    picture.Width = static_cast<uint32_t>(width);
    picture.Height = static_cast<uint32_t>(height);
    picture.Rgba.resize(size_t{picture.Width} * picture.Height * 4);
    // A warning (data cut short, say) counts as an error: the picture would
    // show made-up pixels.
    if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), picture.Rgba.data(), width,
                      0, height, TJPF_RGBA, TJFLAG_STOPONWARNING) != 0) {
        throw FormatError(std::string("the JPEG is corrupt or cut short: ") + tjGetErrorStr2(handle.get()));
    }
    return picture;
}

}  // namespace marblewick
