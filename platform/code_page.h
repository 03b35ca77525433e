// The system's 8-bit code page (Windows-1252) and its conversions to UTF-16
// and UTF-8. Every 8-bit text of the library goes through this one table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marblewick {

// The UTF-16 code unit of one Windows-1252 byte. The five bytes the code page
// leaves undefined (81, 8D, 8F, 90, 9D) map to the control characters of the
// same value, as the system conversion does.
char16_t AnsiCharToUtf16(unsigned char byte);

// The Windows-1252 byte of a UTF-16 code unit, or '?' when it has none.
char Utf16CharToAnsi(char16_t unit);
bool HasAnsiChar(char16_t unit);

std::u16string AnsiToUtf16(std::string_view text);
std::string AnsiToUtf8(std::string_view text);
std::string Utf16ToAnsi(std::u16string_view text);

// True when the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view text);

// Windows-1252 bytes of UTF-8 text, or nothing when the text is not UTF-8
// or holds a character the code page has no byte for; badAt then holds the
// byte offset of the first such character.
std::optional<std::string> Utf8ToAnsiExact(std::string_view text, size_t* badAt = nullptr);

// UTF-8 of UTF-16 text: a surrogate pair becomes its one four-byte sequence,
// a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16 for display and tests; malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace marblewick
