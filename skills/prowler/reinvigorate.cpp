/*
 * Casts a timed regeneration bonus on a friend or on the caster. SetLevel writes the level's
 * numbers into the action, Clone carries them over, Start begins the cast on the server and Update
 * hands out the effect once the casting time has passed. The bonus lives on in the effect, so the
 * action ends in the same update that gives it.
 */
#include "skills/prowler/reinvigorate.h"

#include "creatures/creature.h"
#include "skills/effectGiving.h"
#include "skills/prowler/reinvigorateEffect.h"

#include <algorithm>
#include <cassert>

namespace
{
// The shortest reach of the cast: a friend at arm's length is always in it.
constexpr float kMinimumRange = 2.0f;
// Cast on oneself, the bonuses are halved.
constexpr float kSelfShare = 0.5f;
} // namespace

ReinvigorateAction::ReinvigorateAction()
    : Action("Reinvigorate"), mDuration(0.0f), mStaminaRegenerationBonus(0.0f), mHealthRegenerationBonus(0.0f)
{
    mTargetKind = TARGET_SELF_OR_FRIEND;
    mCooldownOnUse = false;
    mCooldownOnEnd = true;
}

// The fields of this class are copied by hand after CopyTo. A new one needs a line here and in
// SetLevel, or clones keep the constructor's zero.
Action* ReinvigorateAction::Clone()
{
    auto* clone = new ReinvigorateAction();
    CopyTo(*clone);
    clone->mDuration = mDuration;
    clone->mStaminaRegenerationBonus = mStaminaRegenerationBonus;
    clone->mHealthRegenerationBonus = mHealthRegenerationBonus;
    return clone;
}

bool ReinvigorateAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    StartBase(executor, target);
    executor->PlayAnimationScriptByName("Reinvigorate", 1.0f);
    return true;
}

bool ReinvigorateAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return false;
    }
    Creature* target = mTarget.GetCreature();
    // The block below uses target without a null test, so it relies on this one running first and
    // on End setting mEnded.
    if (!mEnded && (target == nullptr || !target->IsAlive()))
    {
        End(END_INTERRUPTED);
    }
    if (!mEnded && mElapsed > mCastingTime)
    {
        target->PlayAnimationScriptByName("Reinvigorated", 1.0f);
        // A bonus of 40 gives a friend 40 and the caster 20; the duration is not halved.
        const float share = target == executor ? kSelfShare : 1.0f;
        if (auto* effect = FindOrAddEffect<ReinvigorateEffect>(target, "Reinvigorate", nullptr, this))
        {
            effect->Refresh(share * mHealthRegenerationBonus, share * mStaminaRegenerationBonus, mDuration);
        }
        if (target != executor)
        {
            ReportSupport(1);
        }
        End(END_DONE);
    }
    return !mEnded;
}

std::span<const LevelKey<Reinvigorate::Level>> Reinvigorate::LevelKeys()
{
    // Static storage keeps the returned span valid after the call.
    static constexpr LevelKey<Level> kKeys[] = {
        {"duration", &Level::duration},
        {"staminaRegenerationBonus", &Level::staminaRegenerationBonus},
        {"healthRegenerationBonus", &Level::healthRegenerationBonus},
    };
    return kKeys;
}

void Reinvigorate::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<ReinvigorateAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDuration = values.duration;
        action->mStaminaRegenerationBonus = values.staminaRegenerationBonus;
        action->mHealthRegenerationBonus = values.healthRegenerationBonus;
        // Raises a short range and leaves a longer one alone: 0 becomes 2, 10 stays 10.
        action->mRange = std::max(action->mRange, kMinimumRange);
    }
}
