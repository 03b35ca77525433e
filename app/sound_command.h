// `marblewick sound`: a movie that plays an MP3 or WAVE file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace marblewick {

int RunSound(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
