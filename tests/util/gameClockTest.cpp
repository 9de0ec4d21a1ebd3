#include "util/gameClock.h"

#include "platform/system/time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// A ticker thread as the server thread is one: it joins before it starts,
// runs each granted tick (recording the game time it saw and how many
// steps the owner had taken), and leaves when asked to stop.
struct TickerThread
{
    explicit TickerThread(const GameClock& clock) : mClock(clock), mTicker(GameClock::AddTicker())
    {
        mThread = std::thread(
            [this]
            {
                while (GameClock::AwaitTick(mTicker, [this] { return !mStop.load(); }))
                {
                    mSeen.push_back({GameClock::Now(), mClock.GetSteps()});
                    GameClock::TickDone(mTicker);
                }
                GameClock::RemoveTicker(mTicker);
            });
    }
    ~TickerThread() { Join(); }
    void Join()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }

    struct Seen
    {
        double mTime;
        uint64_t mSteps;
    };
    const GameClock& mClock;
    int mTicker;
    std::atomic<bool> mStop{false};
    // Written by the ticker inside its ticks only, read by the test between
    // steps: a step returns after the tick, so the two never overlap.
    std::vector<Seen> mSeen;
    std::thread mThread;
};
} // namespace

TEST(GameClock, WithoutAnOwnerItIsRealTimeAndNothingTicksOnIt)
{
    ASSERT_EQ(GameClock::GetOwner(), nullptr);
    const double before = MonotonicSeconds();
    const double now = GameClock::Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, MonotonicSeconds());
    EXPECT_EQ(GameClock::AddTicker(), 0) << "a ticker paces itself while time is real";
    EXPECT_FALSE(GameClock::AwaitTick(0, [] { return true; }));
}

// Game time stands still between steps however long the machine takes, and
// each step moves it by the frame step; given back, the clock is real again.
TEST(GameClock, AnOwnedClockMovesOnlyByItsSteps)
{
    double start = 0.0;
    {
        GameClock clock(0.25);
        EXPECT_EQ(GameClock::GetOwner(), &clock);
        start = GameClock::Now();
        SleepMs(20);
        EXPECT_EQ(GameClock::Now(), start);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(clock.Step());
        EXPECT_DOUBLE_EQ(GameClock::Now() - start, 1.0);
        EXPECT_EQ(clock.GetSteps(), 4u);
    }
    EXPECT_EQ(GameClock::GetOwner(), nullptr);
    const double real = MonotonicSeconds();
    EXPECT_NEAR(GameClock::Now(), real, 1.0);
}

// Every step runs exactly one tick of each ticker before it returns, at the
// step's time; between steps no tick runs. A ticker that leaves is no longer
// waited for.
TEST(GameClock, EachStepRunsOneTickOfEveryTickerBeforeItReturns)
{
    GameClock clock;
    const double start = GameClock::Now();
    TickerThread first(clock);
    TickerThread second(clock);
    for (uint64_t step = 1; step <= 30; ++step)
    {
        ASSERT_TRUE(clock.Step());
        for (TickerThread* ticker : {&first, &second})
        {
            ASSERT_EQ(ticker->mSeen.size(), step);
            EXPECT_EQ(ticker->mSeen.back().mSteps, step);
            EXPECT_DOUBLE_EQ(ticker->mSeen.back().mTime, start + double(step) * GameClock::kDefaultFrameStep);
        }
    }
    SleepMs(20);
    EXPECT_EQ(first.mSeen.size(), 30u) << "a tick ran between steps";

    first.Join();
    ASSERT_TRUE(clock.Step());
    EXPECT_EQ(first.mSeen.size(), 30u);
    EXPECT_EQ(second.mSeen.size(), 31u);
}

// A ticker that joined while ticks were granted owes none of them, and one
// waiting when the clock is given back is let go.
TEST(GameClock, ALateTickerOwesNoEarlierStepAndAWaitingOneIsLetGo)
{
    std::atomic<bool> released{false};
    std::thread waiting;
    {
        GameClock clock;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(clock.Step());
        TickerThread late(clock);
        ASSERT_TRUE(clock.Step());
        EXPECT_EQ(late.mSeen.size(), 1u);
        late.Join();

        const int ticker = GameClock::AddTicker();
        ASSERT_NE(ticker, 0);
        // Granted nothing yet: it waits until the clock goes.
        waiting = std::thread(
            [ticker, &released]
            {
                EXPECT_FALSE(GameClock::AwaitTick(ticker, [] { return true; }));
                released = true;
            });
        SleepMs(20);
        EXPECT_FALSE(released.load());
    }
    waiting.join();
    EXPECT_TRUE(released.load());
}
