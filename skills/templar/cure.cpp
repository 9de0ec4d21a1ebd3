/*
 * Ends a limited number of harmful effects on a friendly target and turns an unused rest into a
 * lasting effect that goes on curing. CureAction's Update drives the cast and hands over to
 * Resolve when it completes. Resolve and CureEffect share EndCurableEffects, which flags effects
 * as finished and leaves their removal to the effects' own updates. What that method answers
 * decides whether a CureEffect follows.
 */
#include "skills/templar/cure.h"

#include "creatures/creature.h"
#include "skills/skillRules.h"
#include "skills/templar/templarRules.h"
#include "util/string.h"

namespace
{
// The harmful effects a cure ends, in the order they are tried.
const char* const kCurableEffects[] = {"Bleed",  "Poison",   "ParalyzingPoison", "NervePoison", "Hamstring",
                                       "Plague", "Silenced", "KneecapBuster",    "Dazed"};

// The first effect of the name that has not ended yet: one that already
// ends is not cured twice.
Effect* FindRunningEffect(Creature* creature, const char* name)
{
    for (Effect* effect : creature->mEffects)
    {
        if (!effect->mFinished && String::TextEqualsNoCase(effect->GetName(), name))
        {
            return effect;
        }
    }
    return nullptr;
}
} // namespace

CureAction::CureAction() : Action("Cure"), mNumberOfEffectsToCure(0), mImmunityDuration(0.0f)
{
    mTargetKind = TARGET_SELF_OR_FRIEND;
}

Action* CureAction::Clone()
{
    auto* clone = new CureAction();
    CopyTo(*clone);
    clone->mNumberOfEffectsToCure = mNumberOfEffectsToCure;
    clone->mImmunityDuration = mImmunityDuration;
    return clone;
}

bool CureAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

// Walks the names in table order: with a count of 3 and only Bleed and Poison running, both are
// flagged and 1 is answered. A second effect of the same name waits for another call.
int CureAction::EndCurableEffects(Creature* creature, int count)
{
    for (const char* name : kCurableEffects)
    {
        if (count <= 0)
        {
            break;
        }
        if (Effect* effect = FindRunningEffect(creature, name))
        {
            effect->mFinished = true;
            --count;
        }
    }
    return count;
}

void CureAction::Resolve(Creature* executor, Creature* target)
{
    target->PlayAnimationScriptByName("Cured", 1.0f);
    int count = mNumberOfEffectsToCure;
    float immunity = mImmunityDuration;
    // A self cast is worth half: a count of 5 becomes 2 and an immunity of 4 becomes 2. The count
    // is held at 1 or more, as 1 / 2 would round down to 0.
    if (target == executor)
    {
        immunity *= 0.5f;
        count /= 2;
        if (count < 1)
        {
            count = 1;
        }
    }
    const int left = EndCurableEffects(target, count);
    // A cure that was used up gives no immunity: a count of 3 against three curable effects ends
    // here, against two it goes on with 1 left.
    if (left <= 0)
    {
        return;
    }
    // An immunity still running is renewed, so repeated cures do not pile up effects of this name.
    if (RenewExistingEffect(target, "Cure", nullptr, immunity) == nullptr)
    {
        auto* effect = new CureEffect(target, this);
        effect->mDuration = immunity;
        target->AddEffect(effect);
        effect->Release();
    }
    if (target != executor)
    {
        ReportSupport(1);
    }
}

bool CureAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return false;
    }
    Creature* target = GetFriendlyCastTarget(*this);
    // Resolve uses the target without a check, so it relies on this answering true only when there
    // is one.
    if (AdvanceFriendlyCast(*this, target))
    {
        Resolve(executor, target);
        End(END_DONE);
    }
    return !mEnded;
}

// The flag records that the script was started, so that Update knows whether there is one to stop.
CureEffect::CureEffect(Creature* creature, Action* source) : Effect("Cure", creature, source), mPlaying(false)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("CureEffect", 1.0f);
        mPlaying = true;
    }
}

bool CureEffect::Update(float)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    if (!mFinished)
    {
        // The count is far above the number of curable names, so every name is tried at each
        // update. Of two effects with one name, the second goes at the next update.
        CureAction::EndCurableEffects(creature, 10000);
        return true;
    }
    // Clearing the flag first makes the script stop once, even if a finished effect is updated
    // again.
    if (mPlaying)
    {
        mPlaying = false;
        creature->StopAnimationScript("CureEffect");
    }
    return false;
}

std::span<const LevelKey<Cure::Level>> Cure::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"numberOfEffectsToCure", &Level::numberOfEffectsToCure},
        {"immunityDuration", &Level::immunityDuration},
    };
    return kKeys;
}

void Cure::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<CureAction>(mAction))
    {
        // Levels count from 1 and the array from 0, so level 1 reads entry 0.
        action->mNumberOfEffectsToCure = mLevels[mLevel - 1].numberOfEffectsToCure;
        action->mImmunityDuration = mLevels[mLevel - 1].immunityDuration;
    }
}
