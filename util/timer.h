#pragma once

#include <cstdint>

// The clock readings that a calibration takes. The program uses the system
// clocks; tests pass their own to make the measurement exact.
struct TimerClock
{
    int64_t (*performanceCounter)();
    int64_t (*performanceFrequency)();
    uint64_t (*timeStampCounter)();
    void (*sleep)(unsigned milliseconds);
};

// A high-resolution stopwatch on the processor's time-stamp counter. The
// counter's rate (ticks per second) is process-wide: it is measured against the
// performance counter by Calibrate, once on first use and again whenever a
// caller (the client's calibration thread) asks. Every thread may read it
// while another calibrates.
class Timer
{
public:
    // Measures the rate over a sleep of the given length and makes it the
    // process-wide rate. A measurement in which a clock did not advance is
    // discarded and the previous rate kept.
    static void Calibrate(unsigned milliseconds);
    // True once a rate has been stored; from then on GetRate is never 0.
    static bool IsCalibrated();
    // Time-stamp ticks per second; calibrates over 10 ms first when no rate
    // has been measured yet.
    static double GetRate();
    // ticks / rate, calibrating first as GetRate does.
    static double TicksToSeconds(uint64_t ticks);
    // The time-stamp counter now (from the clock in use).
    static uint64_t ReadCounter();

    // Stores the counter as the start stamp (calibrating first when needed).
    void Start();
    // Seconds since the start stamp; the ticks are kept in mLastElapsedTicks
    // and the start stamp stays.
    float GetElapsed();

    // Replaces the clock (null puts the system clock back) and forgets the
    // calibration, so the next use measures again with the new clock.
    static void SetClockForTesting(const TimerClock* clock);

    uint64_t mStartStamp = 0;
    uint64_t mLastElapsedTicks = 0;
};
