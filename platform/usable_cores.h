// How many processors this process may run on: the processors of its
// affinity mask (what taskset or a container leaves it), at least one.
#pragma once

#include <cstddef>

namespace marblewick {

size_t UsableCores();

}  // namespace marblewick
