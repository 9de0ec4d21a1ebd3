#pragma once

#include "util/array.h"
#include "util/string.h"

class AnimationScript;
class AnimationScriptOwner;
class XMLNode;

// Interchangeable scripts of one name; a pick never repeats the last one.
class AnimationScriptVariations
{
public:
    explicit AnimationScriptVariations(AnimationScriptOwner* owner) : mOwner(owner) {}
    ~AnimationScriptVariations();
    AnimationScriptVariations(const AnimationScriptVariations&) = delete;
    AnimationScriptVariations& operator=(const AnimationScriptVariations&) = delete;

    // Loads every "variation" below the list element through the script
    // cache; files that fail are left out. The scripts take the name.
    bool Load(XMLNode& list, const char* name, unsigned nameHash);
    // A random variation, not the one picked last time; null for an empty list.
    AnimationScript* Pick();

    Array<AnimationScript*> mScripts;
    AnimationScriptOwner* mOwner;
    int mLastPick = -1;
};

class AnimationScriptEntry
{
public:
    explicit AnimationScriptEntry(AnimationScriptOwner* owner) : mOwner(owner) {}
    ~AnimationScriptEntry();
    AnimationScriptEntry(const AnimationScriptEntry&) = delete;
    AnimationScriptEntry& operator=(const AnimationScriptEntry&) = delete;

    // The element's name is the script name; its first "unarmed" and first
    // "default" descendants are the two lists.
    bool Load(XMLNode& element);

    AnimationScriptVariations* mUnarmed = nullptr;
    AnimationScriptVariations* mDefault = nullptr;
    AnimationScriptOwner* mOwner;
    String mName;
    unsigned mNameHash = 0;
};

// A creature's scripts by name.
class AnimationScriptSet
{
public:
    explicit AnimationScriptSet(AnimationScriptOwner* owner) : mOwner(owner) {}
    ~AnimationScriptSet();
    AnimationScriptSet(const AnimationScriptSet&) = delete;
    AnimationScriptSet& operator=(const AnimationScriptSet&) = delete;

    // With warn, a missing name is logged.
    AnimationScript* Find(const char* name, bool warn);
    // The first entry of that hash gives a variation of the list for the
    // owner's armed state; null when the entry or the list is missing or
    // the list has no script.
    AnimationScript* FindByHash(unsigned hash);
    // One entry per direct child element of the map; always true.
    bool LoadEntries(XMLNode& map);

    AnimationScriptOwner* mOwner;
    Array<AnimationScriptEntry*> mEntries;
};
