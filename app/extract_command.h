// `marblewick extract`: the assets of a movie as files people can open, and
// a manifest of them.
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/json_text.h"

namespace marblewick {

// What an extraction wrote and what it could not read.
struct ExtractReport {
    Json Manifest;     // {"Assets": [...], "Failed": [...]}, as written to DIR/manifest.json
    size_t Written = 0;
    size_t Failed = 0;
};

// Extracts the assets of the kinds asked for (all when kinds is empty) from
// the movie at input into the folder dir, which must be empty or new.
// Throws StreamError for a folder that cannot be used, FormatError when the
// movie's header cannot be read.
ExtractReport ExtractMovie(const std::string& input, const std::string& dir, const std::set<std::string>& kinds);

int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
