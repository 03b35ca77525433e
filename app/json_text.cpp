#include "app/json_text.h"

#include <algorithm>

#include "platform/code_page.h"

namespace marblewick {
namespace {

bool IsScalar(const Json& value) { return !value.is_object() && !value.is_array(); }

std::string Scalar(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

void Write(std::ostream& out, const Json& value, int indent);

void WriteMember(std::ostream& out, const std::string& key, const Json& value, int indent) {
    out << std::string(indent, ' ') << key << ":";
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
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            out << (first ? "" : ", ") << key << ": " << Scalar(member);
            first = false;
        }
        out << "}\n";
    } else if (value.empty()) {
        out << (value.is_array() ? " (none)\n" : " {}\n");
    } else {
        out << "\n";
        Write(out, value, indent + 2);
    }
}

void Write(std::ostream& out, const Json& value, int indent) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) WriteMember(out, key, member, indent);
    } else if (value.is_array()) {
        size_t index = 0;
        for (const auto& item : value) WriteMember(out, "[" + std::to_string(index++) + "]", item, indent);
    } else {
        out << std::string(indent, ' ') << Scalar(value) << "\n";
    }
}

}  // namespace

void WriteJsonAsText(std::ostream& out, const Json& value) { Write(out, value, 0); }

void WriteJsonMemberAsText(std::ostream& out, const std::string& key, const Json& value, int indent) {
    WriteMember(out, key, value, indent);
}

std::string AnsiForJson(const std::string& text) { return AnsiToUtf8(text); }

}  // namespace marblewick
