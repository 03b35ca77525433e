/*
 * Parses the command line, loads the picture, builds a movie of one shape filled with it, and
 * saves that movie. ParseImageArgs fills one ImageOptions and reports the first problem as text,
 * an empty string meaning none; RunImage starts on the movie only when that text is empty.
 * Problems met later arrive as exceptions, which RunImage turns into a line on err and exit code
 * 1.
 */
#include "app/image_command.h"

#include <stdexcept>

#include "app/command_line.h"
#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_image.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_shape.h>
#include <marblewick/swf/movie/place_object.h>

namespace marblewick {
namespace {

constexpr const char* kImageHelp =
    "usage: marblewick image INPUT.(png|jpg) --output OUT.swf [--background RRGGBB] [--plain|--lzma]\n"
    "                        [--jpeg QUALITY] [--frame-rate N] [--protect] [--password-file FILE]\n"
    "\n"
    "Writes a one-frame movie (compressed) the size of the picture, one picture\n"
    "pixel to one pixel (20 twips), that shows INPUT at (0, 0): a rectangle filled\n"
    "with the picture as a clipped bitmap fill. The kind of file is told by its\n"
    "content. A PNG of any kind (palette, greyscale, with alpha, 1 to 16 bits,\n"
    "interlaced) becomes a lossless bitmap: DefineBitsLossless when opaque,\n"
    "DefineBitsLossless2 with alpha, colour-mapped when it holds at most 256\n"
    "colours. A JPEG is carried as it is, in DefineBitsJPEG2. With --jpeg, a PNG\n"
    "is encoded as JPEG instead: DefineBitsJPEG2 when opaque, DefineBitsJPEG3 (the\n"
    "JPEG plus its alpha, compressed) with alpha.\n"
    "\n"
    "  --output FILE         the movie to write (required)\n"
    "  --background RRGGBB   the stage colour, in hex (default FFFFFF, white)\n"
    "  --jpeg QUALITY        encode a PNG as JPEG of this quality, 1 to 100\n"
    "  --plain               write an uncompressed (\"FWS\") movie\n"
    "  --frame-rate N        frames per second, above 0 and below 256 (default 12)\n";

constexpr const char* kImageHelpEnd =
    "  --help                show this help\n"
    "\n"
    "A picture may have at most 16,777,215 pixels (the largest bitmap players\n"
    "draw), checked from its header before any pixel is decoded; a progressive\n"
    "JPEG may have at most 500 scans. A JPEG is kept as it is, so it must be one\n"
    "players decode: Huffman-coded (baseline or progressive), grey or YCbCr; an\n"
    "arithmetic-coded, lossless or CMYK JPEG is refused.\n"
    "\n"
    "Exit codes: 0 written; 1 nothing written (a file that is not a readable PNG\n"
    "or JPEG, cut short or corrupt, a side above 65535 pixels, more pixels or\n"
    "scans than stated above, bad arguments).\n";

// The option lines shared with other commands go between the two halves, so the list of options
// reads as one. Starting from a std::string makes each + join text.
std::string ImageHelp() { return std::string(kImageHelp) + kLzmaHelp + kProtectHelp + kImageHelpEnd; }

struct ImageOptions : MovieCommandOptions {
    // Packed as 0xRRGGBB, red in the highest of the three bytes.
    uint32_t Background = 0xFFFFFF;
    // 0 stands for no --jpeg: the parser accepts only 1 to 100, so the two cannot be confused.
    int JpegQuality = 0;
};

// Text of the wrong length leaves color as it was, but a bad digit leaves it half built, so color
// counts only when the result is true.
bool ParseHexColor(const std::string& text, uint32_t& color) {
    if (text.size() != 6) return false;
    color = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        // Each digit pushes the earlier ones up four bits: "FF8000" goes 0xF, 0xFF, 0xFF8 and so
        // on to 0xFF8000. Six digits fill 24 bits, so nothing is shifted out.
        color = color << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

std::string ParseImageArgs(const std::vector<std::string>& args, ImageOptions& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string error;
        // True with an error set means the option was recognised but is unusable, so both results
        // need looking at.
        if (TakeMovieOption(args, i, options, error)) {
            if (!error.empty()) return error;
        } else if (args[i] == "--background") {
            std::string value;
            if (!TakeValue(args, i, value)) return "--background needs a colour (RRGGBB)";
            if (!ParseHexColor(value, options.Background)) {
                return "--background takes six hex digits (RRGGBB), not '" + value + "'";
            }
        } else if (args[i] == "--jpeg") {
            std::string value;
            if (!TakeValue(args, i, value)) return "--jpeg needs a quality (1 to 100)";
            size_t used = 0;
            int quality = 0;
            try {
                quality = std::stoi(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // stoi stops at the first character it cannot use, so "80x" gives 80 with used at 2
            // against a size of 3, and is refused. When it throws (no number, or one too big for
            // an int), quality is still 0 and fails the range test.
            if (used != value.size() || value.empty() || quality < 1 || quality > 100) {
                return "--jpeg takes a quality from 1 to 100, not '" + value + "'";
            }
            options.JpegQuality = quality;
        } else {
            return "unknown option " + args[i];
        }
    }
    // Runs after the loop, on the options as a whole, so the order they were given in does not
    // matter.
    return CheckMovieOptions(options);
}

}  // namespace

int RunImage(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Help is looked for before anything is parsed, so it wins even beside a bad option: "--jpeg
    // 500 --help" prints the help and returns 0.
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << ImageHelp();
            return 0;
        }
    }
    ImageOptions options;
    if (const std::string problem = ParseImageArgs(args, options); !problem.empty()) {
        err << "marblewick image: " << problem << "\n\n" << ImageHelp();
        return 1;
    }
    try {
        // The 20 by 20 size only holds the place until the picture is loaded and its own size is
        // known.
        TFlashMovie movie(0, 0, 20, 20, options.FrameRate > 0 ? options.FrameRate : 12.0f);
        TFlashImage* image = movie.AddImage(options.Input);
        // A JPEG gets quality 0 whatever --jpeg said, which also keeps the closing message from
        // calling it encoded.
        image->SetJpegQuality(image->IsJpeg() ? 0 : options.JpegQuality);
        // In twips, 20 to the pixel: 640 x 480 pixels become 12800 x 9600. Stage and rectangle
        // both use these numbers, so the picture covers the stage exactly.
        const int32_t width = int32_t{image->Width()} * 20, height = int32_t{image->Height()} * 20;
        movie.FrameSize = TRect{0, 0, width, height};
        TSWFRGB& background = movie.GetBackgroundColor();
        // The casts keep the low eight bits: for 0xFF8000, shifting by 8 gives 0xFF80, of which
        // 0x80 is the green.
        background.R = static_cast<uint8_t>(options.Background >> 16);
        background.G = static_cast<uint8_t>(options.Background >> 8);
        background.B = static_cast<uint8_t>(options.Background);
        TFlashShape* shape = movie.AddShape();
        shape->SetFill(shape->AddBitmapFill(*image, 0, 0, fillClippedBitmap));
        shape->Rectangle(0, 0, width, height);
        movie.PlaceObject(shape, 1);
        // Ends the frame, so the shape has to be placed before it.
        movie.ShowFrame();
        movie.SetCompression(ChosenCompression(options));
        movie.Protect = options.Protection.Protect;
        movie.Password = ProtectPassword(options.Protection);
        movie.BuildBody();
        movie.SaveToFile(options.Output);
        // Reached only once saving has not thrown. The first kind that matches is named, so the
        // alpha case stands before the plain encoded one: a PNG with alpha and --jpeg 80 is "JPEG
        // with alpha".
        out << "wrote " << options.Output << ": version " << int(movie.Version) << ", " << image->Width() << " x "
            << image->Height() << " pixels, "
            << (image->IsJpeg()                                 ? "JPEG"
                : image->JpegQuality() > 0 && image->HasAlpha() ? "JPEG with alpha"
                : image->JpegQuality() > 0                      ? "encoded as JPEG"
                : image->HasAlpha()                             ? "lossless with alpha"
                                                                : "lossless")
            << "\n";
        return 0;
    } catch (const Error& error) {
        err << ErrorLine("image", options.Input, error);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is a standard library type and needs a handler of its own; like the one
        // above, it falls through to the return of 1.
        err << "marblewick image: " << options.Input << ": out of memory\n";
    }
    return 1;
}

}  // namespace marblewick
