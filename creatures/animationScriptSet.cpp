/*
 * Builds tables of named script variations from XML or from code, and picks among them for a
 * single creature. A table keeps its scripts in one flat vector; a list is a range of that vector,
 * and an entry refers to its lists by index. A set holds a shared table and never changes it: its
 * own state is the clones it has made and the last pick of each list. A lookup goes from name hash
 * to entry, to the list for the owner's armed state, to a variation, to the set's clone of it.
 */
#include "creatures/animationScriptSet.h"

#include "creatures/animationScript.h"
#include "creatures/animationScriptCache.h"
#include "creatures/animationScriptOwner.h"
#include "creatures/sharedFileStore.h"
#include "util/crc32.h"
#include "util/log.h"
#include "util/random.h"
#include "util/xmlDocument.h"

namespace
{
SharedFileStore<AnimationScriptTable> gSharedTables;

// The list a creature of that armed state picks from: armed, the default
// one; unarmed, the unarmed one when there is one.
int ListFor(const AnimationScriptTable::Entry& entry, bool armed)
{
    // An armed creature gets -1 from an entry with only an unarmed list; the fallback works in one
    // direction only.
    return armed ? entry.mDefault : (entry.mUnarmed != -1 ? entry.mUnarmed : entry.mDefault);
}
} // namespace

AnimationScriptTable::~AnimationScriptTable()
{
    for (AnimationScript* script : mScripts)
        delete script;
}

// The list's scripts must lie next to each other in mScripts, so nothing else may be added there
// while this runs. With 5 scripts already in the table and three variations of which one fails to
// load, the list gets mFirst 5 and mCount 2.
int AnimationScriptTable::LoadList(XMLNode& list, AnimationScriptOwner* owner, const Entry& entry)
{
    List loaded;
    loaded.mFirst = unsigned(mScripts.size());
    XMLNodeList* variations = list.GetChildren("variation");
    for (int i = 0; i < variations->Length(); ++i)
    {
        AnimationScript* script =
            gAnimationScriptCache.Load(owner, variations->Get(i)->GetAttribute("animationScript"));
        if (!script)
            continue;
        // The table outlives the creature it was loaded for.
        script->SetOwner(nullptr);
        // The script borrows the entry's text. The entry lives on the heap behind a unique_ptr, so
        // the text stays in place when the pointer is moved into mEntries or that vector grows.
        script->SetName(entry.mName.GetText(), entry.mNameHash);
        mScripts.push_back(script);
    }
    loaded.mCount = unsigned(mScripts.size()) - loaded.mFirst;
    mLists.push_back(loaded);
    return int(mLists.size()) - 1;
}

void AnimationScriptTable::LoadEntry(XMLNode& element, AnimationScriptOwner* owner)
{
    auto entry = std::make_unique<Entry>();
    entry->mName.Set(element.GetName());
    entry->mNameHash = Crc32(entry->mName.GetText());
    XMLNodeList* unarmed = element.GetChildren("unarmed");
    if (unarmed->Length() > 0)
        entry->mUnarmed = LoadList(*unarmed->Get(0), owner, *entry);
    XMLNodeList* fallback = element.GetChildren("default");
    if (fallback->Length() > 0)
        entry->mDefault = LoadList(*fallback->Get(0), owner, *entry);
    // The entry is added even when it has neither list, so its name is found but gives no script.
    mEntries.push_back(std::move(entry));
}

void AnimationScriptTable::LoadEntries(XMLNode& map, AnimationScriptOwner* owner)
{
    XMLNodeList* children = map.GetChildren();
    for (int i = 0; i < children->Length(); ++i)
        LoadEntry(*children->Get(i), owner);
}

void AnimationScriptTable::LoadFallbackEntry(XMLNode& element, AnimationScriptOwner* owner)
{
    const int found = FindEntry(Crc32(element.GetName()));
    if (found != -1)
    {
        const int list = ListFor(*mEntries[size_t(found)], owner != nullptr && owner->IsArmed());
        if (list != -1 && mLists[size_t(list)].mCount > 0)
        {
            mLoadPicks.push_back(found);
            return;
        }
    }
    LoadEntry(element, owner);
}

// The pointers must not be null, and the table deletes them in its destructor, so the caller must
// not keep ownership.
void AnimationScriptTable::AddEntry(const char* name, const std::vector<AnimationScript*>& defaults)
{
    auto entry = std::make_unique<Entry>();
    entry->mName.Set(name ? name : "");
    entry->mNameHash = Crc32(entry->mName.GetText());
    List list;
    list.mFirst = unsigned(mScripts.size());
    list.mCount = unsigned(defaults.size());
    for (AnimationScript* script : defaults)
    {
        script->SetOwner(nullptr);
        script->SetName(entry->mName.GetText(), entry->mNameHash);
        mScripts.push_back(script);
    }
    mLists.push_back(list);
    entry->mDefault = int(mLists.size()) - 1;
    mEntries.push_back(std::move(entry));
}

int AnimationScriptTable::FindEntry(unsigned hash) const
{
    for (size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i]->mNameHash == hash)
            return int(i);
    return -1;
}

std::shared_ptr<const AnimationScriptTable> AnimationScriptTable::FindShared(const char* path)
{
    return gSharedTables.Find(path ? path : "");
}

std::shared_ptr<const AnimationScriptTable>
AnimationScriptTable::Share(const char* path, std::shared_ptr<const AnimationScriptTable> table)
{
    return gSharedTables.Keep(path ? path : "", std::move(table));
}

// mTable is declared before the two vectors and so is initialized before they take their sizes
// from it. The sizes are fixed here, so the table must not gain scripts or lists afterwards. A
// null table is replaced by an empty one, which lets the other methods use mTable unchecked.
AnimationScriptSet::AnimationScriptSet(AnimationScriptOwner* owner, std::shared_ptr<const AnimationScriptTable> table)
    : mOwner(owner), mTable(table ? std::move(table) : std::make_shared<const AnimationScriptTable>()),
      mCopies(mTable->mScripts.size(), nullptr), mLastPicks(mTable->mLists.size(), -1)
{
    // A creature loading its scripts asked for each name that both its own
    // map and the common one give, which picked; every creature of the
    // table picks alike, so that what it plays next is what it would have.
    const bool armed = mOwner != nullptr && mOwner->IsArmed();
    // This only moves the last picks and the random sequence on; no script is cloned.
    for (int entry : mTable->mLoadPicks)
        PickIndex(ListFor(*mTable->mEntries[size_t(entry)], armed));
}

AnimationScriptSet::~AnimationScriptSet()
{
    for (AnimationScript* copy : mCopies)
        delete copy;
}

// The divisor is larger than 32767 / n, so a roll of up to 32767 gives a k below n. With n = 3 it
// is 10923, and a roll of 20000 gives 1. If 1 was also the last pick, k moves on to 2; a repeated
// 2 wraps to 0. A list of one variation gives 0 each time.
int AnimationScriptSet::PickIndex(int list)
{
    if (list == -1)
        return -1;
    const AnimationScriptTable::List& variations = mTable->mLists[size_t(list)];
    const int n = int(variations.mCount);
    // A list whose every file failed to load has nothing to pick from.
    if (n == 0)
        return -1;
    int k = Rand15() / (32767 / n + 1);
    if (k >= n)
        k = 0;
    int& last = mLastPicks[size_t(list)];
    if (k == last)
        k = k + 1 == n ? 0 : k + 1;
    last = k;
    return int(variations.mFirst) + k;
}

AnimationScript* AnimationScriptSet::Find(const char* name, bool warn)
{
    AnimationScript* script = FindByHash(Crc32(name ? name : ""));
    if (!script && warn)
        LogWarning("No AnimationScript with name \"%s\" exists on creature \"%s\"", name ? name : "",
                   mOwner ? mOwner->GetScriptOwnerId() : "");
    return script;
}

// A successful call counts as a pick even if the caller never plays the script, so asking twice
// for a name with several variations gives two different ones.
AnimationScript* AnimationScriptSet::FindByHash(unsigned hash)
{
    const int entry = mTable->FindEntry(hash);
    if (entry == -1)
        return nullptr;
    const int index = PickIndex(ListFor(*mTable->mEntries[size_t(entry)], mOwner != nullptr && mOwner->IsArmed()));
    if (index == -1)
        return nullptr;
    // The clone is kept for the life of the set, so picking this variation again gives the same
    // object, possibly still playing. The set owns it and callers must not delete it.
    AnimationScript*& copy = mCopies[size_t(index)];
    if (copy == nullptr)
    {
        copy = mTable->mScripts[size_t(index)]->Clone();
        copy->SetOwner(mOwner);
    }
    return copy;
}
