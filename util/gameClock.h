#pragma once

#include <cstdint>
#include <functional>

// The clock the game's time runs on: the client's frames, the in-process
// server's ticks and the master-request time limits all read it.
//
// Contract:
//  - While nobody owns it (the program, and every test that does not make
//    one) it is real time: Now is MonotonicSeconds, a frame lasts as long
//    as it took, and the server thread paces its own ticks. Nothing here
//    then waits.
//  - A test owns it by making a GameClock (one at a time, on the thread
//    that runs the frames); its destructor gives real time back. While it
//    is owned:
//     * Now starts at the real time of the construction and moves only in
//       Step, by the frame step each time: between two steps game time
//       stands still, however long the machine takes.
//     * Each frame takes one step and lasts the frame step: the
//       application's frame turn steps by itself, a test that runs frames
//       itself calls Step before each.
//     * A ticker (the in-process server thread) joins with AddTicker before
//       its thread starts, and from then on runs a tick only when a step
//       grants it one (AwaitTick, then TickDone). Step grants every ticker
//       one tick and returns once each has run it or left, so nothing of
//       the server runs between two steps, and the frame after a step sees
//       what the tick sent.
//     * Step waits for the tickers at most kHangGuardSeconds of real time,
//       a bound far above any machine: past it the step logs and fails.
//  - Waits that only guard against a hang (a shutdown's last request, a
//    thread that has to end) stay on real time.
//  - The things that read the clock are stopped before it is given back:
//    real time may then lie behind the game time they saw.
class GameClock
{
public:
    static constexpr double kDefaultFrameStep = 1.0 / 30.0;
    static constexpr double kHangGuardSeconds = 600.0;

    explicit GameClock(double frameStep = kDefaultFrameStep);
    ~GameClock();
    GameClock(const GameClock&) = delete;
    GameClock& operator=(const GameClock&) = delete;

    // One frame: game time moves on by the frame step, then every ticker
    // runs one tick. False when a ticker did not finish its tick within the
    // hang guard.
    bool Step();
    double GetFrameStep() const { return mFrameStep; }
    // The steps taken since the clock was made.
    uint64_t GetSteps() const { return mSteps; }

    // The clock's owner, or null while time is real.
    static GameClock* GetOwner();
    // Seconds of game time (arbitrary origin); callable on any thread.
    static double Now();

    // The ticker's side. AddTicker returns the ticker's number, or 0 while
    // nobody owns the clock (the ticker then paces itself). AwaitTick waits
    // for the next granted tick: true when one is granted, false when
    // stillWanted turns false (asked every few milliseconds) or the clock is
    // given back. After a granted tick the ticker calls TickDone.
    static int AddTicker();
    static bool AwaitTick(int ticker, const std::function<bool()>& stillWanted);
    static void TickDone(int ticker);
    // The ticker leaves; a step no longer waits for it.
    static void RemoveTicker(int ticker);

private:
    double mFrameStep;
    // Game time when the clock was made (the real time then).
    double mOrigin = 0.0;
    uint64_t mSteps = 0;
};
