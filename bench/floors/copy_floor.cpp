// The floor of a movie made of a file's bytes (a sound, a video): reading
// the file and writing its bytes out, and for a compressed movie deflating
// them with libdeflate at level 6 first. Nothing else.
//
// usage: copy_floor IN OUT [--deflate]
#include <libdeflate.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: copy_floor IN OUT [--deflate]\n");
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
    if (argc > 3 && std::strcmp(argv[3], "--deflate") == 0) {
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
        const size_t bound = libdeflate_zlib_compress_bound(compressor, size);
        packed = std::make_unique_for_overwrite<unsigned char[]>(bound);
        outSize = libdeflate_zlib_compress(compressor, data.get(), size, packed.get(), bound);
        libdeflate_free_compressor(compressor);
        out = packed.get();
    }
    FILE* file = std::fopen(argv[2], "wb");
    if (!file || std::fwrite(out, 1, outSize, file) != outSize) return 1;
    return std::fclose(file) == 0 ? 0 : 1;
}
