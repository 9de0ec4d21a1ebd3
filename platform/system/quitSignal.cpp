/*
 * Turns SIGINT and SIGTERM into one flag that stays set until ClearQuitSignal, so several signals
 * before a look count as one request.
 */
#include "platform/system/quitSignal.h"

#include <atomic>
#include <csignal>
#include <signal.h>

namespace
{
std::atomic<bool> gQuitRequested{false};
// A lock taken in the handler could wait forever for the very thread it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void OnQuitSignal(int)
{
    gQuitRequested.store(true);
}
} // namespace

void InstallQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // A blocking call the signal interrupts goes on; the loop sees the flag.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool QuitSignalReceived()
{
    return gQuitRequested.load();
}

void ClearQuitSignal()
{
    gQuitRequested.store(false);
}

void RaiseQuitSignal()
{
    gQuitRequested.store(true);
}
