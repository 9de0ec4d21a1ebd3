#pragma once

#include "platform/system/lock.h"
#include "util/array.h"

class AnimationScript;
class AnimationScriptOwner;

// The script files loaded so far, each held once as a master; callers get
// copies. Shared by the client and every server thread, so it is locked.
class AnimationScriptCache
{
public:
    AnimationScriptCache() = default;
    ~AnimationScriptCache();
    AnimationScriptCache(const AnimationScriptCache&) = delete;
    AnimationScriptCache& operator=(const AnimationScriptCache&) = delete;

    // A script of the file for the owner, which the caller owns; null, with
    // a log line, when the file does not load.
    AnimationScript* Load(AnimationScriptOwner* owner, const char* path);
    // Forgets every master.
    void Clear();

    unsigned GetNumEntries();
    float GetTotalLoadSeconds();

private:
    struct Entry
    {
        AnimationScript* mMaster;
        char* mPath;
        unsigned mHash;
    };
    AnimationScript* FindClone(AnimationScriptOwner* owner, const char* path, unsigned hash);

    RecursiveLock mLock;
    Array<Entry> mEntries;
    float mTotalLoadSeconds = 0.0f;
};

extern AnimationScriptCache gAnimationScriptCache;
