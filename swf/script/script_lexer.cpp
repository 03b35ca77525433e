/*
 * Splits source text into tokens in one pass from front to back. Run skips space and comments,
 * notes the place of the next token and picks a reader by its first byte; the readers move the
 * shared position at_, and NewLine keeps the line count in step with it. Mistakes go to the
 * caller's problem list and scanning goes on, so the result ends with a token of kind End whatever
 * the source holds, which the parser counts on.
 */
#include "swf/script/script_lexer.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace marblewick::script {
namespace {

// Words with a meaning in some places, such as get, set and static, are not listed; they reach the
// parser as names and stay usable as variables.
constexpr std::array<std::string_view, 33> kKeywords = {
    "break",  "case",    "catch",      "class",     "continue", "default",  "delete", "do",
    "else",   "extends", "false",      "finally",   "for",      "function", "if",     "implements",
    "import", "in",      "instanceof", "interface", "new",      "null",     "return", "switch",
    "this",   "throw",   "true",       "try",       "typeof",   "var",      "void",   "while",
    "with"};

// Longest first, so that the lexer takes the longest punctuator.
constexpr std::array<std::string_view, 48> kPunctuators = {
    ">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=", "*=",
    "/=",   "%=",  "&=",  "|=",  "^=",  "<<",  ">>", "{",  "}",  "(",  ")",  "[",  "]",  ";",  ",",  "<",
    ">",    "+",   "-",   "*",   "/",   "%",   "&",  "|",  "^",  "!",  "~",  "?",  ":",  "=",  "."};

// Bytes from 0x80 up count as letters, so a UTF-8 name passes through whole without being decoded.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == '$' || c >= 0x80; }
bool IsNamePart(unsigned char c) { return IsNameStart(c) || std::isdigit(c); }

// The shift binds tighter than the '|': 0xE9 gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

class Lexer {
public:
    Lexer(std::string_view source, std::vector<CompileProblem>& problems) : src_(source), problems_(problems) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        bool newline = false;
        while (true) {
            // Has to come before the name test, as a byte order mark starts with 0xEF, which
            // IsNameStart accepts.
            newline = SkipSpace() || newline;
            Token token;
            token.Line = line_;
            token.Column = Column();
            token.NewlineBefore = newline;
            newline = false;
            // Reached for an empty source too, so the token list is not empty and the parser can
            // index its last entry.
            if (at_ >= src_.size()) {
                tokens.push_back(token);
                return tokens;
            }
            const unsigned char c = static_cast<unsigned char>(src_[at_]);
            if (IsNameStart(c)) {
                const size_t start = at_;
                while (at_ < src_.size() && IsNamePart(static_cast<unsigned char>(src_[at_]))) ++at_;
                token.Text = std::string(src_.substr(start, at_ - start));
                token.Kind = IsKeyword(token.Text) ? TokenKind::Keyword : TokenKind::Name;
            } else if (std::isdigit(c) || (c == '.' && at_ + 1 < src_.size() && std::isdigit(static_cast<unsigned char>(src_[at_ + 1])))) {
                // A '.' starts a number if a digit follows: ".5" is one token, while the '.' of
                // "a.b" is a punctuator.
                token.Kind = TokenKind::Number;
                token.Number = ReadNumber(token);
            } else if (c == '"' || c == '\'') {
                token.Kind = TokenKind::Text;
                token.Text = ReadText(token);
            } else {
                token.Kind = TokenKind::Punctuator;
                // The first match wins, which is why the table's order matters: with ">" ahead of
                // it, ">>=" would not be found.
                for (const std::string_view p : kPunctuators) {
                    if (src_.substr(at_, p.size()) == p) {
                        token.Text = std::string(p);
                        break;
                    }
                }
                // The character is dropped without a token, so the parser does not report it a
                // second time.
                if (token.Text.empty()) {
                    problems_.push_back({token.Line, token.Column, std::string("unexpected character '") + src_[at_] + "'"});
                    ++at_;
                    continue;
                }
                at_ += token.Text.size();
            }
            tokens.push_back(std::move(token));
        }
    }

private:
    // Counts bytes from 1: a tab adds one, a letter of two UTF-8 bytes adds two.
    int Column() const { return static_cast<int>(at_ - lineStart_) + 1; }

    // To be called once at_ is past the line break, since the new line starts at at_.
    void NewLine() {
        ++line_;
        lineStart_ = at_;
    }

    // Skips white space and comments; true when a line ended among them.
    bool SkipSpace() {
        bool newline = false;
        while (at_ < src_.size()) {
            const char c = src_[at_];
            if (c == '\n') {
                ++at_;
                NewLine();
                newline = true;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++at_;
            } else if (src_.substr(at_, 3) == "\xEF\xBB\xBF") {
                at_ += 3;  // a byte order mark
            } else if (src_.substr(at_, 2) == "//") {
                while (at_ < src_.size() && src_[at_] != '\n') ++at_;
            } else if (src_.substr(at_, 2) == "/*") {
                // Kept from the opening, because the loop below moves line_ on.
                const int line = line_, column = Column();
                at_ += 2;
                while (at_ < src_.size() && src_.substr(at_, 2) != "*/") {
                    if (src_[at_] == '\n') {
                        ++at_;
                        NewLine();
                        newline = true;
                    } else {
                        ++at_;
                    }
                }
                if (at_ >= src_.size()) {
                    problems_.push_back({line, column, "a comment opened with '/*' is never closed"});
                } else {
                    at_ += 2;
                }
            } else {
                break;
            }
        }
        return newline;
    }

    double ReadNumber(const Token& token) {
        const size_t start = at_;
        if (src_[at_] == '0' && at_ + 1 < src_.size() && (src_[at_ + 1] == 'x' || src_[at_ + 1] == 'X')) {
            at_ += 2;
            double value = 0;
            const size_t digits = at_;
            while (at_ < src_.size() && std::isxdigit(static_cast<unsigned char>(src_[at_]))) {
                const char d = src_[at_++];
                // Setting bit 0x20 makes a letter lower case: "0x1F" gives 1, then 1 * 16 + 15 =
                // 31. As value is a double, a long run of digits loses precision rather than
                // wrapping around.
                value = value * 16 + (std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : (d | 0x20) - 'a' + 10);
            }
            if (at_ == digits) problems_.push_back({token.Line, token.Column, "a hexadecimal number needs digits after '0x'"});
            CheckNumberEnd(token);
            return value;
        }
        while (at_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[at_]))) ++at_;
        // Digits are optional after the point: "5." reads as 5.
        if (at_ < src_.size() && src_[at_] == '.') {
            ++at_;
            while (at_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[at_]))) ++at_;
        }
        if (at_ < src_.size() && (src_[at_] == 'e' || src_[at_] == 'E')) {
            // Looks ahead with e, so that at_ stays on the 'e' when no digit follows;
            // CheckNumberEnd then skips it as a name.
            size_t e = at_ + 1;
            if (e < src_.size() && (src_[e] == '+' || src_[e] == '-')) ++e;
            if (e < src_.size() && std::isdigit(static_cast<unsigned char>(src_[e]))) {
                at_ = e;
                while (at_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[at_]))) ++at_;
            } else {
                problems_.push_back({token.Line, token.Column, "a number's exponent needs digits"});
            }
        }
        // strtod needs a terminating zero, which a view into the source does not give.
        const std::string text(src_.substr(start, at_ - start));
        CheckNumberEnd(token);
        return std::strtod(text.c_str(), nullptr);
    }

    void CheckNumberEnd(const Token& token) {
        if (at_ < src_.size() && IsNameStart(static_cast<unsigned char>(src_[at_]))) {
            // "3px" gives one problem; the rest of the name is skipped so that it does not become
            // a token of its own.
            problems_.push_back({token.Line, token.Column, "a name cannot start right after a number"});
            while (at_ < src_.size() && IsNamePart(static_cast<unsigned char>(src_[at_]))) ++at_;
        }
    }

    std::string ReadText(const Token& token) {
        const char quote = src_[at_++];
        std::string value;
        while (true) {
            // The line break is left unread, so that SkipSpace counts it. What was read so far
            // still becomes the text.
            if (at_ >= src_.size() || src_[at_] == '\n') {
                problems_.push_back({token.Line, token.Column, "a text opened with " + std::string(1, quote) +
                                                                   " is not closed on its line"});
                return value;
            }
            const char c = src_[at_++];
            if (c == quote) return value;
            if (c != '\\') {
                value += c;
                continue;
            }
            // Goes back to the check at the top, which reports the text as not closed.
            if (at_ >= src_.size()) continue;
            const char e = src_[at_++];
            switch (e) {
                case 'n': value += '\n'; break;
                case 'r': value += '\r'; break;
                case 't': value += '\t'; break;
                case 'b': value += '\b'; break;
                case 'f': value += '\f'; break;
                case 'v': value += '\v'; break;
                case '0': value += '\0'; break;
                case 'x':
                case 'u': {
                    const size_t digits = e == 'x' ? 2 : 4;
                    uint32_t code = 0;
                    size_t n = 0;
                    for (; n < digits && at_ < src_.size() && std::isxdigit(static_cast<unsigned char>(src_[at_])); ++n) {
                        const char d = src_[at_++];
                        code = code * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : (d | 0x20) - 'a' + 10);
                    }
                    if (n != digits) {
                        problems_.push_back({line_, Column(), std::string("'\\") + e + "' needs " + std::to_string(digits) +
                                                                  " hexadecimal digits"});
                    }
                    // The code is a character, not a byte: "\xE9" adds the two bytes 0xC3 0xA9.
                    // After too few digits the value read so far is added all the same.
                    AppendUtf8(value, code);
                    break;
                }
                // A '\' at the end of a line joins the next one to the text, and neither character
                // goes into the value.
                case '\n':
                    NewLine();
                    break;
                // Covers the backslash and both quotes: the character stands for itself.
                default:
                    value += e;
            }
        }
    }

    std::string_view src_;
    std::vector<CompileProblem>& problems_;
    size_t at_ = 0;
    // Offset of the current line's first byte; Column subtracts it from at_.
    size_t lineStart_ = 0;
    int line_ = 1;
};

}  // namespace

bool IsKeyword(std::string_view text) {
    for (const std::string_view k : kKeywords) {
        if (k == text) return true;
    }
    return false;
}

std::vector<Token> Tokenize(std::string_view source, std::vector<CompileProblem>& problems) {
    return Lexer(source, problems).Run();
}

}  // namespace marblewick::script
