// The floor of the Unicode movie: what any program making it must do, with
// nothing else. It loads and walks the outline of every distinct character
// of TEXT (UTF-16 LE behind a byte-order mark) with FreeType, unhinted and
// without bitmaps, and deflates BODY (the movie's uncompressed body) with
// libdeflate at level 6. Files are read in one call each; buffers are not
// filled before use.
//
// usage: demo_floor FONT TEXT BODY [--unscaled]
//   --unscaled  outlines in font units, as loaded (no scaling to 1024
//               pixels); whichever way is faster is the floor
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <vector>

#include "floor_files.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: demo_floor FONT TEXT BODY [--unscaled]\n");
        return 2;
    }
    const bool unscaled = argc > 4 && std::strcmp(argv[4], "--unscaled") == 0;
    const WholeFile text = ReadWhole(argv[2]);
    // The distinct UTF-16 units, marked in a table of all 65536.
    std::vector<bool> seen(65536, false);
    std::vector<unsigned> distinct;
    for (size_t i = 2; i + 1 < text.size; i += 2) {
        const unsigned unit = text.data[i] | (text.data[i + 1] << 8);
        if (!seen[unit]) seen[unit] = true, distinct.push_back(unit);
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face) ||
        (!unscaled && FT_Set_Pixel_Sizes(face, 1024, 1024))) {
        std::fprintf(stderr, "demo_floor: cannot open %s\n", argv[1]);
        return 1;
    }
    FT_Outline_Funcs walk{};
    walk.move_to = [](const FT_Vector*, void* user) { return ++*static_cast<long*>(user), 0; };
    walk.line_to = [](const FT_Vector*, void* user) { return ++*static_cast<long*>(user), 0; };
    walk.conic_to = [](const FT_Vector*, const FT_Vector*, void* user) { return ++*static_cast<long*>(user), 0; };
    walk.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user) {
        return ++*static_cast<long*>(user), 0;
    };
    const FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | (unscaled ? FT_LOAD_NO_SCALE : 0);
    long segments = 0;
    for (const unsigned c : distinct) {
        if (FT_Load_Char(face, c, flags) == 0) FT_Outline_Decompose(&face->glyph->outline, &walk, &segments);
    }
    const WholeFile body = ReadWhole(argv[3]);
    const WholeFile packed = DeflateLevel6(body.data.get(), body.size);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return segments >= 0 && packed.size > 0 ? 0 : 1;
}
