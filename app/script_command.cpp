/*
 * Compiles an ActionScript source into a one-frame SWF movie and writes it to disk. The arguments
 * are checked one by one and then together before the source is read, so a bad command line
 * touches no file. The movie is then built in a fixed sequence: version, script, frame,
 * compression, body, save. Compile problems are printed with the source line they point at, other
 * library errors as a single line, and both end in exit code 1.
 */
#include "app/script_command.h"

#include <sstream>

#include "app/command_line.h"
#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/script/script_compiler.h>

namespace marblewick {
namespace {

constexpr const char* kScriptHelp =
    "usage: marblewick script INPUT.as --output OUT.swf [--swf-version N]\n"
    "                         [--frame-rate N] [--plain|--lzma]\n"
    "\n"
    "Compiles an ActionScript source (UTF-8) into the frame script of a one-frame\n"
    "movie of 550 x 400 pixels at 12 frames per second, compressed unless --plain.\n"
    "\n"
    "  --swf-version N   the movie's version, 5 to 10 (default 8): functions are\n"
    "                    DefineFunction2 with locals in registers from 7 on; try,\n"
    "                    throw and strict equality need 7 and 6; below 7 names\n"
    "                    are matched without regard to case, as players do\n"
    "  --frame-rate N    frames per second (default 12)\n"
    "  --plain           write the movie uncompressed\n"
    "  --lzma            compress with LZMA (\"ZWS\"): the file's version becomes 13,\n"
    "                    the script is compiled for --swf-version\n"
    "\n"
    "The language: the statements and operators of ActionScript 1 and 2 (var with\n"
    "type annotations, if, while, do, for, for ... in, switch, break, continue,\n"
    "return, with, try, throw, functions and closures), and the Flash built-ins\n"
    "that have actions of their own (trace, gotoAndPlay, getURL, getTimer, ...),\n"
    "and AS2 classes and interfaces in the same source.\n"
    "\n"
    "Errors are printed as INPUT.as:LINE:COLUMN: error: MESSAGE, each with its\n"
    "source line and a caret under the column; several are reported together.\n"
    "\n"
    "Exit codes: 0 written; 1 nothing written (a compile error, an unreadable\n"
    "source, bad arguments).\n";

// The problem's source line with a caret under its column.
std::string Excerpt(const std::string& source, const CompileProblem& problem) {
    std::istringstream lines(source);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        if (n != problem.Line) continue;
        // A CRLF source leaves the carriage return on the line, and printing it would move the
        // cursor back to the start.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string caret;
        // Tabs are copied into the padding so that the caret lines up whatever the tab width. For
        // a tab followed by "x = y" and column 6, the padding is a tab and four spaces. A column
        // past the end puts the caret just behind the last byte.
        for (int i = 1; i < problem.Column && static_cast<size_t>(i - 1) < line.size(); ++i) {
            caret += line[static_cast<size_t>(i - 1)] == '\t' ? '\t' : ' ';
        }
        return line + "\n" + caret + "^\n";
    }
    return {};
}

}  // namespace

int RunScript(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string input, output;
    int version = 8;
    float rate = 12;
    bool plain = false, lzma = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kScriptHelp;
            return 0;
        }
        std::string value;
        if (a == "--output" && TakeValue(args, i, value)) {
            output = value;
        } else if (a == "--swf-version" && TakeValue(args, i, value)) {
            // The length, digit and empty tests come before stoi, so it gets one or two digits and
            // cannot throw. "07" passes as 7, while "11" and "8a" are refused.
            if (value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos || value.empty() ||
                std::stoi(value) < 5 || std::stoi(value) > 10) {
                err << "marblewick script: --swf-version takes 5 to 10, not '" << value << "'\n";
                return 1;
            }
            version = std::stoi(value);
        } else if (a == "--frame-rate" && TakeValue(args, i, value)) {
            char* end = nullptr;
            rate = std::strtof(value.c_str(), &end);
            // An empty value is tested apart, since strtof then leaves end on the terminator. The
            // range is a negated match so that "nan" fails too; "12fps" fails because end stops at
            // the f.
            if (value.empty() || *end != '\0' || !(rate > 0 && rate < 256)) {
                err << "marblewick script: --frame-rate takes a number above 0 and below 256, not '" << value << "'\n";
                return 1;
            }
        } else if (a == "--plain") {
            plain = true;
        } else if (a == "--lzma") {
            lzma = true;
        } else if (input.empty() && !a.empty() && a[0] != '-') {
            input = a;
        } else {
            err << "marblewick script: unknown argument " << a << "\n\n" << kScriptHelp;
            return 1;
        }
    }
    if (input.empty() || output.empty()) {
        err << kScriptHelp;
        return 1;
    }
    if (plain && lzma) {
        err << "marblewick script: --plain and --lzma ask for two forms of the file; give one\n";
        return 1;
    }
    // Declared outside the try block so that the CompileError handler can still quote it.
    std::string source;
    try {
        const std::vector<uint8_t> bytes = ReadWholeFile(input);
        source.assign(bytes.begin(), bytes.end());
        // Sizes are in twips, twenty to a pixel, so the stage is 11000 x 8000.
        TFlashMovie movie(0, 0, 550 * 20, 400 * 20, rate);
        movie.SetVersion(static_cast<uint8_t>(version));
        movie.AddActionScript(source, input);
        movie.ShowFrame();
        movie.SetCompression(plain ? SwfCompression::None : lzma ? SwfCompression::Lzma : SwfCompression::Zlib);
        movie.BuildBody();
        // The output path is first used here, after compiling and building have succeeded.
        movie.SaveToFile(output);
        // This is the movie's own version, which the help gives as 13 for --lzma whatever
        // --swf-version says.
        out << "wrote " << output << ": version " << int(movie.Version) << "\n";
        return 0;
    } catch (const CompileError& error) {
        for (const CompileProblem& problem : error.Problems()) {
            err << input << ":" << problem.Line << ":" << problem.Column << ": error: " << problem.Message << "\n"
                << Excerpt(source, problem);
        }
    } catch (const Error& error) {
        err << ErrorLine("script", input, error);
    } catch (const std::bad_alloc&) {
        err << "marblewick script: " << input << ": out of memory\n";
    }
    return 1;
}

}  // namespace marblewick
