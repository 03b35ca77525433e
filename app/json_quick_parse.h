// A quick parse of the JSON a dump writes. The general parser reads text a
// character at a time; documents of movies are mostly long strings (data in
// base64), which this parser takes whole.
#pragma once

#include <optional>
#include <string_view>

#include "app/json_text.h"

namespace marblewick {

// The value Json::parse makes of text, for text of the usual forms: objects
// without repeated names, lists, strings of printable ASCII characters and
// the one-letter escapes, numbers, true, false and null, nested no deeper
// than maxDepth. Nothing for any other text (a \u escape, other bytes, a
// repeated name, anything that is not JSON): the general parser then says
// what it makes of it.
std::optional<Json> QuickParseJson(std::string_view text, int maxDepth = 512);

}  // namespace marblewick
