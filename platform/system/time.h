#pragma once

#include <cstdint>

// Seconds on a clock that never goes backwards (arbitrary origin).
double MonotonicSeconds();

// The high-resolution counter pair: ticks and ticks per second. Frame timing
// divides differences of the first by the second.
int64_t QueryPerformanceCounterValue();
int64_t QueryPerformanceFrequencyValue();

// The processor's time-stamp counter (a monotonic nanosecond count on machines
// without one). Its rate is calibrated by the caller.
uint64_t ReadTimeStampCounter();

// Milliseconds since an arbitrary origin, wrapping at 2^32.
unsigned TimeGetTimeMs();

void SleepMs(unsigned milliseconds);
