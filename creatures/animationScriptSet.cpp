#include "creatures/animationScriptSet.h"

#include "creatures/animationScript.h"
#include "creatures/animationScriptCache.h"
#include "creatures/animationScriptOwner.h"
#include "util/crc32.h"
#include "util/log.h"
#include "util/random.h"
#include "util/xmlDocument.h"

AnimationScriptVariations::~AnimationScriptVariations()
{
    for (AnimationScript* script : mScripts)
        delete script;
}

bool AnimationScriptVariations::Load(XMLNode& list, const char* name, unsigned nameHash)
{
    XMLNodeList* variations = list.GetChildren("variation");
    // Every creature holds its own lists: no room beyond the variations.
    if (variations->Length() > 0)
        mScripts.SetCapacity(unsigned(variations->Length()), true);
    for (int i = 0; i < variations->Length(); ++i)
    {
        AnimationScript* script =
            gAnimationScriptCache.Load(mOwner, variations->Get(i)->GetAttribute("animationScript"));
        if (!script)
            continue;
        script->SetName(name, nameHash);
        mScripts.Add(script);
    }
    return true;
}

AnimationScript* AnimationScriptVariations::Pick()
{
    const int n = static_cast<int>(mScripts.Size());
    // A list whose every file failed to load has nothing to pick from.
    if (n == 0)
        return nullptr;
    int k = Rand15() / (32767 / n + 1);
    if (k >= n)
        k = 0;
    if (k == mLastPick)
        k = k + 1 == n ? 0 : k + 1;
    mLastPick = k;
    return mScripts[static_cast<unsigned>(k)];
}

AnimationScriptEntry::~AnimationScriptEntry()
{
    delete mUnarmed;
    delete mDefault;
}

bool AnimationScriptEntry::Load(XMLNode& element)
{
    mName.Set(element.GetName());
    mNameHash = Crc32(mName.GetText());
    XMLNodeList* unarmed = element.GetChildren("unarmed");
    if (unarmed->Length() > 0)
    {
        mUnarmed = new AnimationScriptVariations(mOwner);
        mUnarmed->Load(*unarmed->Get(0), mName.GetText(), mNameHash);
    }
    XMLNodeList* fallback = element.GetChildren("default");
    if (fallback->Length() > 0)
    {
        mDefault = new AnimationScriptVariations(mOwner);
        mDefault->Load(*fallback->Get(0), mName.GetText(), mNameHash);
    }
    return true;
}

AnimationScriptSet::~AnimationScriptSet()
{
    for (AnimationScriptEntry* entry : mEntries)
        delete entry;
}

AnimationScript* AnimationScriptSet::Find(const char* name, bool warn)
{
    AnimationScript* script = FindByHash(Crc32(name ? name : ""));
    if (!script && warn)
        LogWarning("No AnimationScript with name \"%s\" exists on creature \"%s\"", name ? name : "",
                   mOwner ? mOwner->GetScriptOwnerId() : "");
    return script;
}

AnimationScript* AnimationScriptSet::FindByHash(unsigned hash)
{
    for (AnimationScriptEntry* entry : mEntries)
    {
        if (entry->mNameHash != hash)
            continue;
        const bool armed = mOwner && mOwner->IsArmed();
        AnimationScriptVariations* list =
            armed ? entry->mDefault : (entry->mUnarmed ? entry->mUnarmed : entry->mDefault);
        return list ? list->Pick() : nullptr;
    }
    return nullptr;
}

bool AnimationScriptSet::LoadEntries(XMLNode& map)
{
    XMLNodeList* children = map.GetChildren();
    for (int i = 0; i < children->Length(); ++i)
    {
        AnimationScriptEntry* entry = new AnimationScriptEntry(mOwner);
        entry->Load(*children->Get(i));
        mEntries.Add(entry);
    }
    return true;
}
