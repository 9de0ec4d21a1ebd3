#pragma once

#include <mutex>

// A lock that the thread holding it may take again. The server tick holds its
// lock while operations it calls take the same lock, so a plain mutex would
// deadlock there.
class RecursiveLock
{
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }
    bool TryLock() { return mMutex.try_lock(); }

private:
    std::recursive_mutex mMutex;
};

// Holds a RecursiveLock for the lifetime of the scope.
class ScopedLock
{
public:
    explicit ScopedLock(RecursiveLock& lock) : mLock(lock) { mLock.Lock(); }
    ~ScopedLock() { mLock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    RecursiveLock& mLock;
};
