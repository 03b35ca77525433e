/*
 * Turns the words after a command's name into option structs and gives the commands their shared
 * error line, help text and password lookup. The Take functions look at args[i] and step i onto a
 * value they consume, so the caller's loop only adds one per turn. A command that makes a movie
 * from an input feeds each argument to TakeMovieOption, then needs CheckMovieOptions to pass
 * before it relies on ChosenCompression.
 */
#include "app/command_line.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/unicode_demo.h"
#include <marblewick/platform/file_stream.h>

namespace marblewick {

std::string ErrorLine(const std::string& command, const std::string& input, const Error& error) {
    std::string line = "marblewick " + command + ": ";
    if (error.GetKind() != Error::Kind::InputOutput && !input.empty()) line += input + ": ";
    return line + error.what() + "\n";
}

// On failure neither i nor target changes. The next argument is taken whatever it looks like, a
// leading dash included.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& target) {
    if (i + 1 >= args.size()) return false;
    target = args[++i];
    return true;
}

std::string TakeFrameRate(const std::vector<std::string>& args, size_t& i, float& rate) {
    std::string value;
    if (!TakeValue(args, i, value)) return "--frame-rate needs a number";
    size_t used = 0;
    double number = 0;
    try {
        number = std::stod(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stod stops at the first character it cannot use, so "12x" leaves used at 2 against a size of
    // 3 and is refused. An empty value passes that comparison (0 equals 0) but fails on number <=
    // 0. The floor test refuses rates that 8.8 fixed point would turn into zero: 0.003 * 256 is
    // 0.768, which floors to 0.
    if (used != value.size() || !std::isfinite(number) || number <= 0 || number >= 256 ||
        std::floor(number * 256) < 1) {
        return "--frame-rate must be a number above 0 and below 256, not \"" + value + "\"";
    }
    rate = static_cast<float>(number);
    return {};
}

bool TakeMovieOption(const std::vector<std::string>& args, size_t& i, MovieCommandOptions& options,
                     std::string& error) {
    const std::string& arg = args[i];
    if (arg == "--output") {
        if (!TakeValue(args, i, options.Output)) error = "--output needs a file name";
    } else if (arg == "--frame-rate") {
        error = TakeFrameRate(args, i, options.FrameRate);
    } else if (arg == "--plain") {
        options.Plain = true;
    } else if (arg == "--lzma") {
        // The work is done in the condition, hence the empty branch. A --password-file without a
        // value gives false there and falls to the dash test below, so the caller sees an unknown
        // argument.
        options.Lzma = true;
    } else if (TakeProtectOption(args, i, options.Protection)) {
    } else if (!arg.empty() && arg[0] == '-') {
        return false;
    } else if (options.Input.empty()) {
        options.Input = arg;
    } else {
        error = "one input file at a time";
    }
    return true;
}

std::string CheckMovieOptions(const MovieCommandOptions& options) {
    if (options.Input.empty()) return "no input file given";
    if (options.Output.empty()) return "no output file given (--output OUT.swf)";
    if (options.Plain && options.Lzma) return "--plain and --lzma ask for two forms of the file; give one";
    return {};
}

// Plain wins if both flags are set; CheckMovieOptions refuses that pair beforehand.
SwfCompression ChosenCompression(const MovieCommandOptions& options) {
    return options.Plain ? SwfCompression::None : options.Lzma ? SwfCompression::Lzma : SwfCompression::Zlib;
}

void ReserveBodyFor(TBasedSWFStream& movie, const std::string& input) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(input, error);
    // The reservation is only a help, so an unreadable size or one above 4 GiB skips it without an
    // error. A 16 MiB input asks for 16 + 1 MiB + 64 KiB.
    if (error || size > (uintmax_t{1} << 32)) return;
    movie.Body.Reserve(size + size / 16 + 64 * 1024);
}

const char* const kLzmaHelp =
    "  --lzma            compress with LZMA (\"ZWS\"), smaller than zlib's \"CWS\";\n"
    "                    the movie becomes version 13, which Flash Player 11 and\n"
    "                    later and Ruffle play\n";

const char* const kProtectHelp =
    "  --protect         add a Protect tag: authoring tools refuse to import the\n"
    "                    movie; with a password they ask for it. The password is\n"
    "                    the first line of --password-file, else the environment\n"
    "                    variable MARBLEWICK_PASSWORD, else none; only its\n"
    "                    MD5-crypt hash is stored, and it is never shown\n"
    "  --password-file FILE\n"
    "                    the password's file (implies --protect)\n";

bool TakeProtectOption(const std::vector<std::string>& args, size_t& i, ProtectOptions& options) {
    if (args[i] == "--protect") {
        options.Protect = true;
        return true;
    }
    if (args[i] == "--password-file" && TakeValue(args, i, options.PasswordFile)) {
        options.Protect = true;
        return true;
    }
    return false;
}

std::string ProtectPassword(const ProtectOptions& options) {
    if (!options.Protect) return {};
    if (!options.PasswordFile.empty()) {
        const std::vector<uint8_t> bytes = ReadWholeFile(options.PasswordFile);
        std::string line(bytes.begin(), bytes.end());
        // Without a newline find gives npos and substr keeps the whole text. An empty first line
        // means an empty password; the environment is not consulted then.
        line = line.substr(0, line.find('\n'));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    const char* variable = std::getenv("MARBLEWICK_PASSWORD");
    // getenv gives null for an unset variable, which a std::string must not be built from.
    return variable ? variable : "";
}

bool TakeDemoOption(const std::vector<std::string>& args, size_t& i, UnicodeDemoOptions& options) {
    const std::string& arg = args[i];
    if (arg == "--input") return TakeValue(args, i, options.InputPath);
    if (arg == "--font-file") return TakeValue(args, i, options.FontFile);
    if (arg == "--face") return TakeValue(args, i, options.Face);
    return false;
}

}  // namespace marblewick
