/*
 * Converts text between Windows-1252, UTF-16 and UTF-8, with UTF-16 units as the meeting point of
 * the other two. The one table kHighControls serves both directions: indexed by byte going to
 * UTF-16, searched by value coming back. Utf16ToUtf8 and Utf8ToUtf16 replace what is malformed
 * with U+FFFD and go on, and Utf16ToAnsi puts '?' for what has no byte. The strict functions,
 * IsUtf8 and Utf8ToAnsiExact, are built on these lenient ones by converting there and back and
 * comparing.
 */
#include "platform/code_page.h"

#include <array>
#include <cstdint>

namespace marblewick {
namespace {

// Bytes 0x80..0x9F of Windows-1252; every other byte has the code point of
// its own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes one to four bytes by the size of the code: 0x20AC takes the three-byte branch and gives
// E2 82 AC. It does not look for surrogates or codes above 0x10FFFF; callers must sort those out
// first.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

char16_t AnsiCharToUtf16(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
    return byte;
}

// Needed beside Utf16CharToAnsi because a '?' from there may be a real question mark or a failed
// conversion.
bool HasAnsiChar(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return true;
    for (char16_t mapped : kHighControls) {
        if (mapped == unit) return true;
    }
    return false;
}

char Utf16CharToAnsi(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        // The index is the byte's distance from 0x80, so 0x20AC at index 0 gives 0x80 and 0x0178
        // at index 31 gives 0x9F.
        if (kHighControls[i] == unit) return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::u16string AnsiToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out += AnsiCharToUtf16(static_cast<unsigned char>(c));
    return out;
}

std::string AnsiToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, AnsiCharToUtf16(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text) out += Utf16CharToAnsi(unit);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The length is tested before the next unit is read, so a high surrogate at the very end
        // falls to the branch for lone ones.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            const char32_t code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(out, code);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
        // ASCII.
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        // The smallest code that needs this sequence length. It catches overlong forms: C0 80
        // decodes to 0, below 0x80, and is refused.
        char32_t minimum = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, minimum = 0x10000;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= text.size()) {
                ok = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            else code = (code << 6) | (next & 0x3F);
        }
        // After a refusal only the lead byte is skipped, so a valid character right behind it is
        // still found. C0 80 therefore gives two U+FFFD, one for each byte.
        if (!ok || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += extra + 1;
    }
    return out;
}

// Utf16ToUtf8 writes only well-formed UTF-8, so the result can equal the text only if the text was
// well-formed. A stray byte comes back as the three bytes of U+FFFD and differs; a genuine U+FFFD
// survives.
bool IsUtf8(std::string_view text) { return Utf16ToUtf8(Utf8ToUtf16(text)) == text; }

std::optional<std::string> Utf8ToAnsiExact(std::string_view text, size_t* badAt) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // One character at a time, so the offset of a refused one is known.
        const auto lead = static_cast<unsigned char>(text[i]);
        // A stray continuation byte also gets 4 here, and substr shortens a sequence cut off by
        // the end; the round trip below refuses both.
        const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
        const std::string_view one = text.substr(i, length);
        const std::u16string units = Utf8ToUtf16(one);
        // The round trip refuses malformed bytes, and the size test refuses characters that need a
        // surrogate pair. E2 82 AC passes as the single unit 0x20AC and becomes the byte 0x80.
        const bool ok = Utf16ToUtf8(units) == one && units.size() == 1 && units[0] != u'\uFFFD' &&
                        HasAnsiChar(units[0]);
        if (!ok) {
            if (badAt) *badAt = i;
            return std::nullopt;
        }
        out += Utf16CharToAnsi(units[0]);
        i += one.size();
    }
    return out;
}

}  // namespace marblewick
