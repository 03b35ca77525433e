/*
 * Turns JSON text into a value in one forward pass, or gives nothing as soon as it meets a form it
 * does not take. One pointer moves through the text: each reader starts on the first character of
 * its part and, on success, leaves the pointer just past it. Value picks the reader by that first
 * character, and Object and List call back into Value for what they hold. A false goes straight up
 * through the calls without rewinding, and the half-built value is dropped at the top.
 */
#include "app/json_quick_parse.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace marblewick {
namespace {

// Holds pointers into the text, not a copy, so the text must outlive the parser. Nothing moves at_
// back to the start, so one parser serves one call of Document.
class QuickParser {
public:
    QuickParser(std::string_view text, int maxDepth) : at_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    // The whole text as one value and nothing after it but space.
    bool Document(Json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        // Anything left over fails the whole text: "1 2" reads 1, skips the space and stops before
        // the 2.
        return at_ == end_;
    }

private:
    void SkipSpace() {
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    bool Literal(const char* word, size_t size) {
        // The length is compared first, so that memcmp never reads past the end of the text. What
        // follows the word is left to the caller: in "truex" the x fails as neither a comma, a
        // bracket nor the end.
        if (static_cast<size_t>(end_ - at_) < size || std::memcmp(at_, word, size) != 0) return false;
        at_ += size;
        return true;
    }

    bool Value(Json& out, int depth) {
        if (at_ == end_) return false;
        switch (*at_) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return List(out, depth + 1);
            case '"': {
                std::string text;
                if (!String(text)) return false;
                out = std::move(text);
                return true;
            }
            case 't':
                out = true;
                return Literal("true", 4);
            case 'f':
                out = false;
                return Literal("false", 5);
            case 'n':
                out = nullptr;
                return Literal("null", 4);
            default:
                // Every other character lands here, stray brackets and letters too; Number refuses
                // them because it finds no digit.
                return Number(out);
        }
    }

    bool Object(Json& out, int depth) {
        // Checked before anything is read, which also bounds the recursion. The outermost bracket
        // has depth 1: with maxDepth 1, [] passes and [[]] does not.
        if (depth > maxDepth_) return false;
        ++at_;  // {
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        SkipSpace();
        if (at_ < end_ && *at_ == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            SkipSpace();
            std::string name;
            // A name must follow each comma, so {"a":1,} fails here on the closing brace; the
            // empty object has already returned above.
            if (at_ == end_ || *at_ != '"' || !String(name)) return false;
            SkipSpace();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            SkipSpace();
            Json value;
            if (!Value(value, depth)) return false;
            // The container keeps members in the order of the text, and emplace leaves an existing
            // name alone and reports false. Storing by index instead would let the later value
            // silently win.
            if (!members.emplace(std::move(name), std::move(value)).second) return false;  // a repeated name
            SkipSpace();
            if (at_ == end_) return false;
            const char next = *at_++;
            if (next == '}') return true;
            if (next != ',') return false;
        }
    }

    bool List(Json& out, int depth) {
        if (depth > maxDepth_) return false;
        ++at_;  // [
        out = Json::array();
        auto& entries = out.get_ref<Json::array_t&>();
        SkipSpace();
        if (at_ < end_ && *at_ == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            SkipSpace();
            // The entry is built in its place in the list, which saves a move. The reference stays
            // good during Value, as deeper calls add only to lists of their own.
            entries.emplace_back();
            if (!Value(entries.back(), depth)) return false;
            SkipSpace();
            if (at_ == end_) return false;
            const char next = *at_++;
            if (next == ']') return true;
            if (next != ',') return false;
        }
    }

    // A string of printable ASCII, runs without escapes taken whole.
    bool String(std::string& out) {
        ++at_;  // the opening quote
        // Most strings hold no escape: up to the next quote, checked all at
        // once (a loop the compiler can run on many bytes at a time).
        if (const auto* quote = static_cast<const char*>(std::memchr(at_, '"', static_cast<size_t>(end_ - at_)))) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(at_);
            const size_t size = static_cast<size_t>(quote - at_);
            unsigned other = 0;
            for (size_t i = 0; i < size; ++i) {
                const unsigned c = bytes[i];
                other |= static_cast<unsigned>(c < 0x20) | static_cast<unsigned>(c >= 0x80) | static_cast<unsigned>(c == '\\');
            }
            // The quote found may be an escaped one. In ab\"c" the first quote lies three bytes
            // on, but the backslash before it sets other, so the loop below reads the string again
            // from its start; at_ has not moved yet.
            if (other == 0) {
                out.assign(at_, size);
                at_ = quote + 1;
                return true;
            }
        }
        for (;;) {
            const char* run = at_;
            while (at_ < end_) {
                const auto c = static_cast<unsigned char>(*at_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++at_;
            }
            // Bytes up to the next special one are added in one go. The run may be empty, as
            // between two escapes in a row.
            out.append(run, static_cast<size_t>(at_ - run));
            if (at_ == end_) return false;
            const char c = *at_++;
            if (c == '"') return true;
            if (c != '\\' || at_ == end_) return false;  // a control character or other bytes
            switch (*at_++) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return false;  // \u, or no escape at all
            }
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? as the general parser
    // types it: a whole number without sign unsigned, with a sign signed,
    // any other a double; none that does not fit.
    bool Number(Json& out) {
        const char* start = at_;
        const bool negative = at_ < end_ && *at_ == '-';
        if (negative) ++at_;
        const char* digits = at_;
        while (at_ < end_ && *at_ >= '0' && *at_ <= '9') ++at_;
        // Refuses a number without digits, such as a lone minus, and one with a leading zero: 007
        // has three digits starting with 0, while 0 itself passes.
        if (at_ == digits || (*digits == '0' && at_ - digits > 1)) return false;
        bool whole = true;
        if (at_ < end_ && *at_ == '.') {
            whole = false;
            const char* fraction = ++at_;
            while (at_ < end_ && *at_ >= '0' && *at_ <= '9') ++at_;
            if (at_ == fraction) return false;
        }
        if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
            whole = false;
            ++at_;
            if (at_ < end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            const char* exponent = at_;
            while (at_ < end_ && *at_ >= '0' && *at_ <= '9') ++at_;
            if (at_ == exponent) return false;
        }
        // The sign alone decides the type here, so -5 is stored signed and 5 unsigned. The signed
        // conversion starts at the minus, which from_chars accepts.
        if (whole && negative) {
            int64_t value = 0;
            const auto [end, error] = std::from_chars(start, at_, value);
            if (error != std::errc() || end != at_) return false;
            out = value;
        } else if (whole) {
            uint64_t value = 0;
            const auto [end, error] = std::from_chars(start, at_, value);
            // A value out of range is an error, not a wrap: 18446744073709551615 is stored, one
            // more makes the whole parse give nothing. The check on end makes sure that every
            // character scanned was used.
            if (error != std::errc() || end != at_) return false;
            out = value;
        } else {
            double value = 0;
            const auto [end, error] = std::from_chars(start, at_, value);
            if (error != std::errc() || end != at_) return false;
            out = value;
        }
        return true;
    }

    const char* at_;
    const char* end_;
    int maxDepth_;
};

}  // namespace

std::optional<Json> QuickParseJson(std::string_view text, int maxDepth) {
    Json value;
    if (!QuickParser(text, maxDepth).Document(value)) return std::nullopt;
    return value;
}

}  // namespace marblewick
