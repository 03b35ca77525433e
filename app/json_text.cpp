#include "app/json_text.h"

#include <algorithm>

#include "platform/code_page.h"

namespace marblewick {

Json LazyLists::Add(size_t count, Entry entry) {
    lists_.push_back(List{count, std::move(entry)});
    return Json::binary({}, lists_.size() - 1);
}

bool LazyLists::IsList(const Json& value) const {
    // The order matters: get_binary throws for a value that is not binary. A subtype beyond the
    // table belongs to no list here.
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() < lists_.size();
}

// Neither this nor Describe checks its argument, so ask IsList first.
size_t LazyLists::Count(const Json& list) const { return lists_[list.get_binary().subtype()].Count; }

Json LazyLists::Describe(const Json& list, size_t index) const {
    return lists_[list.get_binary().subtype()].Describe(index);
}

Json LazyLists::Expand(const Json& value) const {
    if (IsList(value)) {
        Json out = Json::array();
        for (size_t i = 0; i < Count(value); ++i) out.push_back(Expand(Describe(value, i)));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto& [key, member] : value.items()) out[key] = Expand(member);
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(Expand(item));
        return out;
    }
    return value;
}

Json DescribeList(LazyLists* lists, size_t count, LazyLists::Entry entry) {
    // The entry function is kept and called later, perhaps more than once, so what it refers to
    // must still exist then. Without lists it is called right here and is done with on return.
    if (lists) return lists->Add(count, std::move(entry));
    Json out = Json::array();
    for (size_t i = 0; i < count; ++i) out.push_back(entry(i));
    return out;
}

namespace {

// Stand-ins of lazy lists are lists, not scalars.
bool IsScalar(const Json& value) { return !value.is_object() && !value.is_array() && !value.is_binary(); }

std::string Scalar(const Json& value) {
    // Strings go out without quotes or escapes; dump would add both.
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

void Write(std::ostream& out, const Json& value, int indent, const LazyLists* lists);

void WriteMember(std::ostream& out, const std::string& key, const Json& value, int indent, const LazyLists* lists) {
    out << std::string(indent, ' ') << key << ":";
    if (lists && lists->IsList(value)) {
        // Lazy lists hold records: one member each.
        const size_t count = lists->Count(value);
        out << (count ? "\n" : " (none)\n");
        for (size_t i = 0; i < count; ++i) {
            WriteMember(out, "[" + std::to_string(i) + "]", lists->Describe(value, i), indent + 2, lists);
        }
        return;
    }
    const bool allScalar = std::all_of(value.begin(), value.end(), [](const Json& item) { return IsScalar(item); });
    if (IsScalar(value)) {
        out << " " << Scalar(value) << "\n";
    } else if (value.is_array() && allScalar && !value.empty()) {
        out << " [";
        for (size_t i = 0; i < value.size(); ++i) out << (i ? ", " : "") << Scalar(value[i]);
        out << "]\n";
    } else if (value.is_object() && allScalar && !value.empty() && value.size() <= 4) {
        // Small records (rectangles, colours) on one line.
        out << " {";
        // For example, key P at indent 2 with X 1 and Y 2 gives "  P: {X: 1, Y: 2}". A fifth
        // member, or one that is a list or record, puts each member on a line of its own.
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            out << (first ? "" : ", ") << key << ": " << Scalar(member);
            first = false;
        }
        out << "}\n";
    } else if (value.empty()) {
        // Null also counts as empty in this library, but it was written as a scalar above and does
        // not get here.
        out << (value.is_array() ? " (none)\n" : " {}\n");
    } else {
        out << "\n";
        Write(out, value, indent + 2, lists);
    }
}

void Write(std::ostream& out, const Json& value, int indent, const LazyLists* lists) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) WriteMember(out, key, member, indent, lists);
    } else if (value.is_array()) {
        size_t index = 0;
        for (const auto& item : value) WriteMember(out, "[" + std::to_string(index++) + "]", item, indent, lists);
    } else {
        out << std::string(indent, ' ') << Scalar(value) << "\n";
    }
}

}  // namespace

void WriteJsonAsText(std::ostream& out, const Json& value, const LazyLists* lists) { Write(out, value, 0, lists); }

void WriteJsonMemberAsText(std::ostream& out, const std::string& key, const Json& value, int indent,
                           const LazyLists* lists) {
    WriteMember(out, key, value, indent, lists);
}

namespace {

// A string of printable ASCII without quote or backslash (names, base64
// data) is its own JSON text inside quotes: written straight, as the
// serializer would write it, without its character-by-character escaping.
bool PlainJsonText(const std::string& text) {
    // No early exit: the loop vectorizes, and texts are mostly plain.
    bool escaped = false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Single bars, not double ones, keep the loop free of branches. Bytes from 0x7F up count
        // as not plain and are left to the serializer.
        escaped |= (u < 0x20) | (u > 0x7E) | (u == '"') | (u == '\\');
    }
    return !escaped;
}

}  // namespace

void WriteJsonIndented(std::ostream& out, const Json& value, int indent, const LazyLists* lists) {
    const std::string pad(static_cast<size_t>(indent) + 2, ' ');
    // With the replace handler, bytes that are not valid UTF-8 come out as the replacement
    // character; the default handler would throw in the middle of the output.
    const auto scalar = [](const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); };
    const auto text = [&out, &scalar](const std::string& s) {
        if (PlainJsonText(s)) {
            out << '"' << s << '"';
        } else {
            out << scalar(Json(s));
        }
    };
    // Entries stand at indent + 2, the closing bracket at indent. The opening bracket is not
    // padded, since it follows a key or the caller's own padding.
    const auto close = [&](char bracket) { out << "\n" << std::string(static_cast<size_t>(indent), ' ') << bracket; };
    if (lists && lists->IsList(value)) {
        const size_t count = lists->Count(value);
        if (count == 0) {
            out << "[]";
            return;
        }
        out << "[\n";
        for (size_t i = 0; i < count; ++i) {
            out << (i ? ",\n" : "") << pad;
            WriteJsonIndented(out, lists->Describe(value, i), indent + 2, lists);
        }
        close(']');
    } else if (value.is_object() && !value.empty()) {
        out << "{\n";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            out << (first ? "" : ",\n") << pad;
            text(key);
            out << ": ";
            WriteJsonIndented(out, member, indent + 2, lists);
            first = false;
        }
        close('}');
    } else if (value.is_array() && !value.empty()) {
        out << "[\n";
        for (size_t i = 0; i < value.size(); ++i) {
            out << (i ? ",\n" : "") << pad;
            WriteJsonIndented(out, value[i], indent + 2, lists);
        }
        close(']');
    } else if (value.is_string()) {
        text(value.get_ref<const std::string&>());
    } else {
        // Empty objects and lists come here too and are written as {} and [], on one line.
        out << scalar(value);
    }
}

std::string AnsiForJson(const std::string& text) { return AnsiToUtf8(text); }

}  // namespace marblewick
