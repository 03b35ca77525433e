// `marblewick example`: a small movie with several frames, a label and a
// background colour, saved plain and compressed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace marblewick {

int RunExample(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
