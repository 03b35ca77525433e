/*
 * Calls getrandom until count bytes have arrived, since one call may deliver fewer.
 */
#include "platform/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <marblewick/platform/errors.h>

namespace marblewick {

void RandomBytes(uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::getrandom(buffer + done, count - done, 0);
        if (got < 0) {
            // A signal interrupted the call before it delivered anything, so the same request is
            // repeated.
            if (errno == EINTR) continue;
            throw StreamError(std::string("cannot read the random source: ") + std::strerror(errno));
        }
        done += static_cast<size_t>(got);
    }
}

}  // namespace marblewick
