// The floor of a picture movie: for a PNG, decoding it to RGBA with libpng
// and deflating the pixels once with libdeflate at level 6; for a JPEG,
// reading the file (a movie carries its bytes) and decoding its header with
// TurboJPEG. The result is written out. Nothing else.
//
// usage: image_floor IN OUT
#include <png.h>
#include <turbojpeg.h>

#include <cstring>

#include "floor_files.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: image_floor IN OUT\n");
        return 2;
    }
    const WholeFile in = ReadWhole(argv[1]);
    if (in.size >= 8 && std::memcmp(in.data.get(), "\x89PNG", 4) == 0) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, in.data.get(), in.size)) return 1;
        image.format = PNG_FORMAT_RGBA;
        const size_t pixels = PNG_IMAGE_SIZE(image);
        const auto rgba = std::make_unique_for_overwrite<unsigned char[]>(pixels);
        if (!png_image_finish_read(&image, nullptr, rgba.get(), 0, nullptr)) return 1;
        const WholeFile packed = DeflateLevel6(rgba.get(), pixels);
        return WriteWhole(argv[2], packed.data.get(), packed.size) ? 0 : 1;
    }
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    const bool read = tjDecompressHeader3(handle, in.data.get(), static_cast<unsigned long>(in.size), &width, &height,
                                          &subsampling, &colorspace) == 0;
    tjDestroy(handle);
    return read && WriteWhole(argv[2], in.data.get(), in.size) ? 0 : 1;
}
