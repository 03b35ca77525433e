// Helpers of the fuzz targets: inputs as files, and the failure of a check
// that goes beyond "no crash".
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace marblewick::fuzz {

// A check that must hold for every input: abort (the fuzzer keeps the input).
inline void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// Two descriptions that must be equal; both are printed when they are not.
template <typename Json>
void RequireSame(const Json& first, const Json& second, const char* what) {
    // Compared as text: a NaN read twice is the same NaN.
    if (first.dump() != second.dump()) {
        std::fprintf(stderr, "first:  %s\nsecond: %s\n", first.dump().c_str(), second.dump().c_str());
        Require(false, what);
    }
}

// The description without the body lengths of its actions: a WaitForFrame2
// read without its skip count is written with it, one byte longer.
template <typename Json>
Json WithoutBodyLengths(Json value) {
    if (value.is_object()) {
        if (value.contains("ActionCode")) value.erase("BodyLength");
        // The body size of a tag inside a sprite: bytes its reader left
        // unread are not written again.
        if (value.contains("TagName")) value.erase("BodySize");
        // The index widths of a shape's new styles follow from the styles
        // when written.
        if (value.contains("StateNewStyles")) value.erase("FillBits"), value.erase("LineBits");
        for (auto& [key, member] : value.items()) member = WithoutBodyLengths(member);
    } else if (value.is_array()) {
        for (auto& member : value) member = WithoutBodyLengths(member);
    }
    return value;
}

// The input as a file with the given extension, removed when done.
class InputFile {
public:
    InputFile(const uint8_t* data, size_t size, const std::string& extension) {
        char name[] = "/tmp/marblewick-fuzz-XXXXXX";
        const int fd = ::mkstemp(name);
        Require(fd >= 0, "a temporary file");
        for (size_t done = 0; done < size;) {
            const ssize_t n = ::write(fd, data + done, size - done);
            Require(n > 0, "writing the temporary file");
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        path_ = std::string(name) + extension;
        Require(std::rename(name, path_.c_str()) == 0, "naming the temporary file");
    }
    ~InputFile() { std::remove(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace marblewick::fuzz
