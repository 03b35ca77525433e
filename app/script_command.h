// `marblewick script`: a one-frame movie whose frame script is compiled from
// an ActionScript source.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace marblewick {

int RunScript(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
