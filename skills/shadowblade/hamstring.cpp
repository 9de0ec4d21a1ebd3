/*
 * Strikes with the weapon's damage plus a bonus, then leaves a hamstring and perhaps a stun on a
 * victim that was hit and survived. SetLevel copies the level's values onto the bound action,
 * Clone carries them to each copy, and Land spends them. The slow and the damage on movement are
 * the work of HamstringEffect; Land only hands it the numbers.
 */
#include "skills/shadowblade/hamstring.h"

#include "creatures/creature.h"
#include "skills/effectGiving.h"
#include "skills/shadowblade/hamstringEffect.h"
#include "skills/skillRules.h"
#include "skills/stunEffect.h"

#include <algorithm>
#include <cassert>

HamstringAction::HamstringAction()
    : ShadowbladeBlow("Hamstring"), mDamageBonus(0.0f), mHamstringDuration(0.0f), mHamstringPercentSlow(0.0f),
      mHamstringDamageOnMove(0.0f), mStunDuration(0.0f)
{
}

Action* HamstringAction::Clone()
{
    auto* clone = new HamstringAction();
    CopyTo(*clone);
    // CopyTo is given no knowledge of these fields, so each is copied by hand; one left out would
    // be 0 in the clone.
    clone->mDamageBonus = mDamageBonus;
    clone->mHamstringDuration = mHamstringDuration;
    clone->mHamstringPercentSlow = mHamstringPercentSlow;
    clone->mHamstringDamageOnMove = mHamstringDamageOnMove;
    clone->mStunDuration = mStunDuration;
    return clone;
}

bool HamstringAction::CanUse(Creature* creature)
{
    return IsUsableWithMeleeWeapon(this, creature);
}

void HamstringAction::Land(Creature* executor, Creature* victim)
{
    TakeWeaponDamage(executor);
    AddPhysical(mDamageBonus);
    mDamage.mCritical = true;
    mHitFactor = HitFactorWithin(victim, kEscapeDistance);
    DeliverAttack(this, victim);
    // Tested after the delivery, since the blow itself may have killed the victim.
    if (mHitFactor == 0.0f || !victim->IsAlive())
    {
        return;
    }
    if (auto* effect = FindOrAddEffect<HamstringEffect>(victim, "Hamstring", nullptr, this))
    {
        effect->Refresh(mHamstringDamageOnMove, mHamstringPercentSlow, mHamstringDuration);
    }
    if (mStunDuration != 0.0f && !victim->ResistsStun(GetName()))
    {
        if (auto* stun = FindOrAddEffect<StunEffect>(victim, "Stun", nullptr, this))
        {
            stun->mFinished = false;
            // Counted from the stun's own clock, and never shortening it: at 2 of 3 seconds a new
            // stun of 2 moves the end to 4, while one of 0.5 leaves it at 3.
            stun->mDuration = std::max(stun->mDuration, stun->mElapsed + mStunDuration);
        }
    }
}

std::span<const LevelKey<Hamstring::Level>> Hamstring::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},
        {"hamstringDuration", &Level::hamstringDuration},
        {"hamstringPercentSlow", &Level::hamstringPercentSlow},
        {"hamstringDamageOnMove", &Level::hamstringDamageOnMove},
        {"stunDuration", &Level::stunDuration},
    };
    return kKeys;
}

void Hamstring::SetLevel(int level)
{
    Skill::SetLevel(level);
    // With no action bound the values are not copied anywhere.
    if (auto* action = BindAction<HamstringAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDamageBonus = values.damageBonus;
        action->mHamstringDuration = values.hamstringDuration;
        action->mHamstringPercentSlow = values.hamstringPercentSlow;
        action->mHamstringDamageOnMove = values.hamstringDamageOnMove;
        action->mStunDuration = values.stunDuration;
    }
}
