// `marblewick probe`: what the library sees in a sound file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/json_text.h"

namespace marblewick {

// The report of a sound file: its ID3 tags, the MPEG analysis and the WAVE
// reader's fields.
Json ProbeSound(const std::string& path);

int RunProbe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
