#include "util/timer.h"

#include "platform/system/time.h"
#include "util/log.h"

#include <atomic>
#include <mutex>

namespace
{
const TimerClock kSystemClock = {QueryPerformanceCounterValue, QueryPerformanceFrequencyValue, ReadTimeStampCounter,
                                 SleepMs};

std::atomic<const TimerClock*> gClock{&kSystemClock};

// 0 until the first measurement is stored. Readers on any thread load it while
// the calibration thread replaces it, so it must be atomic.
std::atomic<double> gRate{0.0};

// Serialises the first calibration so that concurrent first users wait for one
// measurement instead of each sleeping through their own.
std::mutex gFirstCalibrationLock;

// Used only when the very first measurement failed (a clock that did not
// advance): nanosecond-like counters and today's processors are of this order,
// and a wrong rate is better than a division by zero everywhere.
constexpr double kFallbackRate = 1e9;

const TimerClock& Clock()
{
    return *gClock.load(std::memory_order_acquire);
}

double EnsureCalibrated()
{
    double rate = gRate.load(std::memory_order_acquire);
    if (rate > 0.0)
        return rate;
    std::lock_guard<std::mutex> guard(gFirstCalibrationLock);
    rate = gRate.load(std::memory_order_acquire);
    if (rate > 0.0)
        return rate;
    Timer::Calibrate(10);
    return gRate.load(std::memory_order_acquire);
}
} // namespace

void Timer::Calibrate(unsigned milliseconds)
{
    const TimerClock& clock = Clock();
    const int64_t frequency = clock.performanceFrequency();
    const int64_t counterBefore = clock.performanceCounter();
    const uint64_t stampBefore = clock.timeStampCounter();
    clock.sleep(milliseconds);
    const int64_t counterAfter = clock.performanceCounter();
    const uint64_t stampAfter = clock.timeStampCounter();

    if (frequency > 0 && counterAfter > counterBefore && stampAfter > stampBefore)
    {
        const double seconds = double(counterAfter - counterBefore) / double(frequency);
        gRate.store(double(stampAfter - stampBefore) / seconds, std::memory_order_release);
        return;
    }
    if (gRate.load(std::memory_order_acquire) > 0.0)
        return;
    LogWarning("Timer: the time-stamp counter could not be calibrated, assuming %.0f ticks per second", kFallbackRate);
    gRate.store(kFallbackRate, std::memory_order_release);
}

bool Timer::IsCalibrated()
{
    return gRate.load(std::memory_order_acquire) > 0.0;
}

double Timer::GetRate()
{
    return EnsureCalibrated();
}

double Timer::TicksToSeconds(uint64_t ticks)
{
    return double(ticks) / EnsureCalibrated();
}

uint64_t Timer::ReadCounter()
{
    return Clock().timeStampCounter();
}

void Timer::Start()
{
    EnsureCalibrated();
    mStartStamp = ReadCounter();
}

float Timer::GetElapsed()
{
    mLastElapsedTicks = ReadCounter() - mStartStamp;
    return float(TicksToSeconds(mLastElapsedTicks));
}

void Timer::SetClockForTesting(const TimerClock* clock)
{
    gClock.store(clock ? clock : &kSystemClock, std::memory_order_release);
    gRate.store(0.0, std::memory_order_release);
}
