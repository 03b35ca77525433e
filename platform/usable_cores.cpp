/*
 * Counts the processors in the affinity mask, falling back to the standard library's figure.
 */
#include "platform/usable_cores.h"

#include <sched.h>

#include <thread>

namespace marblewick {

size_t UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<size_t>(count);
    }
    const unsigned reported = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when it cannot tell.
    return reported > 0 ? reported : 1;
}

}  // namespace marblewick
