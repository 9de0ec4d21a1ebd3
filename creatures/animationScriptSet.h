#pragma once

#include "util/string.h"

#include <cstdint>
#include <memory>
#include <vector>

class AnimationScript;
class AnimationScriptOwner;
class XMLNode;

// The scripts of one kind of creature by name: what every creature loaded
// from the same file plays alike, so it is read once and shared. Each name
// has an unarmed and a default list of interchangeable variations, each a
// script read through the script cache. Once made it is only read.
class AnimationScriptTable
{
public:
    struct Entry
    {
        String mName;
        unsigned mNameHash = 0;
        // Indices into mLists; -1 when the entry has no such list.
        int mUnarmed = -1;
        int mDefault = -1;
    };
    // mCount scripts of mScripts from mFirst on.
    struct List
    {
        unsigned mFirst = 0;
        unsigned mCount = 0;
    };

    AnimationScriptTable() = default;
    AnimationScriptTable(const AnimationScriptTable&) = delete;
    AnimationScriptTable& operator=(const AnimationScriptTable&) = delete;
    ~AnimationScriptTable();

    // One entry per direct child element of the map (its name; its first
    // "unarmed" and first "default" descendants are the two lists, each
    // "variation" below them a script file; files that fail are left out).
    // The owner names the creature in the log lines of files that fail.
    void LoadEntries(XMLNode& map, AnimationScriptOwner* owner);
    // Adds the element as an entry unless an entry of its name already has
    // a script to give unarmed; one that has is noted, as a creature asking
    // for it by name would, so that every creature of the table picks as it
    // would have picked asking.
    void LoadFallbackEntry(XMLNode& element, AnimationScriptOwner* owner);
    // An entry with a default list of the scripts given (taken over); for
    // tables made in code.
    void AddEntry(const char* name, const std::vector<AnimationScript*>& defaults);

    // The first entry of that hash; -1 when there is none.
    int FindEntry(unsigned hash) const;

    // The table made for the creature file at path, while any set holds it;
    // null when there is none.
    static std::shared_ptr<const AnimationScriptTable> FindShared(const char* path);
    // Keeps the table made for the creature file, unless another thread kept
    // one meanwhile (then that one is given back).
    static std::shared_ptr<const AnimationScriptTable> Share(const char* path,
                                                             std::shared_ptr<const AnimationScriptTable> table);

    std::vector<std::unique_ptr<Entry>> mEntries;
    std::vector<List> mLists;
    // The variations, owned, in list order; their owner is null.
    std::vector<AnimationScript*> mScripts;
    // The unarmed picks made while the table was loaded, by entry: replayed
    // by every creature's set of it.
    std::vector<int> mLoadPicks;

private:
    int LoadList(XMLNode& list, AnimationScriptOwner* owner, const Entry& entry);
    void LoadEntry(XMLNode& element, AnimationScriptOwner* owner);
};

// A creature's scripts: a shared table and what is the creature's own, the
// copies of its variations it has played (made at the first pick) and the
// last pick of each list, so that a pick never repeats the last one.
class AnimationScriptSet
{
public:
    AnimationScriptSet(AnimationScriptOwner* owner, std::shared_ptr<const AnimationScriptTable> table);
    ~AnimationScriptSet();
    AnimationScriptSet(const AnimationScriptSet&) = delete;
    AnimationScriptSet& operator=(const AnimationScriptSet&) = delete;

    // With warn, a missing name is logged.
    AnimationScript* Find(const char* name, bool warn);
    // The first entry of that hash gives a variation of the list for the
    // owner's armed state; null when the entry or the list is missing or
    // the list has no script.
    AnimationScript* FindByHash(unsigned hash);

    const AnimationScriptTable& GetTable() const { return *mTable; }

private:
    // The index into the table's scripts of a variation of the list, not the
    // one picked last time; -1 for an empty list.
    int PickIndex(int list);

    AnimationScriptOwner* mOwner;
    std::shared_ptr<const AnimationScriptTable> mTable;
    // By the table's script index; null until picked.
    std::vector<AnimationScript*> mCopies;
    std::vector<int> mLastPicks;
};
