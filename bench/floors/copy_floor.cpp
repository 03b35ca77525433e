// The floor of a movie made of a file's bytes (a sound, a video): reading
// the file and writing its bytes out, and for a compressed movie deflating
// them with libdeflate at level 6 first. Nothing else.
//
// usage: copy_floor IN OUT [--deflate]
#include <cstring>

#include "floor_files.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: copy_floor IN OUT [--deflate]\n");
        return 2;
    }
    const WholeFile in = ReadWhole(argv[1]);
    if (argc > 3 && std::strcmp(argv[3], "--deflate") == 0) {
        const WholeFile packed = DeflateLevel6(in.data.get(), in.size);
        return WriteWhole(argv[2], packed.data.get(), packed.size) ? 0 : 1;
    }
    return WriteWhole(argv[2], in.data.get(), in.size) ? 0 : 1;
}
