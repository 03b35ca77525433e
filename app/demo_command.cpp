/*
 * Parses the demo's arguments, builds the movie through BuildUnicodeDemo and reports the outcome.
 * Results and requested help go to out; progress, notes and errors go to err, so out can be
 * redirected alone. The exit code is 0 for help or a written movie and 1 for a bad argument or a
 * library error.
 */
#include "app/demo_command.h"

#include <unistd.h>

#include <iostream>

#include "app/command_line.h"
#include "app/unicode_demo.h"
#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

std::string Help() {
    // A default-constructed options object supplies the defaults shown, so the help follows the
    // struct when they change.
    const UnicodeDemoOptions defaults;
    return "usage: marblewick demo [--input FILE] [--output FILE] [--font-file FILE] [--face NAME]\n"
           "                       [--lzma] [--protect] [--password-file FILE]\n"
           "\n"
           "Reads a UTF-16 little-endian text file behind a byte-order mark and writes a\n"
           "compressed version-6 movie (500 x 250 pixels, 12 frames per second) that shows\n"
           "the text in a dynamic text field, with the glyphs of the face embedded as\n"
           "outlines. When the face is not installed, the installed face that covers the\n"
           "most of the text's characters stands in for it.\n"
           "\n"
           "  --input FILE      the text (default: " + defaults.InputPath + " in the current folder)\n"
           "  --output FILE     the movie (default: UnicodeDemo.swf beside the executable)\n"
           "  --font-file FILE  a font file made available while the demo runs, when it\n"
           "                    exists (default: " + defaults.FontFile + ")\n"
           "  --face NAME       the face of the glyphs (default: " + defaults.Face + ")\n" +
           kLzmaHelp + kProtectHelp + "  --help            show this help\n";
}

}  // namespace

int RunDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    UnicodeDemoOptions options;
    ProtectOptions protect;
    for (size_t i = 0; i < args.size(); ++i) {
        // Kept apart from args[i], because the Take functions may move i onto the option's value.
        const std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << Help();
            return 0;
        }
        // Evaluation stops at the first taker, so an argument is consumed once. The single = in
        // the last line is an assignment whose result, true, marks --lzma as taken. An option
        // lacking its value also ends up as unexpected.
        const bool ok = TakeDemoOption(args, i, options) || TakeProtectOption(args, i, protect) ||
                        (arg == "--output" && TakeValue(args, i, options.OutputPath)) ||
                        (arg == "--lzma" && (options.Lzma = true));
        if (!ok) {
            err << "marblewick demo: unexpected argument " << arg << "\n\n" << Help();
            return 1;
        }
    }
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal) {
        // The carriage return redraws one line in place, which suits only a terminal; the flush is
        // needed because no newline is sent.
        options.OnProgress = [&err](int percent) { err << "\rbuilding the movie: " << percent << "%" << std::flush; };
    }
    try {
        options.Protect = protect.Protect;
        // Read inside the try, so that a password file that fails to open ends in the error line
        // below.
        options.Password = ProtectPassword(protect);
        const UnicodeDemoResult result = BuildUnicodeDemo(options);
        // Moves off the progress line, which ends without a newline; the catch does the same.
        if (terminal) err << "\n";
        if (result.InputTooShort) err << "marblewick demo: " << options.InputPath << " is shorter than two bytes: the text is empty\n";
        out << "wrote " << result.OutputPath << ": version " << int(result.Version) << ", " << result.TextUnits
            << " UTF-16 code units, " << result.Glyphs << " glyphs from \"" << result.FaceUsed << "\"\n";
        return 0;
    } catch (const Error& error) {
        if (terminal) err << "\n";
        err << ErrorLine("demo", options.InputPath, error);
    }
    return 1;
}

}  // namespace marblewick
