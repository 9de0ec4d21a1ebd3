/*
 * Runs a routine on a std::thread and stops it by clearing a flag that the routine polls. The
 * record and the thread share one State, which carries the flag in and the result out. Start
 * prepares that State before the thread exists, and a started thread must go through Stop before
 * Start works again.
 */
#include "util/thread.h"

#include <cassert>
#include <system_error>

#include "util/log.h"

namespace
{
// Ids begin at 1, so 0 marks a record that has not started a thread.
std::atomic<unsigned> gNextThreadId{1};
std::atomic<ThreadHook> gThreadStartHook{nullptr};
std::atomic<ThreadHook> gThreadEndHook{nullptr};
} // namespace

void SetThreadHooks(ThreadHook onStart, ThreadHook onEnd)
{
    gThreadStartHook.store(onStart, std::memory_order_release);
    gThreadEndHook.store(onEnd, std::memory_order_release);
}

Thread::Thread(void* owner) : mId(0), mState(std::make_shared<State>())
{
    mState->mControl.mOwner = owner;
}

Thread::~Thread()
{
    Stop();
}

bool Thread::Start(ThreadRoutine routine)
{
    if (mHandle.joinable() || !routine)
    {
        return false;
    }
    mState->mFinished.store(false, std::memory_order_relaxed);
    mState->mResult.store(0, std::memory_order_relaxed);
    mState->mControl.mRunning.store(true, std::memory_order_release);
    try
    {
        // The hooks in force at the start are the thread's, whatever changes
        // while it runs.
        mHandle = std::thread(
            [state = mState, routine = std::move(routine), onStart = gThreadStartHook.load(std::memory_order_acquire),
             onEnd = gThreadEndHook.load(std::memory_order_acquire)]
            {
                // The end hook runs last, after the routine has returned.
                struct EndHook
                {
                    ThreadHook mHook;
                    ~EndHook()
                    {
                        if (mHook != nullptr)
                            mHook();
                    }
                } end{onEnd};
                if (onStart != nullptr)
                    onStart();
                state->mResult.store(routine(&state->mControl), std::memory_order_release);
                // Set after the result, so whoever sees the finish also sees the result.
                state->mFinished.store(true, std::memory_order_release);
            });
    }
    catch (const std::system_error& error)
    {
        // Takes back the flag set above, as no routine will run.
        mState->mControl.mRunning.store(false, std::memory_order_release);
        LogError("Could not start a thread : %s", error.what());
        return false;
    }
    mId = gNextThreadId.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void Thread::Stop()
{
    // Cleared before the join, since the join waits until the routine returns by itself.
    mState->mControl.RequestStop();
    if (!mHandle.joinable())
    {
        return;
    }
    if (mHandle.get_id() == std::this_thread::get_id())
    {
        // Waiting for oneself never ends: let the thread finish on its own.
        assert(false && "A thread cannot wait for its own end");
        mHandle.detach();
        void* owner = mState->mControl.mOwner;
        // The detached thread keeps the old State with its cleared flag; a later Start would
        // otherwise set that flag again.
        mState = std::make_shared<State>();
        mState->mControl.mOwner = owner;
        return;
    }
    mHandle.join();
}
