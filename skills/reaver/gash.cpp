/*
 * Delivers one critical blow with a bonus when the casting time has passed, and makes a surviving
 * target bleed if it was hit. Start records the target's position, which Update compares with the
 * current one to tell a hit from a dodge. All of it happens on the server.
 */
#include "skills/reaver/gash.h"

#include "creatures/creature.h"
#include "skills/reaver/reaverRules.h"

namespace
{
// A target that stepped this far from where it stood when the blow began
// is missed.
constexpr float kDodgeDistance = 3.5f;
} // namespace

GashAction::GashAction() : Attack("Gash")
{
    mTargetKind = TARGET_ENEMY;
}

Action* GashAction::Clone()
{
    auto* clone = new GashAction();
    CopyTo(*clone);
    return clone;
}

bool GashAction::Start(Creature* executor, const ActionTarget& target)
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
    executor->PlayAnimationScriptByName("Gash", 1.0f);
    return true;
}

bool GashAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr || mEnded)
    {
        return false;
    }
    if (mElapsed < mCastingTime)
    {
        CheckTargetLost();
    }
    // CheckTargetLost can end the action in this same tick, so mEnded is tested again before the
    // blow.
    if (!mEnded && HasPassed(mCastingTime))
    {
        Creature* target = mTarget.GetCreature();
        if (target == nullptr)
        {
            End(END_DONE);
            return false;
        }
        const auto* level = static_cast<const Gash::Level*>(mLevel);
        Damage& damage = GetDamage();
        // The bonus goes into the action's damage in place, so it must be added only once; the
        // branch ends the action for that reason too. Without a level the blow lands with no bonus
        // and no bleed.
        AddPhysicalThirds(damage, level != nullptr ? level->damageBonus : 0.0f);
        damage.mCritical = true;
        mHitFactor = IsCloserThan(target->mPosition, mRecordedPosition, kDodgeDistance) ? 1.0f : 0.0f;
        DeliverAttack(this, target);
        if (mHitFactor != 0.0f && target->IsAlive() && level != nullptr)
        {
            // Passing true refreshes a bleed from any source instead of adding one beside it.
            RefreshBleed(target, this, true, level->bleedDamagePerSecond, 0.0f, level->bleedDuration);
        }
        End(END_DONE);
    }
    return !mEnded;
}

std::span<const LevelKey<Gash::Level>> Gash::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},
        {"bleedDamagePerSecond", &Level::bleedDamagePerSecond},
        {"bleedDuration", &Level::bleedDuration},
    };
    return kKeys;
}

void Gash::SetLevel(int level)
{
    Skill::SetLevel(level);
    BindAction<GashAction>(mAction);
}
