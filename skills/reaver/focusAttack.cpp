/*
 * Delivers a single critical blow once the casting time has passed, then ends. Start records the
 * target's position on the server, and Update builds the damage from the bone blades or the first
 * active weapon, adds the bonuses, checks for a dodge and may leave a bleed through the shared
 * Reaver rules.
 */
#include "skills/reaver/focusAttack.h"

#include "creatures/creature.h"
#include "skills/reaver/reaverRules.h"
#include "skills/skillRules.h"

namespace
{
// Measured from the target's position at Start; moving exactly this far already counts as a dodge.
constexpr float kDodgeDistance = 3.5f;
} // namespace

FocusAttackAction::FocusAttackAction() : Attack("FocusAttack")
{
    mTargetKind = TARGET_ENEMY;
    mEndsOnDeath = true;
}

Action* FocusAttackAction::Clone()
{
    auto* clone = new FocusAttackAction();
    CopyTo(*clone);
    return clone;
}

bool FocusAttackAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    if (Creature* victim = mTarget.GetCreature())
    {
        mRecordedPosition = victim->mPosition;
    }
    executor->PlayAnimationScriptByName("FocusAttack", 1.0f);
    return true;
}

bool FocusAttackAction::Update(float)
{
    Creature* executor = BeginBlowUpdate(*this);
    if (executor == nullptr)
    {
        return false;
    }
    const auto* level = static_cast<const FocusAttack::Level*>(mLevel);
    if (!mEnded && HasPassed(mCastingTime))
    {
        Creature* target = mTarget.GetCreature();
        // Without a target or a level there is nothing to strike with, so the action ends with no
        // blow.
        if (target == nullptr || level == nullptr)
        {
            End(END_DONE);
        }
        else
        {
            const float blade = GetPlayingBladeDamage(executor);
            if (blade >= 0.0f)
            {
                // The blades replace the weapon's blow, elements and all.
                mDamage = Damage();
                mDamage.ClearAmounts();
                SetPhysicalThirds(mDamage, blade);
            }
            else
            {
                mDamage = executor->GetWeaponDamage(executor->GetActiveWeapons().first);
            }
            AddPhysicalThirds(mDamage, level->damageBonus);
            mDamage.mCritical = true;
            // Both bonuses add up: 30 and 15 against an incapacitated target put 10 and then 5 on
            // each physical part.
            if (target->mIncapacitated > 0)
            {
                AddPhysicalThirds(mDamage, level->incapacitatedDamageBonus);
            }
            mHitFactor = IsCloserThan(target->mPosition, mRecordedPosition, kDodgeDistance) ? 1.0f : 0.0f;
            DeliverAttack(this, target);
            // The chance is drawn only for a hit, and life is tested after delivery because the
            // blow may have killed the target. Passing false keeps to this action's own bleed, so
            // bleeds from other sources are not refreshed.
            if (mHitFactor != 0.0f && RandomFraction() < level->bleedChance && target->IsAlive())
            {
                RefreshBleed(target, this, false, level->bleedDamagePerSecond, 0.0f, level->bleedDuration);
            }
            End(END_DONE);
        }
    }
    // Ending by the casting time means the blow was cut off, so its animation stops; after a later
    // end it plays out.
    if (mEnded && mElapsed <= mCastingTime)
    {
        executor->StopAnimationScript("FocusAttack");
    }
    return !mEnded;
}

std::span<const LevelKey<FocusAttack::Level>> FocusAttack::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},
        {"bleedChance", &Level::bleedChance},
        {"bleedDamagePerSecond", &Level::bleedDamagePerSecond},
        {"bleedDamageOnMove", &Level::bleedDamageOnMove},
        {"bleedDuration", &Level::bleedDuration},
        {"incapacitatedDamageBonus", &Level::incapacitatedDamageBonus},
    };
    return kKeys;
}

void FocusAttack::SetLevel(int level)
{
    Skill::SetLevel(level);
    BindAction<FocusAttackAction>(mAction);
}
