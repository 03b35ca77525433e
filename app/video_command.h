// `marblewick video`: a movie that plays an FLV file's video and sound.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace marblewick {

int RunVideo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
