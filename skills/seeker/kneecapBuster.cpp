/*
 * Slows the victims of a melee blow. Setting the level writes the damage bonus, slow percent and
 * slow duration into the skill's action, and clones carry them into play. When a clone's blow hits
 * and the victim survives, MarkVictim finds or adds the effect on the victim and calls Extend. The
 * effect owns one speed modifier that repeated hits deepen, and gives it back when it finishes or
 * is destroyed.
 */
#include "skills/seeker/kneecapBuster.h"

#include "creatures/creature.h"
#include "skills/effectGiving.h"
#include "skills/speedBonusModifier.h"

KneecapBusterEffect::KneecapBusterEffect(Creature* creature, Action* source)
    : Effect("KneecapBuster", creature, source), mBonusModifier(nullptr)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("KneecapBusterEffect", 1.0f);
    }
}

KneecapBusterEffect::~KneecapBusterEffect()
{
    Detach();
}

// Runs both from Update when the slow is over and from the destructor. Clearing the pointer makes
// the second call do nothing, so the reference is released once.
void KneecapBusterEffect::Detach()
{
    if (mBonusModifier == nullptr)
    {
        return;
    }
    Creature* creature = mCreature.Get();
    if (creature != nullptr && creature->HasBonusModifier(mBonusModifier))
    {
        creature->RemoveBonusModifier(mBonusModifier);
    }
    mBonusModifier->Release();
    mBonusModifier = nullptr;
}

// Hits stack in strength, while time only stretches: at 3 seconds elapsed of 6, a new 5 second hit
// moves the end to 8, but an end already at 10 stays there.
void KneecapBusterEffect::Extend(float percent, float duration)
{
    mFinished = false;
    if (mElapsed + duration > mDuration)
    {
        mDuration = mElapsed + duration;
    }
    if (mBonusModifier != nullptr)
    {
        // The modifier is already attached, so its value changes in place and the attributes must
        // be recalculated; two hits of 20 give -40.
        mBonusModifier->mValue -= percent;
        mCreature->RecalculateAttributes();
        return;
    }
    mBonusModifier = new SpeedBonusModifier("KneecapBusterBonusModifier", -percent);
    mCreature->AddBonusModifier(mBonusModifier);
}

bool KneecapBusterEffect::Update(float)
{
    if (IsRunningOnServer() && mFinished && mBonusModifier != nullptr)
    {
        Detach();
        mCreature->StopAnimationScript("KneecapBusterEffect");
    }
    return !mFinished;
}

KneecapBusterAction::KneecapBusterAction() : MarkingSeekerBlow("KneecapBuster"), mSlowDuration(0.0f), mSlowPercent(0.0f)
{
}

Action* KneecapBusterAction::Clone()
{
    auto* clone = new KneecapBusterAction();
    CopyBlowTo(*clone);
    clone->mSlowDuration = mSlowDuration;
    clone->mSlowPercent = mSlowPercent;
    return clone;
}

void KneecapBusterAction::MarkVictim(Creature* victim)
{
    if (auto* effect = FindOrAddEffect<KneecapBusterEffect>(victim, "KneecapBuster", this, this))
    {
        effect->Extend(mSlowPercent, mSlowDuration);
    }
}

std::span<const LevelKey<KneecapBuster::Level>> KneecapBuster::LevelKeys()
{
    // Static, because the returned span points into this array after the call is over.
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},
        {"slowDuration", &Level::slowDuration},
        {"slowPercent", &Level::slowPercent},
    };
    return kKeys;
}

void KneecapBuster::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<KneecapBusterAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDamageBonus = values.damageBonus;
        action->mSlowDuration = values.slowDuration;
        action->mSlowPercent = values.slowPercent;
    }
}
