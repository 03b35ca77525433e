// marblewick-serve: `marblewick serve`, which starts it in its place.
#include <iostream>
#include <string>
#include <vector>

#include "app/serve_command.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return marblewick::RunServe(args, std::cout, std::cerr);
}
