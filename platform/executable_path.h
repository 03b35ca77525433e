// Where the running program lives.
#pragma once

#include <string>
#include <vector>

namespace marblewick {

// The folder of the running executable, ending in a path separator.
std::string ExecutableDirectory();

// Runs the program at path in place of this process, with args after its
// name. Returns only when it cannot be started, with the reason.
std::string ReplaceProcess(const std::string& path, const std::vector<std::string>& args);

}  // namespace marblewick
