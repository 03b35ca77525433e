// `marblewick build`: a movie from the JSON document `marblewick dump --json`
// prints.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/json_text.h"

namespace marblewick {

// The movie's file bytes from a document; throws FieldError naming the path
// of the first value it cannot take.
std::vector<uint8_t> BuildSwf(const Json& document);

int RunBuild(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
