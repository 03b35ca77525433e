#include "app/command_line.h"

#include "app/unicode_demo.h"

namespace marblewick {

bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& target) {
    if (i + 1 >= args.size()) return false;
    target = args[++i];
    return true;
}

bool TakeDemoOption(const std::vector<std::string>& args, size_t& i, UnicodeDemoOptions& options) {
    const std::string& arg = args[i];
    if (arg == "--input") return TakeValue(args, i, options.InputPath);
    if (arg == "--font-file") return TakeValue(args, i, options.FontFile);
    if (arg == "--face") return TakeValue(args, i, options.Face);
    return false;
}

}  // namespace marblewick
