/*
 * Implements two visitors over the same named fields: JsonDescriber writes a record's fields into
 * JSON, and JsonBuilder reads them back with checks. The builder makes a child for each nested
 * object or list entry, and each child knows its path so that an error can name the exact field.
 * Names asked for are remembered, and once an object is walked any other key is refused, apart
 * from a few that are tolerated. Checks on values known only after writing are queued, passed up
 * from child to parent, and run by CheckWritten. The base64 and real number helpers give bytes and
 * non-finite numbers a form that JSON can hold.
 */
#include "app/field_visitor.h"

#include <marblewick/platform/errors.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <limits>
#include <cmath>
#include <iterator>

namespace marblewick {
namespace {

// The position of a character is its six-bit value. The decoding table below is built from this
// string, so the two cannot drift apart.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string TypeName(const Json& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return "a boolean";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "text";
    if (value.is_array()) return "a list";
    return "an object";
}

// Why a value is not a whole number, in the document's own terms.
std::string NotWhole(const Json& value) {
    // A float is refused even when its value is whole, as with 3.0, so the message shows the
    // number and says how to write it.
    if (value.is_number_float()) return "a whole number expected, not " + value.dump() + " (write it without a point or exponent)";
    return "a whole number expected, not " + TypeName(value);
}

}  // namespace

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
    // Four characters for every three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8. Filling with
    // '=' first means the padding need not be written later. No bytes give an empty text.
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    char* out = text.data();
    const uint8_t* in = bytes.data();
    const size_t whole = bytes.size() / 3 * 3;
    for (size_t i = 0; i < whole; i += 3, out += 4) {
        // Packs three bytes into 24 bits and takes them out six at a time: the bytes of "Man" make
        // 0x4D616E, which gives "TWFu".
        const uint32_t n = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
        out[0] = kBase64[n >> 18 & 63], out[1] = kBase64[n >> 12 & 63];
        out[2] = kBase64[n >> 6 & 63], out[3] = kBase64[n & 63];
    }
    // The last one or two bytes, padded with '='.
    if (const size_t rest = bytes.size() - whole; rest > 0) {
        // Missing bytes count as zero bits. The single byte "M" makes 0x4D0000 and so "TQ==", its
        // last two characters being the '=' already there.
        const uint32_t n = uint32_t{in[whole]} << 16 | (rest == 2 ? uint32_t{in[whole + 1]} << 8 : 0);
        out[0] = kBase64[n >> 18 & 63], out[1] = kBase64[n >> 12 & 63];
        if (rest == 2) out[2] = kBase64[n >> 6 & 63];
    }
    return text;
}

namespace {

// Bytes outside the alphabet, '=' among them, map to -1, which the decoder uses as its error mark.
constexpr std::array<int8_t, 256> kBase64Value = [] {
    std::array<int8_t, 256> value{};
    value.fill(-1);
    for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kBase64[i])] = static_cast<int8_t>(i);
    return value;
}();

}  // namespace

std::vector<uint8_t> Base64Decode(const std::string& text) {
    if (text.size() % 4 != 0) throw ValueError("base64 text comes in groups of four characters");
    // Room for three bytes a group, which is too much when the text is padded; the resize at the
    // end cuts it to what was written.
    std::vector<uint8_t> bytes(text.size() / 4 * 3);
    uint8_t* out = bytes.data();
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    // The groups before the last, which hold no padding, four characters at
    // a time; then the last, and any group that fails, one character at a
    // time, which names what is wrong.
    size_t i = 0;
    for (; i + 4 < text.size(); i += 4, out += 3) {
        const int a = kBase64Value[in[i]], b = kBase64Value[in[i + 1]], c = kBase64Value[in[i + 2]],
                  d = kBase64Value[in[i + 3]];
        // A -1 has its sign bit set, and so has any OR with it, so one test covers all four
        // characters. Breaking off leaves i at the bad group for the slower loop to report.
        if ((a | b | c | d) < 0) break;
        const auto n = static_cast<uint32_t>(a << 18 | b << 12 | c << 6 | d);
        out[0] = static_cast<uint8_t>(n >> 16), out[1] = static_cast<uint8_t>(n >> 8), out[2] = static_cast<uint8_t>(n);
    }
    for (; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding is recognised only in the last group; an '=' in an earlier one fails as a
        // character outside the alphabet.
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        uint32_t n = 0;
        for (int k = 0; k < 4; ++k) {
            // Padded places count as zero: "TQ==" has pad 2, makes 0x4D0000 again and puts out
            // only its first byte, "M".
            const int v = k >= 4 - pad ? 0 : kBase64Value[in[i + k]];
            if (v < 0) throw ValueError("'" + std::string(1, text[i + k]) + "' is not a base64 character");
            n = n << 6 | static_cast<uint32_t>(v);
        }
        *out++ = static_cast<uint8_t>(n >> 16);
        if (pad < 2) *out++ = static_cast<uint8_t>(n >> 8);
        if (pad < 1) *out++ = static_cast<uint8_t>(n);
    }
    bytes.resize(static_cast<size_t>(out - bytes.data()));
    return bytes;
}

// --- dump ------------------------------------------------------------------------

void JsonDescriber::Bytes(const char* name, std::vector<uint8_t>& value) {
    // The size is given even when the bytes are left out. JsonBuilder::Bytes compares it with the
    // decoded length when a document is read back.
    out_[std::string(name) + "Size"] = value.size();
    if (detailed_) out_[name] = Base64Encode(value);
}

void JsonDescriber::Object(const char* name, const Fields& fields) {
    Json inner = Json::object();
    JsonDescriber describer(inner, lists_, Version(), detailed_);
    fields(describer);
    out_[name] = inner;
}

void JsonDescriber::List(const char* name, size_t count, const std::function<void(size_t)>&, const Entry& entry) {
    LazyLists* lists = lists_;
    const bool full = detailed_;
    const uint8_t version = Version();
    // The lambda takes its values by copy because long lists may be described after this call has
    // returned, when this describer may be gone. What entry itself refers to has to last until
    // then.
    out_[name] = DescribeList(lists_, count, [entry, lists, full, version](size_t i) {
        Json item = Json::object();
        JsonDescriber describer(item, lists, version, full);
        entry(describer, i);
        return item;
    });
}

// --- build -----------------------------------------------------------------------

void JsonBuilder::Within(const std::string& path, const std::function<void()>& walk) {
    // Puts the record's path in front of an error that names only a field: "Bits" raised within
    // "Tags[3]" becomes "Tags[3].Bits". A path that already starts with this one is passed on as
    // it is.
    try {
        walk();
    } catch (const FieldError& error) {
        // Errors raised by a describer name the field only.
        if (error.Path.rfind(path, 0) == 0) throw;
        throw FieldError(path + "." + error.Path, error.Reason);
    }
}

void JsonBuilder::RefuseUnknown() {
    if (!doc_.is_object()) return;
    // Keys accepted without having been asked for; their values are not looked at here.
    static const std::set<std::string> shownOnly = {"File",  "Notes",       "Errors", "Error",     "UnreadBytes",
                                                    "Width", "ImageFormat", "Height", "Components"};
    for (const auto& [key, value] : doc_.items()) {
        if (asked_->count(key) || shownOnly.count(key)) continue;
        // A key such as "ActionsError" is accepted when "Actions" was asked for. The length test
        // keeps a bare "Error" from being cut down to an empty name.
        if (key.size() > 5 && key.ends_with("Error") && asked_->count(key.substr(0, key.size() - 5))) continue;
        throw FieldError(PathOf(key.c_str()), "no such field here (misspelt, or a field of another record?)");
    }
    // Asked once the object is walked: a long list of records keeps none.
    asked_->clear();
}

const Json& JsonBuilder::Required(const char* name) const {
    // Noted before the lookup, so RefuseUnknown accepts the key whatever comes of reading it. The
    // reference returned points into doc_ and is good only as long as the document is.
    asked_->insert(name);
    const auto found = doc_.find(name);
    if (found == doc_.end()) throw FieldError(PathOf(name), "missing");
    return *found;
}

void JsonBuilder::Bool(const char* name, bool& value) {
    const Json& v = Required(name);
    if (!v.is_boolean()) throw FieldError(PathOf(name), "true or false expected, not " + TypeName(v));
    value = v.get<bool>();
}

void JsonBuilder::Integer(const char* name, int64_t& value, int64_t min, int64_t max) {
    const Json& v = Required(name);
    if (!v.is_number_integer()) throw FieldError(PathOf(name), NotWhole(v));
    // Has to come before the signed read: 18446744073709551615 would turn into -1 there and could
    // pass a range that allows -1.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        throw FieldError(PathOf(name), "out of range " + std::to_string(min) + " to " + std::to_string(max));
    }
    const int64_t n = v.get<int64_t>();
    if (n < min || n > max) {
        throw FieldError(PathOf(name), std::to_string(n) + " is out of range " + std::to_string(min) + " to " +
                                           std::to_string(max));
    }
    value = n;
}

namespace {
constexpr uint64_t kQuietNaN = 0x7FF8000000000000;
}

// JSON has no notation for infinities or NaN, so they become texts that RealFromJson turns back. A
// NaN with other bits than the usual ones is written with all 16 hex digits, so that its exact
// pattern survives.
Json RealAsJson(double value) {
    if (std::isfinite(value)) return value;
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Compared as bits, because a NaN is not equal to anything, itself included.
    const auto bits = std::bit_cast<uint64_t>(value);
    if (bits == kQuietNaN) return "NaN";
    char text[24];
    std::snprintf(text, sizeof text, "NaN:%016llX", static_cast<unsigned long long>(bits));
    return text;
}

std::optional<double> RealFromJson(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    if (text == "NaN") return std::bit_cast<double>(kQuietNaN);
    // Four characters of prefix and 16 digits make 20. Checking the digits first keeps stoull from
    // throwing or accepting a sign.
    if (text.size() == 20 && text.starts_with("NaN:") &&
        text.find_first_not_of("0123456789ABCDEFabcdef", 4) == std::string::npos) {
        const double nan = std::bit_cast<double>(std::stoull(text.substr(4), nullptr, 16));
        // The digits must really spell a NaN: "NaN:3FF0000000000000" is the number 1.0, and is
        // refused.
        if (std::isnan(nan)) return nan;
    }
    return std::nullopt;
}

void JsonBuilder::Real(const char* name, double& value) {
    const Json& v = Required(name);
    const auto real = RealFromJson(v);
    if (!real) {
        throw FieldError(PathOf(name), "a number (or \"NaN\", \"Infinity\", \"-Infinity\") expected, not " +
                                           TypeName(v));
    }
    value = *real;
}

void JsonBuilder::Text(const char* name, std::string& value) {
    const Json& v = Required(name);
    if (!v.is_string()) throw FieldError(PathOf(name), "text expected, not " + TypeName(v));
    value = v.get<std::string>();
}

void JsonBuilder::Bytes(const char* name, std::vector<uint8_t>& value) {
    const Json& v = Required(name);
    if (!v.is_string()) throw FieldError(PathOf(name), "base64 text expected, not " + TypeName(v));
    try {
        value = Base64Decode(v.get<std::string>());
    } catch (const ValueError& error) {
        throw FieldError(PathOf(name), error.what());
    }
    const std::string size = std::string(name) + "Size";
    asked_->insert(size);
    // The size may be left out, but one that is given must match, which catches bytes edited
    // without their size.
    if (doc_.contains(size) && doc_[size] != value.size()) {
        throw FieldError(PathOf(size.c_str()), "the bytes given are " + std::to_string(value.size()));
    }
}

void JsonBuilder::Integers(const char* name, std::vector<int64_t>& values, int64_t min, int64_t max) {
    const Json& v = Required(name);
    if (!v.is_array()) throw FieldError(PathOf(name), "a list of whole numbers expected, not " + TypeName(v));
    values.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string path = PathOf(name) + "[" + std::to_string(i) + "]";
        if (!v[i].is_number_integer()) throw FieldError(path, NotWhole(v[i]));
        const int64_t n = v[i].is_number_unsigned() && v[i].get<uint64_t>() > uint64_t{INT64_MAX} ? max + 1 : v[i].get<int64_t>();
        if (n < min || n > max) {
            throw FieldError(path, "out of range " + std::to_string(min) + " to " + std::to_string(max));
        }
        values.push_back(n);
    }
}

void JsonBuilder::Texts(const char* name, std::vector<std::string>& values) {
    const Json& v = Required(name);
    if (!v.is_array()) throw FieldError(PathOf(name), "a list of texts expected, not " + TypeName(v));
    values.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string()) {
            throw FieldError(PathOf(name) + "[" + std::to_string(i) + "]", "text expected, not " + TypeName(v[i]));
        }
        values.push_back(v[i].get<std::string>());
    }
}

// The document decides, so the value passed in is ignored. The name is noted even when absent, as
// asking is what makes it a known field.
bool JsonBuilder::Present(const char* name, bool) {
    asked_->insert(name);
    return doc_.contains(name);
}

void JsonBuilder::Object(const char* name, const Fields& fields) {
    const Json& v = Required(name);
    if (!v.is_object()) throw FieldError(PathOf(name), "an object expected, not " + TypeName(v));
    JsonBuilder inner(v, PathOf(name), Version());
    Within(inner.path_, [&] {
        fields(inner);
        // Comes after fields has run, since only then are all the names this object may have
        // known.
        inner.RefuseUnknown();
    });
    // The child ends with this call, so its checks move to the parent. Each keeps its own full
    // path, so it can still name its field.
    std::move(inner.checks_.begin(), inner.checks_.end(), std::back_inserter(checks_));
}

void JsonBuilder::List(const char* name, size_t, const std::function<void(size_t)>& resize, const Entry& entry) {
    const Json& v = Required(name);
    if (!v.is_array()) throw FieldError(PathOf(name), "a list expected, not " + TypeName(v));
    // The target gets its full length first, so that entry can fill element i in place.
    resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) ListEntry(name, v[i], i, entry);
}

// Confirms that the field is a list and marks it as known, without walking its elements.
void JsonBuilder::ListApart(const char* name) {
    const Json& v = Required(name);
    if (!v.is_array()) throw FieldError(PathOf(name), "a list expected, not " + TypeName(v));
}

// The element comes as an argument and is not looked up in doc_, so List and other callers can
// hand in one at a time.
void JsonBuilder::ListEntry(const char* name, const Json& value, size_t index, const Entry& entry) {
    const std::string path = PathOf(name) + "[" + std::to_string(index) + "]";
    if (!value.is_object()) throw FieldError(path, "an object expected, not " + TypeName(value));
    JsonBuilder inner(value, path, Version());
    Within(path, [&] {
        entry(inner, index);
        inner.RefuseUnknown();
    });
    std::move(inner.checks_.begin(), inner.checks_.end(), std::back_inserter(checks_));
}

void JsonBuilder::Derived(const char* name, const std::function<int64_t()>& computed) {
    asked_->insert(name);
    const auto found = doc_.find(name);
    if (found == doc_.end()) return;
    if (!found->is_number_integer()) throw FieldError(PathOf(name), NotWhole(*found));
    // A number too large for int64_t is capped, so that it does not wrap to a negative one.
    const int64_t given = found->is_number_unsigned() && found->get<uint64_t>() > uint64_t{INT64_MAX}
                              ? INT64_MAX
                              : found->get<int64_t>();
    const std::string field = name;
    // The comparison waits because computed can answer only once the movie is written; whatever it
    // refers to must last until CheckWritten. The error names just the field, and Within adds the
    // path stored beside the check.
    checks_.emplace_back(path_, [given, computed, field] {
        const int64_t value = computed();
        if (value != given) {
            throw FieldError(field, "given as " + std::to_string(given) + ", but the movie written has " +
                                        std::to_string(value) + " (leave it out to have it computed)");
        }
    });
}

void JsonBuilder::AfterWriting(const std::function<void()>& check) { checks_.emplace_back(path_, check); }

void JsonBuilder::CheckWritten() const {
    std::vector<FieldError> failed;
    RunChecks(failed);
    ThrowDeepest(failed);
}

void JsonBuilder::RunChecks(std::vector<FieldError>& failed) const {
    // One failed check does not stop the others, since ThrowDeepest needs the whole set to choose
    // from.
    for (const auto& [path, check] : checks_) {
        try {
            if (path.empty()) {
                check();
            } else {
                Within(path, check);
            }
        } catch (const FieldError& error) {
            failed.push_back(error);
        }
    }
}

void JsonBuilder::ThrowDeepest(const std::vector<FieldError>& failed) {
    // An edit shows in every value computed around it (a length, then the
    // lengths that hold it, then the file's): the deepest is reported, as
    // the nearest to the cause.
    if (failed.empty()) return;
    // Depth is the number of dots and opening brackets: "Tags[3].Length" counts 2 and "FileLength"
    // 0, so the first is the one reported. Among equals the earliest check wins.
    const auto depth = [](const FieldError& error) {
        return std::count(error.Path.begin(), error.Path.end(), '.') + std::count(error.Path.begin(), error.Path.end(), '[');
    };
    const FieldError& deepest = *std::max_element(failed.begin(), failed.end(), [&](const FieldError& a, const FieldError& b) {
        return depth(a) < depth(b);
    });
    // A single failure is thrown unchanged; with three, the deepest is thrown with "and 2 more"
    // added to its reason.
    if (failed.size() == 1) throw deepest;
    throw FieldError(deepest.Path, deepest.Reason + "; and " + std::to_string(failed.size() - 1) +
                                       " more values given differ from those written");
}

}  // namespace marblewick
