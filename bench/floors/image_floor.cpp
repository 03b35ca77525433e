// The floor of a picture movie: for a PNG, decoding it to RGBA with libpng
// and deflating the pixels once with libdeflate at level 6; for a JPEG,
// reading the file (a movie carries its bytes) and decoding its header with
// TurboJPEG. The result is written out. Nothing else.
//
// usage: image_floor IN OUT
#include <libdeflate.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: image_floor IN OUT\n");
        return 2;
    }
    FILE* in = std::fopen(argv[1], "rb");
    if (!in) return 1;
    std::fseek(in, 0, SEEK_END);
    const size_t size = static_cast<size_t>(std::ftell(in));
    std::fseek(in, 0, SEEK_SET);
    const auto data = std::make_unique_for_overwrite<unsigned char[]>(size + 1);
    if (std::fread(data.get(), 1, size, in) != size) return 1;
    std::fclose(in);
    const unsigned char* out = data.get();
    size_t outSize = size;
    std::unique_ptr<unsigned char[]> packed;
    if (size >= 8 && std::memcmp(data.get(), "\x89PNG", 4) == 0) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, data.get(), size)) return 1;
        image.format = PNG_FORMAT_RGBA;
        const size_t pixels = PNG_IMAGE_SIZE(image);
        const auto rgba = std::make_unique_for_overwrite<unsigned char[]>(pixels);
        if (!png_image_finish_read(&image, nullptr, rgba.get(), 0, nullptr)) return 1;
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
        const size_t bound = libdeflate_zlib_compress_bound(compressor, pixels);
        packed = std::make_unique_for_overwrite<unsigned char[]>(bound);
        outSize = libdeflate_zlib_compress(compressor, rgba.get(), pixels, packed.get(), bound);
        libdeflate_free_compressor(compressor);
        out = packed.get();
    } else {
        tjhandle handle = tjInitDecompress();
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        if (tjDecompressHeader3(handle, data.get(), static_cast<unsigned long>(size), &width, &height, &subsampling,
                                &colorspace) != 0) {
            return 1;
        }
        tjDestroy(handle);
    }
    FILE* file = std::fopen(argv[2], "wb");
    if (!file || std::fwrite(out, 1, outSize, file) != outSize) return 1;
    return std::fclose(file) == 0 ? 0 : 1;
}
