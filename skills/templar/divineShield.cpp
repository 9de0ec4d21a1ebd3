/*
 * Puts an effect on a friendly target that carries a pool of absorbable damage. The action's
 * Resolve creates or finds the effect and calls Reinforce, which attaches a modifier to the
 * creature and sets the pool and the end time. The modifier then cuts incoming damage in OnAction
 * and flags the effect as finished when the pool runs out. The effect's next Update takes the
 * modifier off again, and its destructor does so if that has not happened.
 */
#include "skills/templar/divineShield.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/effectGiving.h"
#include "skills/skillRules.h"
#include "skills/templar/templarRules.h"
#include "util/mathHelpers.h"

DivineShieldAction::DivineShieldAction() : Action("DivineShield"), mHealth(0.0f), mDuration(0.0f)
{
    mTargetKind = TARGET_SELF_OR_FRIEND;
}

Action* DivineShieldAction::Clone()
{
    auto* clone = new DivineShieldAction();
    CopyTo(*clone);
    clone->mHealth = mHealth;
    clone->mDuration = mDuration;
    return clone;
}

bool DivineShieldAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

// The Templar gets half the pool, 100 where an ally gets 200, but the full duration. Reinforce
// serves a new shield and a running one alike.
void DivineShieldAction::Resolve(Creature* executor, Creature* target)
{
    const float amount = target == executor ? 0.5f * mHealth : mHealth;
    AddOrExtendEffect<DivineShieldEffect>(target, "DivineShield", nullptr, this,
                                          [&](DivineShieldEffect& shield) { shield.Reinforce(amount, mDuration); });
    if (target != executor)
    {
        ReportSupport(1);
    }
}

bool DivineShieldAction::Update(float)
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

DivineShieldActionModifier::DivineShieldActionModifier() : ActionModifier("DivineShieldActionModifier"), mPool(0.0f) {}

// The event must be checked before the cast, because data is read as Damage for incoming damage
// only. The damage is changed in place, so the caller sees what is left of it.
void DivineShieldActionModifier::OnAction(Creature* creature, int event, Action*, void* data)
{
    if (event != MODIFIER_DAMAGE_IN || data == nullptr)
    {
        return;
    }
    auto& damage = *static_cast<Damage*>(data);
    const float total = damage.Total();
    // With a pool of 30 and a hit of 100 the scale is 1 - 0.3, so 70 goes through and the pool is
    // empty. A total above the pool is also above 0, which keeps the division valid.
    if (total > mPool)
    {
        damage.Scale(1.0f - Saturate(mPool / total));
        mPool = 0.0f;
    }
    else
    {
        // A hit of 40 on a pool of 100 is swallowed whole and leaves 60. A hit equal to the pool
        // also comes here and leaves exactly 0.
        mPool -= total;
        damage.Scale(0.0f);
    }
    if (mPool <= 0.0f && creature != nullptr)
    {
        if (Effect* shield = creature->GetEffect("DivineShield", nullptr))
        {
            // Only flagged here: detaching at once would take this modifier off the creature while
            // it is still being called.
            shield->mFinished = true;
        }
    }
}

DivineShieldEffect::DivineShieldEffect(Creature* creature, Action* source)
    : Effect("DivineShield", creature, source), mModifier(nullptr), mPlaying(false)
{
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("DivineShieldEffect", 1.0f);
        mPlaying = true;
    }
}

DivineShieldEffect::~DivineShieldEffect()
{
    Detach();
}

// Called from both Update and the destructor; the null pointer left at the end makes a second call
// do nothing.
void DivineShieldEffect::Detach()
{
    if (mModifier == nullptr)
    {
        return;
    }
    Creature* creature = mCreature.Get();
    // The creature may be gone or have dropped the modifier already. The effect's own reference is
    // released either way.
    if (creature != nullptr && creature->HasActionModifier(mModifier))
    {
        creature->RemoveActionModifier(mModifier);
    }
    mModifier->Release();
    mModifier = nullptr;
}

void DivineShieldEffect::Reinforce(float amount, float duration)
{
    Creature* creature = mCreature.Get();
    if (mModifier == nullptr && creature != nullptr)
    {
        mModifier = new DivineShieldActionModifier();
        creature->AddActionModifier(mModifier);
    }
    // Pools do not add up: 50 left and a new 80 give 80, while 80 left and a new 50 stay 80.
    if (mModifier != nullptr && mModifier->mPool < amount)
    {
        mModifier->mPool = amount;
    }
    // mDuration counts from the effect's start, so the elapsed time is added: a duration of 10
    // given after 4 seconds sets it to 14.
    if (mDuration < mElapsed + duration)
    {
        mDuration = mElapsed + duration;
    }
}

bool DivineShieldEffect::Update(float)
{
    if (!IsRunningOnServer() || !mFinished)
    {
        return !mFinished;
    }
    Detach();
    if (mPlaying)
    {
        mPlaying = false;
        mCreature->StopAnimationScript("DivineShieldEffect");
    }
    return false;
}

std::span<const LevelKey<DivineShield::Level>> DivineShield::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"health", &Level::health},
        {"duration", &Level::duration},
    };
    return kKeys;
}

void DivineShield::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<DivineShieldAction>(mAction))
    {
        action->mHealth = mLevels[mLevel - 1].health;
        action->mDuration = mLevels[mLevel - 1].duration;
    }
}
