#pragma once

#include "platform/storage/storage.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What was made from a file, kept by the file's name (compared as the storage
// compares names) for as long as anyone holds it, so that every reader of the
// same file shares one read-only copy. Once nobody holds it, it is made again
// on the next request: a changed file is seen once its old readers are gone.
// The lock is a leaf: making happens outside it.
template <class T> class SharedFileStore
{
public:
    // The copy held for the path; null when there is none.
    std::shared_ptr<const T> Find(const char* path)
    {
        std::lock_guard<std::mutex> hold(mLock);
        return FindHeld(path, FileNameTo32BitHash(path));
    }
    // Keeps a copy made for the path and gives it back, unless another was
    // kept meanwhile: that one stays the only one and is given instead.
    std::shared_ptr<const T> Keep(const char* path, std::shared_ptr<const T> made)
    {
        const unsigned hash = FileNameTo32BitHash(path);
        std::lock_guard<std::mutex> hold(mLock);
        if (std::shared_ptr<const T> held = FindHeld(path, hash))
            return held;
        mHeld.push_back(Held{path, hash, made});
        return made;
    }

private:
    struct Held
    {
        std::string mPath;
        unsigned mHash;
        std::weak_ptr<const T> mCopy;
    };

    std::shared_ptr<const T> FindHeld(const char* path, unsigned hash)
    {
        for (auto it = mHeld.begin(); it != mHeld.end();)
        {
            std::shared_ptr<const T> copy = it->mCopy.lock();
            if (copy == nullptr)
            {
                it = mHeld.erase(it);
                continue;
            }
            if (it->mHash == hash && FileNameCompare(path, it->mPath.c_str()))
                return copy;
            ++it;
        }
        return nullptr;
    }

    std::mutex mLock;
    std::vector<Held> mHeld;
};
