#include "platform/helper_thread.h"

#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <exception>
#include <system_error>
#include <type_traits>

namespace marblewick {

static_assert(std::is_same_v<pthread_t, unsigned long>, "pthread_t is held as an unsigned long");

namespace {

// What the new thread receives: its work, and the processors it may use
// once it runs.
struct Start {
    std::function<void()> Work;
    cpu_set_t Allowed;
    bool Pinned = false;
};

extern "C" void* RunHelper(void* argument) {
    const std::unique_ptr<Start> start(static_cast<Start*>(argument));
    if (start->Pinned) pthread_setaffinity_np(pthread_self(), sizeof start->Allowed, &start->Allowed);
    try {
        start->Work();
    } catch (...) {
        std::terminate();  // as std::thread does
    }
    return nullptr;
}

}  // namespace

HelperThread::HelperThread(std::function<void()> work) {
    auto start = std::make_unique<Start>();
    start->Work = std::move(work);
    CPU_ZERO(&start->Allowed);
    // The processors this process may use, but the caller's.
    cpu_set_t others;
    CPU_ZERO(&others);
    const int current = sched_getcpu();
    if (current >= 0 && sched_getaffinity(0, sizeof start->Allowed, &start->Allowed) == 0) {
        CPU_OR(&others, &others, &start->Allowed);
        if (current < CPU_SETSIZE) CPU_CLR(current, &others);
    }
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes); error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot start a thread");
    }
    start->Pinned =
        CPU_COUNT(&others) > 0 && pthread_attr_setaffinity_np(&attributes, sizeof others, &others) == 0;
    pthread_t thread{};
    int error = pthread_create(&thread, &attributes, RunHelper, start.get());
    if (error != 0 && start->Pinned) {
        // Should the processors not be granted, any will do.
        start->Pinned = false;
        pthread_attr_destroy(&attributes);
        pthread_attr_init(&attributes);
        error = pthread_create(&thread, &attributes, RunHelper, start.get());
    }
    pthread_attr_destroy(&attributes);
    if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start a thread");
    start.release();  // the thread owns it now
    handle_ = thread;
}

HelperThread::~HelperThread() {
    if (!joined_) pthread_join(handle_, nullptr);
}

void HelperThread::Join() {
    if (joined_) return;
    joined_ = true;
    pthread_join(handle_, nullptr);
}

}  // namespace marblewick
