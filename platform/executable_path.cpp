/*
 * Finds the running program's folder through the Linux /proc link and replaces the process with
 * another program.
 */
#include "platform/executable_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace marblewick {

std::string ExecutableDirectory() {
    std::vector<char> buffer(4096);
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return "./";
    const std::string path(buffer.data(), static_cast<size_t>(length));
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// argv points into path and args without copying, and execv needs the closing null. Because execv
// returns only on failure, errno can be read without testing a result.
std::string ReplaceProcess(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    return std::strerror(errno);
}

}  // namespace marblewick
