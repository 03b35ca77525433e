// The library's one family of errors. Every failure the library reports is a
// marblewick::Error (a std::runtime_error), so one catch handles them all;
// its Kind says what sort of failure it is, and the classes below it say the
// same in the type system:
//
//   FormatError      malformed input met by a reader: data that ends early,
//                    a length past the end of its container, a value outside
//                    what the format allows. It names what was wrong and,
//                    where known, the tag code and the byte offset of the
//                    record it came from.
//   ArithmeticError  a value derived from input data that cannot be
//                    computed (a division by a count of zero read from a
//                    file); malformed input too.
//   StreamError      an input/output failure: a file that cannot be opened,
//                    created, written or renamed.
//   ValueError       a value given to a writer that the format cannot state
//                    (a field too wide, a string with a zero byte, a
//                    character no byte of the code page holds).
//   UsageError       the library used out of order (a marker placed twice, a
//                    movie saved before its body was built).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace marblewick {

class Error : public std::runtime_error {
public:
    enum class Kind {
        MalformedInput,  // FormatError, ArithmeticError
        InputOutput,     // StreamError
        Unstateable,     // ValueError
        Misuse,          // UsageError
    };

    Error(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind GetKind() const noexcept { return kind_; }

private:
    Kind kind_;
};

class StreamError : public Error {
public:
    explicit StreamError(const std::string& what) : Error(Kind::InputOutput, what) {}
};

// A computation that the data makes impossible, such as a division by a
// count of zero read from a file.
class ArithmeticError : public Error {
public:
    explicit ArithmeticError(const std::string& what) : Error(Kind::MalformedInput, what) {}
};

class ValueError : public Error {
public:
    explicit ValueError(const std::string& what) : Error(Kind::Unstateable, what) {}
};

class UsageError : public Error {
public:
    explicit UsageError(const std::string& what) : Error(Kind::Misuse, what) {}
};

class FormatError : public Error {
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

// Inside a catch block: throws the error being handled again, of the same
// class, with where in front of its message ("DefineShape3 (character 5):
// ..."), so that an error raised deep in a writer names the object, the
// record and the field it came from. A FormatError (which carries its own
// tag code and offset) and a StreamError (which names its file) pass as
// they are, as does anything that is not an Error.
[[noreturn]] void RethrowWithin(const std::string& where);

}  // namespace marblewick
