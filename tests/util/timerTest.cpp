/*
 * Tests the stamp-counter timer by replacing its clock with functions that read global counters,
 * so calibration gives exact, repeatable rates without waiting. Calibration compares how far the
 * performance counter and the stamp counter move during a sleep, and the fake sleep is what moves
 * both. The fixture installs the fake clock before each of its tests and removes it afterwards.
 * The last test stands outside the fixture and uses the real clock.
 */
#include "util/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A clock whose counters move only when the calibration sleeps (or the test
// says so): 10 MHz performance counter, the time-stamp counter at
// gStampRate ticks per second.
std::atomic<int64_t> gCounter{1000};
std::atomic<uint64_t> gStamp{5000};
std::atomic<int64_t> gFrequency{10000000};
// This and the other shared values are atomic because one test calibrates on a second thread while
// the main thread reads.
std::atomic<uint64_t> gStampRate{3000000000};
std::atomic<bool> gFrozen{false};
std::atomic<int> gSleeps{0};
std::atomic<unsigned> gLastSleep{0};

int64_t FakeCounter()
{
    return gCounter.load();
}
int64_t FakeFrequency()
{
    return gFrequency.load();
}
uint64_t FakeStamp()
{
    return gStamp.load();
}
void FakeSleep(unsigned milliseconds)
{
    ++gSleeps;
    gLastSleep = milliseconds;
    // A frozen sleep moves neither counter, so the measurement has no elapsed time to divide by.
    if (gFrozen)
        return;
    // For 10 ms at 10 MHz this adds 100000 ticks, and the stamp gains 30000000 at 3 GHz. The ratio
    // of the two gives back gStampRate.
    gCounter += int64_t(milliseconds) * gFrequency.load() / 1000;
    gStamp += uint64_t(milliseconds) * gStampRate.load() / 1000;
}

const TimerClock kFakeClock = {FakeCounter, FakeFrequency, FakeStamp, FakeSleep};

class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two counters are not reset between tests, so the tests must work with differences
        // and not with absolute values.
        gFrequency = 10000000;
        gStampRate = 3000000000;
        gFrozen = false;
        gSleeps = 0;
        Timer::SetClockForTesting(&kFakeClock);
    }
    void TearDown() override { Timer::SetClockForTesting(nullptr); }
};
} // namespace

TEST_F(TimerTest, CalibrationMeasuresStampTicksPerPerformanceSecond)
{
    struct Case
    {
        int64_t frequency;
        uint64_t stampRate;
        unsigned milliseconds;
    };
    const Case cases[] = {{10000000, 3000000000, 10}, {1000000000, 2400000000, 1}, {3579000, 1000000000, 100}};
    for (const Case& c : cases)
    {
        gFrequency = c.frequency;
        gStampRate = c.stampRate;
        Timer::Calibrate(c.milliseconds);
        EXPECT_EQ(gLastSleep.load(), c.milliseconds);
        EXPECT_NEAR(Timer::GetRate(), double(c.stampRate), double(c.stampRate) * 1e-6);
    }
    EXPECT_TRUE(Timer::IsCalibrated());
    // The last row left a rate of 1e9, so 5e8 ticks are half a second.
    EXPECT_NEAR(Timer::TicksToSeconds(500000000), 0.5, 1e-6);
}

TEST_F(TimerTest, FirstUseCalibratesOnceOverTenMilliseconds)
{
    EXPECT_FALSE(Timer::IsCalibrated());
    Timer timer;
    timer.Start();
    EXPECT_EQ(gSleeps.load(), 1);
    EXPECT_EQ(gLastSleep.load(), 10u);
    EXPECT_TRUE(Timer::IsCalibrated());
    Timer::TicksToSeconds(1);
    Timer other;
    other.Start();
    EXPECT_EQ(gSleeps.load(), 1);

    // Installing a clock, even the same one, drops the calibration, so the next conversion sleeps
    // a second time.
    Timer::SetClockForTesting(&kFakeClock);
    EXPECT_NEAR(Timer::TicksToSeconds(3000000000), 1.0, 1e-6);
    EXPECT_EQ(gSleeps.load(), 2);
}

TEST_F(TimerTest, ElapsedCountsFromTheStartStamp)
{
    Timer timer;
    timer.Start();
    const uint64_t start = timer.mStartStamp;
    EXPECT_EQ(start, gStamp.load());

    gStamp += 1500000000;
    EXPECT_NEAR(timer.GetElapsed(), 0.5f, 1e-6f);
    EXPECT_EQ(timer.mLastElapsedTicks, 1500000000u);
    gStamp += 4500000000;
    // The total is 6e9 ticks since Start, which is 2 seconds. Reading the time does not restart
    // the timer.
    EXPECT_NEAR(timer.GetElapsed(), 2.0f, 1e-6f);
    EXPECT_EQ(timer.mStartStamp, start);

    timer.Start();
    EXPECT_EQ(timer.GetElapsed(), 0.0f);
}

TEST_F(TimerTest, AFailedMeasurementNeverLeavesAZeroRate)
{
    // The very first measurement fails: a usable rate is assumed.
    gFrozen = true;
    Timer::Calibrate(10);
    EXPECT_TRUE(Timer::IsCalibrated());
    EXPECT_GT(Timer::GetRate(), 0.0);
    const double assumed = Timer::GetRate();

    // A good measurement replaces it; a later failed one keeps the good rate.
    gFrozen = false;
    Timer::Calibrate(10);
    EXPECT_NEAR(Timer::GetRate(), 3e9, 1.0);
    EXPECT_NE(Timer::GetRate(), assumed);
    gFrozen = true;
    Timer::Calibrate(1);
    EXPECT_NEAR(Timer::GetRate(), 3e9, 1.0);
    gFrozen = false;
    // With a frequency of 0 the stamp still moves but the seconds cannot be worked out, so the
    // earlier rate must stand.
    gFrequency = 0;
    Timer::Calibrate(1);
    EXPECT_NEAR(Timer::GetRate(), 3e9, 1.0);
}

TEST_F(TimerTest, ReadersSeeAWholeRateWhileAnotherThreadRecalibrates)
{
    Timer::Calibrate(10);
    std::atomic<bool> stop{false};
    std::thread calibrator(
        [&]
        {
            for (int i = 0; !stop && i < 20000; ++i)
            {
                gStampRate = (i % 2) ? 2000000000 : 3000000000;
                Timer::Calibrate(1);
            }
        });
    int bad = 0;
    for (int i = 0; i < 20000; ++i)
    {
        // 6e9 ticks are 2 seconds at 3 GHz and 3 seconds at 2 GHz. Any other result means the
        // reader saw a rate that was half written or in the middle of a calibration.
        const double seconds = Timer::TicksToSeconds(6000000000);
        if (!(std::abs(seconds - 2.0) < 1e-6 || std::abs(seconds - 3.0) < 1e-6))
            ++bad;
    }
    stop = true;
    calibrator.join();
    EXPECT_EQ(bad, 0);
}

TEST(TimerSystemClock, MeasuresForwardTime)
{
    Timer::SetClockForTesting(nullptr);
    Timer::Calibrate(1);
    EXPECT_TRUE(Timer::IsCalibrated());
    EXPECT_GT(Timer::GetRate(), 0.0);
    Timer timer;
    timer.Start();
    const uint64_t before = Timer::ReadCounter();
    // Waiting for the counter to move ensures that the elapsed time cannot be zero.
    while (Timer::ReadCounter() == before)
    {
    }
    EXPECT_GT(timer.GetElapsed(), 0.0f);
}
