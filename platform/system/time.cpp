/*
 * Derives seconds, ticks and milliseconds from one monotonic nanosecond count, and adds the
 * processor's counter and a sleep.
 */
#include "platform/system/time.h"

#include <ctime>
#include <time.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace
{
int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

double MonotonicSeconds()
{
    return double(MonotonicNanoseconds()) * 1e-9;
}

int64_t QueryPerformanceCounterValue()
{
    return MonotonicNanoseconds();
}

int64_t QueryPerformanceFrequencyValue()
{
    return 1000000000;
}

uint64_t ReadTimeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return uint64_t(MonotonicNanoseconds());
#endif
}

unsigned TimeGetTimeMs()
{
    // The cast keeps the low 32 bits, so the value returns to 0 about every 49.7 days.
    return unsigned(uint64_t(MonotonicNanoseconds() / 1000000));
}

void SleepMs(unsigned milliseconds)
{
    timespec wait{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000};
    // An interrupted nanosleep stores the time left in wait, so the next call sleeps only the
    // rest.
    while (nanosleep(&wait, &wait) != 0)
    {
    }
}
