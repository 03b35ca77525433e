#include "platform/executable_path.h"

#include <unistd.h>

#include <vector>

namespace marblewick {

std::string ExecutableDirectory() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return "./";
    const std::string path(buffer.data(), static_cast<size_t>(length));
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

}  // namespace marblewick
