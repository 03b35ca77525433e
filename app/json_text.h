// Output helpers of the program: JSON documents and their plain-text form.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace marblewick {

using Json = nlohmann::ordered_json;

// An indented "key: value" rendering of a JSON document for people.
void WriteJsonAsText(std::ostream& out, const Json& value);
// One member of such a rendering, at an indent.
void WriteJsonMemberAsText(std::ostream& out, const std::string& key, const Json& value, int indent);

// A JSON string from Windows-1252 bytes.
std::string AnsiForJson(const std::string& text);

}  // namespace marblewick
