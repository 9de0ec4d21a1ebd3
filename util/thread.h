#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// What a thread routine receives: the running flag it polls and the owner
// it works for. Clearing the flag asks the routine to end.
struct ThreadControl
{
    bool IsRunning() const { return mRunning.load(std::memory_order_acquire); }
    void RequestStop() { mRunning.store(false, std::memory_order_release); }

    std::atomic<bool> mRunning{false};
    void* mOwner = nullptr;
};

using ThreadRoutine = std::function<unsigned(ThreadControl*)>;

// Work every thread started through Thread does first and last, installed by
// a layer above this one: the crash handler gives each thread the alternate
// signal stack a stack overflow needs and takes it back at the end. A thread
// runs the hooks in force when Start was called. Null hooks do nothing.
using ThreadHook = void (*)();
void SetThreadHooks(ThreadHook onStart, ThreadHook onEnd);

// A thread record {handle, id, running flag, owner}. Stopping clears the
// running flag and waits for the routine to return, without time limit;
// destroying the record does exactly this.
class Thread
{
public:
    explicit Thread(void* owner = nullptr);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    // Sets the running flag and starts the routine on a new thread. False
    // when a thread of this record still runs or none could be created.
    bool Start(ThreadRoutine routine);
    // Clears the running flag and waits for the thread to end.
    void Stop();

    // Whether a started thread has not been waited for yet.
    bool IsStarted() const { return mHandle.joinable(); }
    // Whether the routine has returned, and what it returned.
    bool HasFinished() const { return mState->mFinished.load(std::memory_order_acquire); }
    unsigned GetResult() const { return mState->mResult.load(std::memory_order_acquire); }

    unsigned GetId() const { return mId; }
    ThreadControl* GetControl() { return &mState->mControl; }
    bool IsRunning() const { return mState->mControl.IsRunning(); }
    void RequestStop() { mState->mControl.RequestStop(); }
    void* GetOwner() const { return mState->mControl.mOwner; }
    void SetOwner(void* owner) { mState->mControl.mOwner = owner; }

private:
    // Shared with the running routine, so that it stays valid even for a
    // thread that outlives its record.
    struct State
    {
        ThreadControl mControl;
        std::atomic<bool> mFinished{false};
        std::atomic<unsigned> mResult{0};
    };

    std::thread mHandle;
    unsigned mId;
    std::shared_ptr<State> mState;
};
