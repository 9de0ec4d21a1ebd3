#include <gtest/gtest.h>

#include <atomic>

#include "platform/system/time.h"
#include "util/thread.h"

TEST(Thread, RoutinePollsTheFlagUntilStopped)
{
    int owner = 5;
    std::atomic<int> loops{0};
    std::atomic<void*> seenOwner{nullptr};
    Thread thread(&owner);
    ASSERT_TRUE(thread.Start(
        [&](ThreadControl* control)
        {
            seenOwner = control->mOwner;
            while (control->IsRunning())
            {
                ++loops;
                SleepMs(1);
            }
            return 7u;
        }));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_NE(thread.GetId(), 0u);
    // A record runs one thread at a time.
    EXPECT_FALSE(thread.Start([](ThreadControl*) { return 0u; }));
    while (loops.load() < 3)
    {
        SleepMs(1);
    }
    thread.Stop();
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_TRUE(thread.HasFinished());
    EXPECT_EQ(thread.GetResult(), 7u);
    EXPECT_EQ(seenOwner.load(), &owner);

    // The record can be started again once stopped.
    ASSERT_TRUE(thread.Start([](ThreadControl* control) { return control->IsRunning() ? 1u : 2u; }));
    thread.Stop();
    EXPECT_TRUE(thread.HasFinished());
}

TEST(Thread, DestructorClearsTheFlagAndJoins)
{
    std::atomic<bool> ended{false};
    {
        Thread thread;
        thread.Start(
            [&](ThreadControl* control)
            {
                while (control->IsRunning())
                {
                    SleepMs(1);
                }
                ended = true;
                return 0u;
            });
    }
    EXPECT_TRUE(ended.load());

    Thread never;
    never.Stop(); // stopping a record that never ran is harmless
    EXPECT_FALSE(never.IsStarted());
}

namespace
{
// What the hooks saw, per thread: the start hook marks the thread it ran on,
// the routine checks the mark, the end hook counts.
thread_local bool tStarted = false;
std::atomic<int> gEnds{0};
void MarkStart()
{
    tStarted = true;
}
void CountEnd()
{
    ++gEnds;
}
} // namespace

TEST(Thread, HooksRunOnTheThreadAroundTheRoutineAndStayWithIt)
{
    gEnds = 0;
    SetThreadHooks(&MarkStart, &CountEnd);
    std::atomic<bool> startedFirst{false};
    Thread thread;
    ASSERT_TRUE(thread.Start(
        [&](ThreadControl* control)
        {
            startedFirst = tStarted;
            while (control->IsRunning())
                SleepMs(1);
            return 0u;
        }));
    // Taking the hooks away while the thread runs leaves it its end hook.
    SetThreadHooks(nullptr, nullptr);
    thread.Stop();
    EXPECT_TRUE(startedFirst.load());
    EXPECT_FALSE(tStarted); // not on the calling thread
    EXPECT_EQ(gEnds.load(), 1);

    // Without hooks nothing runs.
    ASSERT_TRUE(thread.Start([](ThreadControl*) { return tStarted ? 1u : 0u; }));
    thread.Stop();
    EXPECT_EQ(thread.GetResult(), 0u);
    EXPECT_EQ(gEnds.load(), 1);
}
