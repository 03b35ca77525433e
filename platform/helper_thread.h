// A thread that works beside its caller, started on another processor.
//
// A new thread usually starts on the processor of the thread that made it,
// and when that one stays busy (as a caller splitting work with its helper
// does) the new thread may wait for the scheduler's next balancing pass,
// a few milliseconds on a quiet machine, before it runs at all: longer than
// the helper's whole share of a small job. HelperThread asks for one of the
// other processors this process may use from the start, then lets the
// scheduler move it as it likes.
#pragma once

#include <functional>
#include <memory>

namespace marblewick {

class HelperThread {
public:
    // Starts work on a new thread. work must not throw (catch inside it, as
    // with std::thread). Throws std::system_error when no thread can be had.
    explicit HelperThread(std::function<void()> work);
    // Waits for the work to end.
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Waits for the work to end; once only, and then the destructor does not.
    void Join();

private:
    unsigned long handle_ = 0;  // pthread_t
    bool joined_ = false;
};

}  // namespace marblewick
