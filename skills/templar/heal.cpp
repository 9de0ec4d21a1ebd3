/*
 * Restores health at once and, where the level provides it, keeps restoring it through an effect
 * on the target. The action's Update drives the cast and calls Resolve on completion, which adds
 * the instant part and then creates or strengthens a HealEffect. That effect adds its share at
 * each server update until it is finished. Both ways go through AddHealth, which holds the health
 * within its limits.
 */
#include "skills/templar/heal.h"

#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "skills/effectGiving.h"
#include "skills/skillRules.h"
#include "skills/templar/templarRules.h"

namespace
{
// Health is kept between 0 and the maximum: 90 of 100 plus 25 gives 100, and the excess is lost.
void AddHealth(Creature* creature, float amount)
{
    Pool& health = creature->mHealth;
    health.current += amount;
    if (health.current > health.maximum)
    {
        health.current = health.maximum;
    }
    if (health.current < 0.0f)
    {
        health.current = 0.0f;
    }
}
} // namespace

HealAction::HealAction()
    : Action("Heal"), mInstantEffect(0.0f), mEffectPerSecond(0.0f), mOverTimeDuration(0.0f), mSelfFactor(0.0f)
{
    mTargetKind = TARGET_SELF_OR_FRIEND;
}

Action* HealAction::Clone()
{
    auto* clone = new HealAction();
    CopyTo(*clone);
    clone->mInstantEffect = mInstantEffect;
    clone->mEffectPerSecond = mEffectPerSecond;
    clone->mOverTimeDuration = mOverTimeDuration;
    clone->mSelfFactor = mSelfFactor;
    return clone;
}

bool HealAction::IsValidTarget(const ActionTarget& target)
{
    Creature* creature = target.GetCreature();
    Creature* executor = GetExecutor();
    // A self cast may come without a creature in its target, so the executor stands in for it.
    if (creature == nullptr && target.mKind == TARGET_SELF)
    {
        creature = executor;
    }
    return creature != nullptr && executor != nullptr && (creature == executor || executor->IsAlly(creature)) &&
           !creature->mInanimate && creature->IsAlive();
}

bool HealAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartAimedCast(*this, executor, target);
}

void HealAction::Resolve(Creature* executor, Creature* target)
{
    // The target can die while the cast runs, and a heal must not put health back on a dead
    // creature.
    if (!target->IsAlive())
    {
        return;
    }
    const bool self = target == executor;
    if (!self)
    {
        ReportSupport(1);
    }
    target->PlayAnimationScriptByName("Healed", 1.0f);
    // The self factor is a plain multiplier: 0.5 turns an instant effect of 100 into 50 for the
    // Templar. The rate below is scaled the same way, the duration is not.
    AddHealth(target, self ? mInstantEffect * mSelfFactor : mInstantEffect);
    if (mEffectPerSecond <= 0.0f)
    {
        return;
    }
    auto* effect = FindOrAddEffect<HealEffect>(target, "Heal", nullptr, this);
    if (effect == nullptr)
    {
        return;
    }
    const float rate = self ? mEffectPerSecond * mSelfFactor : mEffectPerSecond;
    // Rates do not stack. With 8 per second running, a new heal of 5 leaves the 8 in place, and
    // the 8 then also holds for any time added below.
    if (effect->mHealthPerSecond < rate)
    {
        effect->mHealthPerSecond = rate;
    }
    // The end is measured from the effect's start: 6 more seconds given after 3 have passed make a
    // duration of 9. An end that is already later stays.
    if (effect->mDuration < effect->mElapsed + mOverTimeDuration)
    {
        effect->mDuration = effect->mElapsed + mOverTimeDuration;
    }
    // An effect found on the creature may already be flagged as finished. Without this reset it
    // would end at its next update and the new heal would be lost with it.
    effect->mFinished = false;
}

bool HealAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return false;
    }
    Creature* target = GetFriendlyCastTarget(*this);
    if (AdvanceFriendlyCast(*this, target))
    {
        Resolve(executor, target);
        End(END_DONE);
    }
    return !mEnded;
}

HealEffect::HealEffect(Creature* creature, Action* source) : Effect("Heal", creature, source), mHealthPerSecond(0.0f) {}

bool HealEffect::Update(float dt)
{
    Creature* creature = mCreature.Get();
    if (IsRunningOnServer() && creature != nullptr && !mFinished)
    {
        // Scaled by the time step, so the healing does not depend on the update rate: 20 per
        // second over 0.1 seconds adds 2.
        AddHealth(creature, dt * mHealthPerSecond);
    }
    return !mFinished;
}

std::span<const LevelKey<Heal::Level>> Heal::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"instantEffect", &Level::instantEffect},
        {"overTimeDuration", &Level::overTimeDuration},
        {"overTimeEffect", &Level::overTimeEffect},
        {"percentSelfHeal", &Level::percentSelfHeal},
    };
    return kKeys;
}

// The names change on the way: overTimeEffect becomes the rate per second and percentSelfHeal the
// self factor, taken over without dividing by 100.
void Heal::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<HealAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mInstantEffect = values.instantEffect;
        action->mEffectPerSecond = values.overTimeEffect;
        action->mOverTimeDuration = values.overTimeDuration;
        action->mSelfFactor = values.percentSelfHeal;
    }
}
