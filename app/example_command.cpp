/*
 * Builds one small movie in code and saves it twice, first plain and then compressed. RunExample
 * turns the arguments into a folder and protection options, then makes a new TFlashMovie for each
 * file, sets its compression and protection, has BuildExample fill it, and saves it. An Error on
 * the way is reported through ErrorLine and ends the run with 1.
 */
#include "app/example_command.h"

#include "app/command_line.h"
#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/tags/frame_tags.h>

namespace marblewick {
namespace {

constexpr const char* kExampleHelp =
    "usage: marblewick example [--output-dir DIR] [--protect] [--password-file FILE]\n"
    "\n"
    "Builds a three-frame movie (550 x 400 pixels, 12 frames per second, a sky-blue\n"
    "background, the frame labels \"intro\" and \"middle\", the second a named anchor)\n"
    "and saves it twice in DIR (default: the current directory):\n"
    "  example.swf              plain (\"FWS\")\n"
    "  example-compressed.swf   zlib-compressed (\"CWS\")\n"
    "\n";

void BuildExample(TFlashMovie& movie) {
    movie.SetBackgroundColor(MakeRGBA(0x87, 0xCE, 0xEB, 0xFF));
    movie.PendingFrameLabel = "intro";
    movie.ShowFrame();
    // Added as an object of its own because NamedAnchor is set on the label itself;
    // PendingFrameLabel above takes only the text.
    auto anchor = std::make_unique<TSWFFrameLabel>("middle");
    anchor->NamedAnchor = true;
    movie.AddObject(std::move(anchor));
    movie.ShowFrame();
    movie.ShowFrame();
    movie.BuildBody();
}

}  // namespace

int RunExample(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string folder = ".";
    ProtectOptions protect;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            out << kExampleHelp << kProtectHelp;
            return 0;
        }
        // Without a value after it, --output-dir goes on to TakeProtectOption and is refused if
        // that does not take it.
        if (args[i] == "--output-dir" && i + 1 < args.size()) {
            folder = args[++i];
        } else if (!TakeProtectOption(args, i, protect)) {
            err << "marblewick example: unexpected argument " << args[i] << "\n" << kExampleHelp << kProtectHelp;
            return 1;
        }
    }
    try {
        const std::string password = ProtectPassword(protect);
        for (const bool compressed : {false, true}) {
            // Sizes are in twips, twenty to a pixel: 11000 / 20 = 550 and 8000 / 20 = 400.
            TFlashMovie movie(0, 0, 11000, 8000, 12.0f);
            movie.SetCompressed(compressed);
            movie.Protect = protect.Protect;
            movie.Password = password;
            BuildExample(movie);
            const std::string path = folder + (compressed ? "/example-compressed.swf" : "/example.swf");
            movie.SaveToFile(path);
            out << "wrote " << path << " (version " << int(movie.Version) << ", " << movie.FrameCount
                << " frames)\n";
        }
    } catch (const Error& error) {
        err << ErrorLine("example", "", error);
        return 1;
    }
    return 0;
}

}  // namespace marblewick
