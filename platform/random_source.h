// The system's cryptographic random source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marblewick {

// Fills buffer with count bytes from the kernel's cryptographic random
// source. Throws StreamError when it cannot.
void RandomBytes(uint8_t* buffer, size_t count);

}  // namespace marblewick
