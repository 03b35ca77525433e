// The Unicode text demo: a UTF-16 text file becomes a compressed one-frame
// movie showing the text in a dynamic text field drawn with embedded glyph
// outlines. Used by `marblewick demo` and by the page of `marblewick serve`.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace marblewick {

struct UnicodeDemoOptions {
    std::string InputPath = "UnicodeInput.txt";
    std::string OutputPath;  // empty: UnicodeDemo.swf beside the executable
    std::string FontFile = "Arialuni.ttf";
    std::string Face = "Arial Unicode MS";
    std::function<void(int percent)> OnProgress;
    bool Lzma = false;  // LZMA ("ZWS", version 13) instead of zlib
    bool Protect = false;
    std::string Password;  // only its hash reaches the movie
};

struct UnicodeDemoResult {
    std::string OutputPath;
    size_t TextUnits = 0;    // UTF-16 code units of the text
    size_t Glyphs = 0;       // distinct characters embedded
    std::string FaceUsed;    // the installed face the glyphs came from
    bool FontRegistered = false;
    bool InputTooShort = false;  // under two bytes: an empty text
    uint8_t Version = 0;
};

// The text of the input bytes: the first two bytes (the byte-order mark) are
// skipped unchecked, then little-endian UTF-16 code units; an odd last byte
// is not part of the text.
std::u16string DecodeUnicodeInput(std::span<const uint8_t> bytes);

std::string DefaultDemoOutputPath();

// Builds and saves the movie. Throws StreamError when the input cannot be
// read or the output cannot be written (an existing output stays intact).
UnicodeDemoResult BuildUnicodeDemo(const UnicodeDemoOptions& options);

}  // namespace marblewick
