// `marblewick demo`: the Unicode text demo from the command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace marblewick {

int RunDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
