#pragma once

#include "platform/system/time.h"
#include "util/gameClock.h"

// Waiting on what another thread or process does in real time (a server
// that opens its port, bytes over the loopback): the condition is asked
// again after each turn until it holds. The bound is a hang guard, far above
// what any machine takes, never the thing a test checks: a test that needs
// it has already failed.
template <class Condition, class Turn> bool UntilWithinHangGuard(Condition condition, Turn turn)
{
    const double giveUp = MonotonicSeconds() + GameClock::kHangGuardSeconds;
    while (!condition())
    {
        if (MonotonicSeconds() > giveUp)
            return condition();
        turn();
    }
    return true;
}

// The same with a short sleep for the turn.
template <class Condition> bool UntilWithinHangGuard(Condition condition)
{
    return UntilWithinHangGuard(condition, [] { SleepMs(5); });
}
