/*
 * Keeps one parsed master script for each path and hands out clones of it, so that a file is
 * normally read from disk once. A load looks for a master under the lock, parses without it, then
 * locks again and looks once more before storing a new master. With the cache switched off in the
 * settings, each load parses the file and stores nothing.
 */
#include "creatures/animationScriptCache.h"

#include "app/settings.h"
#include "creatures/animationScript.h"
#include "platform/storage/storage.h"
#include "util/log.h"
#include "util/string.h"
#include "util/timer.h"

AnimationScriptCache gAnimationScriptCache;

AnimationScriptCache::~AnimationScriptCache()
{
    Clear();
}

// The caller must hold mLock: it keeps another thread from growing mEntries during the loop, or
// from deleting the master while it is cloned. The hash is compared first because it is cheaper
// than the path.
AnimationScript* AnimationScriptCache::FindClone(AnimationScriptOwner* owner, const char* path, unsigned hash)
{
    for (const Entry& entry : mEntries)
    {
        if (entry.mHash == hash && FileNameCompare(path, entry.mPath))
        {
            AnimationScript* copy = entry.mMaster->Clone();
            copy->SetOwner(owner);
            return copy;
        }
    }
    return nullptr;
}

AnimationScript* AnimationScriptCache::Load(AnimationScriptOwner* owner, const char* path)
{
    if (!path)
        path = "";
    const unsigned hash = FileNameTo32BitHash(path);
    const bool useCache = gSettings.mUseAnimationScriptCache;
    if (useCache)
    {
        ScopedLock hold(mLock);
        if (AnimationScript* copy = FindClone(owner, path, hash))
            return copy;
    }

    // Parsed outside the lock, so that threads loading different files do
    // not wait for each other.
    AnimationScript* script = new AnimationScript(owner);
    Timer timer;
    timer.Start();
    const bool loaded = script->LoadFile(path);
    const float seconds = timer.GetElapsed();
    {
        // Failed loads and loads with the cache off count towards the total too.
        ScopedLock hold(mLock);
        mTotalLoadSeconds += seconds;
    }
    if (!loaded)
    {
        LogError("Failed to load AnimationScript \"%s\"", path);
        delete script;
        return nullptr;
    }
    if (!useCache)
        return script;

    ScopedLock hold(mLock);
    // Another thread may have loaded the same file meanwhile: its master
    // stays the only one.
    if (AnimationScript* copy = FindClone(owner, path, hash))
    {
        delete script;
        return copy;
    }
    AnimationScript* copy = script->Clone();
    // The master outlives the creature it was loaded for.
    script->SetOwner(nullptr);
    // The entry needs its own copy of the path, since the caller's text may not last; Clear frees
    // it with delete[].
    mEntries.Add(Entry{script, StringDuplicate(path), hash});
    return copy;
}

void AnimationScriptCache::Clear()
{
    ScopedLock hold(mLock);
    for (Entry& entry : mEntries)
    {
        delete entry.mMaster;
        delete[] entry.mPath;
    }
    mEntries.Clear();
}

unsigned AnimationScriptCache::GetNumEntries()
{
    ScopedLock hold(mLock);
    return mEntries.Size();
}

float AnimationScriptCache::GetTotalLoadSeconds()
{
    ScopedLock hold(mLock);
    return mTotalLoadSeconds;
}
