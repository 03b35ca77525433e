// Where the running program lives.
#pragma once

#include <string>

namespace marblewick {

// The folder of the running executable, ending in a path separator.
std::string ExecutableDirectory();

}  // namespace marblewick
