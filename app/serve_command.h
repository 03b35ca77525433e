// `marblewick serve`: the demo's window as a web page on 127.0.0.1, with a
// "Load Unicode" button and the Ruffle player.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace marblewick {

int RunServe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace marblewick
