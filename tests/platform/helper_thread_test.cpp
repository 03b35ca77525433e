#include "platform/helper_thread.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <thread>

namespace marblewick {
namespace {

cpu_set_t MaskOfThisThread() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    EXPECT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    return mask;
}

// Restores the calling thread's processors when a test narrows them.
class KeepMask {
public:
    KeepMask() : saved_(MaskOfThisThread()) {}
    ~KeepMask() { sched_setaffinity(0, sizeof saved_, &saved_); }

private:
    cpu_set_t saved_;
};

TEST(HelperThread, RunsItsWorkBeforeJoinReturns) {
    std::atomic<int> done{0};
    HelperThread helper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        done = 1;
    });
    helper.Join();
    EXPECT_EQ(done, 1);
    helper.Join();  // a second join waits for nothing
}

TEST(HelperThread, DestructorWaitsForTheWork) {
    std::atomic<int> done{0};
    {
        HelperThread helper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            done = 1;
        });
    }
    EXPECT_EQ(done, 1);
}

// Started away from its caller, the helper then may run anywhere its caller
// may: it is not left pinned to the processor it started on.
TEST(HelperThread, RunsOnEveryProcessorTheCallerMay) {
    const cpu_set_t caller = MaskOfThisThread();
    cpu_set_t seen;
    CPU_ZERO(&seen);
    HelperThread helper([&] { sched_getaffinity(0, sizeof seen, &seen); });
    helper.Join();
    EXPECT_TRUE(CPU_EQUAL(&seen, &caller)) << CPU_COUNT(&seen) << " of " << CPU_COUNT(&caller) << " processors";
}

// With one processor there is no other to start on: the helper shares it.
TEST(HelperThread, StartsWhenTheCallerHasOneProcessor) {
    const KeepMask keep;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    cpu_set_t seen;
    CPU_ZERO(&seen);
    std::atomic<int> done{0};
    HelperThread helper([&] {
        sched_getaffinity(0, sizeof seen, &seen);
        done = 1;
    });
    helper.Join();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(CPU_EQUAL(&seen, &one));
}

}  // namespace
}  // namespace marblewick
