// Small helpers for the commands' argument lists.
#pragma once

#include <string>

#include <marblewick/swf/core/swf_stream.h>
#include <vector>

#include <marblewick/platform/errors.h>

namespace marblewick {

// The value after the option at args[i], moving i onto it; false when no
// value follows.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& target);

struct UnicodeDemoOptions;

// The value of --frame-rate at args[i] (moving i onto it) into rate: a
// number above 0 and below 256 that the header's 8.8 fixed point can hold.
// Returns an error message, or an empty string.
std::string TakeFrameRate(const std::vector<std::string>& args, size_t& i, float& rate);

// --protect and --password-file, shared by the commands that write movies.
struct ProtectOptions {
    bool Protect = false;
    std::string PasswordFile;
};

// Takes --protect, or --password-file with its value (which implies
// --protect), into options; false for any other argument.
bool TakeProtectOption(const std::vector<std::string>& args, size_t& i, ProtectOptions& options);

// The password of a protected movie: the first line of the password file
// when one is given, else the environment variable MARBLEWICK_PASSWORD, else
// none. Throws StreamError when the file cannot be read; the message never
// holds the password.
std::string ProtectPassword(const ProtectOptions& options);

// What the commands that turn one input into a movie share: the input,
// --output, --plain, --frame-rate and the protection options.
struct MovieCommandOptions {
    std::string Input;
    std::string Output;
    bool Plain = false;
    bool Lzma = false;    // --lzma: an LZMA-compressed ("ZWS") movie, version 13 or later
    float FrameRate = 0;  // 0: not given
    ProtectOptions Protection;
};

// Takes the argument at args[i] (and its value) into options when it is one
// of those; sets error for a bad one. False for an argument it does not know.
bool TakeMovieOption(const std::vector<std::string>& args, size_t& i, MovieCommandOptions& options,
                     std::string& error);
// The error for a missing input or output, or --plain with --lzma; else an
// empty string.
std::string CheckMovieOptions(const MovieCommandOptions& options);
// The compression the options ask for: zlib unless --plain or --lzma.
SwfCompression ChosenCompression(const MovieCommandOptions& options);
// Reserves room in the movie's body for a movie made from the file at
// input: its size, and a sixteenth more for the tags around its data.
void ReserveBodyFor(TBasedSWFStream& movie, const std::string& input);
// The help line of --lzma.
extern const char* const kLzmaHelp;

// The line a command prints for a library error: "marblewick COMMAND: ",
// then the input's name unless the error is of input/output (whose message
// names its file), then the message.
std::string ErrorLine(const std::string& command, const std::string& input, const Error& error);

// The lines of --help that explain protection.
extern const char* const kProtectHelp;

// Takes --input, --font-file or --face with its value into options; false for
// any other argument.
bool TakeDemoOption(const std::vector<std::string>& args, size_t& i, UnicodeDemoOptions& options);

}  // namespace marblewick
