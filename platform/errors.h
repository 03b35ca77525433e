// Exception types of the library.
//
// StreamError: an input/output failure of the platform layer (a file that
// cannot be opened, created, written or renamed).
// ArithmeticError: a value derived from input data that cannot be computed.
// FormatError: malformed input met by a reader: data that ends early, a
// length past the end of its container, a value outside what the format
// allows. It names what was wrong and, where known, the tag code and the
// byte offset of the record it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace marblewick {

class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A computation that the data makes impossible, such as a division by a
// count of zero read from a file.
class ArithmeticError : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& what);
    FormatError(const std::string& what, std::optional<uint16_t> tagCode,
                std::optional<uint64_t> offset);

    // What was wrong, without the tag and offset decoration.
    const std::string& Reason() const noexcept { return reason_; }
    std::optional<uint16_t> TagCode() const noexcept { return tagCode_; }
    std::optional<uint64_t> Offset() const noexcept { return offset_; }

    // The same error with the tag code and offset of the record it came from.
    FormatError WithContext(uint16_t tagCode, uint64_t offset) const;

private:
    std::string reason_;
    std::optional<uint16_t> tagCode_;
    std::optional<uint64_t> offset_;
};

}  // namespace marblewick
