// `marblewick image`: a one-frame movie that shows a PNG or JPEG picture.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace marblewick {

int RunImage(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
