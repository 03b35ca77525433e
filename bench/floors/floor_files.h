// File reading and writing for the floor programs: one call each, buffers
// not filled before use, as the fastest program would.
#pragma once

#include <cstdio>
#include <libdeflate.h>
#include <memory>

struct WholeFile {
    std::unique_ptr<unsigned char[]> data;
    size_t size = 0;
};

// The file's bytes; an empty result when it cannot be read.
inline WholeFile ReadWhole(const char* path) {
    WholeFile file;
    FILE* in = std::fopen(path, "rb");
    if (!in) return file;
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    if (size > 0) {
        file.data = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(size));
        file.size = std::fread(file.data.get(), 1, static_cast<size_t>(size), in);
    }
    std::fclose(in);
    return file;
}

inline bool WriteWhole(const char* path, const unsigned char* data, size_t size) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// A zlib stream of the data by libdeflate at level 6.
inline WholeFile DeflateLevel6(const unsigned char* data, size_t size) {
    WholeFile packed;
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    const size_t bound = libdeflate_zlib_compress_bound(compressor, size);
    packed.data = std::make_unique_for_overwrite<unsigned char[]>(bound);
    packed.size = libdeflate_zlib_compress(compressor, data, size, packed.data.get(), bound);
    libdeflate_free_compressor(compressor);
    return packed;
}
