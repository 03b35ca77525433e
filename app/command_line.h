// Small helpers for the commands' argument lists.
#pragma once

#include <string>
#include <vector>

namespace marblewick {

// The value after the option at args[i], moving i onto it; false when no
// value follows.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& target);

struct UnicodeDemoOptions;

// Takes --input, --font-file or --face with its value into options; false for
// any other argument.
bool TakeDemoOption(const std::vector<std::string>& args, size_t& i, UnicodeDemoOptions& options);

}  // namespace marblewick
