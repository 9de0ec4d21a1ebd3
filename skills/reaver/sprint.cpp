/*
 * Speeds the executor up for a while and turns steady running into a bonus for its next blow. On
 * the server Update attaches the speed modifier and a marker after the casting time, then measures
 * each tick's step to drain stamina and add up the moving time. BuildDamageBonus turns that time
 * into a SprintDamageBonusEffect, whose action modifier raises one blow and marks the effect
 * finished. Stop takes off the speed modifier and the marker, but leaves the damage bonus to run
 * out by itself.
 */
#include "skills/reaver/sprint.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/effectGiving.h"
#include "skills/namedEffect.h"
#include "skills/reaver/reaverRules.h"
#include "skills/skillRules.h"
#include "skills/speedBonusModifier.h"
#include "util/string.h"
#include "world/serverInterface.h"

#include <cmath>

namespace
{
// A step shorter than this in a tick is standing still.
constexpr float kMovedDistance = 0.01f;
// The bonus outlasts the last moving tick by this much.
constexpr float kBonusLinger = 0.75f;
} // namespace

SprintAction::SprintAction()
    : Action("Sprint"), mMovementSpeedBonus(0.0f), mDuration(0.0f), mStaminaDrainOnMove(0.0f),
      mMinDamageBonusTime(0.0f), mMaxDamageBonusTime(0.0f), mMinDamageBonus(0.0f), mMaxDamageBonus(0.0f),
      mMovingTime(0.0f), mBonusModifier(nullptr), mMarker(nullptr), mStopped(false)
{
    mTargetKind = TARGET_SELF;
    mEndsOnDeath = true;
    mCooldownOnEnd = true;
    mCooldownOnUse = false;
}

SprintAction::~SprintAction()
{
    // Covers an action destroyed before Update could stop it; after a normal end this does
    // nothing.
    Stop();
}

Action* SprintAction::Clone()
{
    auto* clone = new SprintAction();
    CopyTo(*clone);
    // The level's numbers live in the action, so the copy needs them. The moving time and the
    // attached objects start fresh.
    clone->mMovementSpeedBonus = mMovementSpeedBonus;
    clone->mDuration = mDuration;
    clone->mStaminaDrainOnMove = mStaminaDrainOnMove;
    clone->mMinDamageBonusTime = mMinDamageBonusTime;
    clone->mMaxDamageBonusTime = mMaxDamageBonusTime;
    clone->mMinDamageBonus = mMinDamageBonus;
    clone->mMaxDamageBonus = mMaxDamageBonus;
    clone->mLastPosition = mLastPosition;
    return clone;
}

bool SprintAction::IsActiveOn(Creature* creature)
{
    return IsPlayingOn(this, creature);
}

bool SprintAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool SprintAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    executor->PlayAnimationScriptByName("Sprint", 1.0f);
    // Gives Update a point to measure the first step from.
    mLastPosition = executor->mPosition;
    return true;
}

void SprintAction::Stop()
{
    if (mStopped)
    {
        return;
    }
    mStopped = true;
    Creature* executor = GetExecutor();
    // Set only once the sprint took effect, so a sprint ended during casting leaves the move
    // animation alone.
    if (mBonusModifier != nullptr)
    {
        // The modifier may already be off the creature. The action's own reference is released
        // either way.
        if (executor != nullptr && executor->HasBonusModifier(mBonusModifier))
        {
            executor->RemoveBonusModifier(mBonusModifier);
        }
        mBonusModifier->Release();
        mBonusModifier = nullptr;
        if (executor != nullptr)
        {
            executor->SetMoveAnimationScript("Move");
        }
    }
    if (mMarker != nullptr)
    {
        if (executor != nullptr && executor->HasEffect(mMarker))
        {
            executor->RemoveEffect(mMarker);
        }
        mMarker->Release();
        mMarker = nullptr;
    }
}

void SprintAction::BuildDamageBonus(Creature* executor)
{
    auto* bonus = FindOrAddEffect<SprintDamageBonusEffect>(executor, "SprintDamageBonus", nullptr, this);
    // An effect that has already detached has no modifier left and cannot be used again; a later
    // moving tick tries anew.
    if (bonus == nullptr || bonus->mModifier == nullptr)
    {
        return;
    }
    float amount = mMaxDamageBonus;
    if (mMovingTime <= mMaxDamageBonusTime)
    {
        // Grows in a straight line between the two times. With times 1 and 3 and bonuses 10 and
        // 30, moving for 2 gives 10 + 0.5 * 20 = 20, and past 3 it stays at 30. Update calls this
        // only past the minimum time, so the divisor is above 0 here.
        amount =
            mMinDamageBonus + SafeDivide(mMovingTime - mMinDamageBonusTime, mMaxDamageBonusTime - mMinDamageBonusTime) *
                                  (mMaxDamageBonus - mMinDamageBonus);
    }
    bonus->mModifier->mBonus = amount;
    // A bonus that is finished but not yet detached is put to use again.
    bonus->mFinished = false;
    // The duration counts from the effect's start, so it is pushed ahead on each moving tick: at
    // 4.0 elapsed it becomes 4.75.
    bonus->mDuration = bonus->mElapsed + kBonusLinger;
}

bool SprintAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return !mEnded;
    }
    if (mStopped)
    {
        return false;
    }
    ServerInterface* server = GetServer();
    if (!mEnded && HasPassed(mCastingTime))
    {
        mBonusModifier = new SpeedBonusModifier("SprintBonusModifier", mMovementSpeedBonus);
        executor->AddBonusModifier(mBonusModifier);
        // Unlike a marker released right after adding, this one keeps the action's reference,
        // which Stop gives back.
        mMarker = new NamedEffect("Sprint", executor, false);
        mMarker->mSource = this;
        executor->AddEffect(mMarker);
        if (server != nullptr)
        {
            server->SendActionCooldown(this, mDuration, mDuration);
        }
        executor->SetMoveAnimationScript("SprintMove");
    }
    // Steps are measured only after the casting; the first one reaches back to the position
    // recorded in Start.
    if (!mEnded && mElapsed >= mCastingTime)
    {
        const Vector3 step = executor->mPosition - mLastPosition;
        mLastPosition = executor->mPosition;
        if (std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z) > kMovedDistance)
        {
            mMovingTime += dt;
            if (mMaxDamageBonus > 0.0f && mMovingTime > mMinDamageBonusTime)
            {
                BuildDamageBonus(executor);
            }
            if (mStaminaDrainOnMove != 0.0f)
            {
                Pool& stamina = executor->mStamina;
                // The regeneration rate is added to the drain, so that regenerating at that rate
                // does not make up for it. A rate of 2 and a drain of 5 take 0.7 in a tick of 0.1.
                stamina.current -= (executor->mAttributes[ATTRIBUTE_STAMINA_REGENERATION] + mStaminaDrainOnMove) * dt;
                stamina.current = stamina.current < 0.0f ? 0.0f : stamina.current;
                stamina.current = stamina.current > stamina.maximum ? stamina.maximum : stamina.current;
                // The exact comparison works because the clamp above sets precisely 0.
                if (stamina.current == 0.0f)
                {
                    End(END_DONE);
                }
            }
        }
        else
        {
            // One tick of standing still loses the whole run-up, though a bonus already built
            // lingers.
            mMovingTime = 0.0f;
        }
    }
    // As with the cooldown sent above, the duration leaves out the casting time; 0 means no time
    // limit.
    if (!mEnded && mDuration != 0.0f && mCastingTime + mDuration <= mElapsed)
    {
        End(END_DONE);
    }
    if (!mEnded)
    {
        return true;
    }
    Stop();
    executor->StopAnimationScript("Sprint");
    if (server != nullptr)
    {
        server->SendActionEnded(executor, this);
        server->SendActionCooldown(this, 0.0f, 0.0f);
    }
    return false;
}

SprintDamageBonusEffect::SprintDamageBonusEffect(Creature* creature, Action* source)
    : Effect("SprintDamageBonus", creature, source), mModifier(nullptr)
{
    mTimed = true;
    // Only the server changes damage, so elsewhere mModifier stays null.
    if (IsRunningOnServer())
    {
        mModifier = new SprintDamageBonusActionModifier(this);
        creature->AddActionModifier(mModifier);
    }
}

SprintDamageBonusEffect::~SprintDamageBonusEffect()
{
    Detach();
}

void SprintDamageBonusEffect::Detach()
{
    if (mModifier == nullptr)
    {
        return;
    }
    if (Creature* creature = mCreature.Get())
    {
        creature->RemoveActionModifier(mModifier);
    }
    // The modifier points back without holding the effect. Clearing the pointer before the release
    // keeps a modifier that is still referenced elsewhere from reaching a destroyed effect.
    mModifier->mEffect = nullptr;
    mModifier->Release();
    mModifier = nullptr;
}

bool SprintDamageBonusEffect::Update(float)
{
    if (mFinished)
    {
        // Whether spent or run out, the effect takes its modifier off the creature before it
        // reports that it is done.
        Detach();
    }
    return !mFinished;
}

SprintDamageBonusActionModifier::SprintDamageBonusActionModifier(SprintDamageBonusEffect* effect)
    : ActionModifier("SprintDamageBonusActionModifier"), mBonus(0.0f), mEffect(effect)
{
}

void SprintDamageBonusActionModifier::OnAction(Creature*, int event, Action* action, void* data)
{
    if (event != MODIFIER_DAMAGE_OUT || action == nullptr || data == nullptr || mEffect == nullptr ||
        mEffect->mFinished)
    {
        return;
    }
    const char* name = action->GetName();
    // Only actions with these two names use the bonus, so Flurry and Gash neither gain from it nor
    // spend it.
    if (!String::TextEqualsNoCase(name, "Attack") && !String::TextEqualsNoCase(name, "FocusAttack"))
    {
        return;
    }
    auto* damage = static_cast<Damage*>(data);
    if (damage->mKind != DAMAGE_WEAPON)
    {
        return;
    }
    // Changes the caller's damage through data, before the blow is dealt. Marking the effect
    // finished afterwards keeps a second blow from using it before the effect's Update detaches
    // the modifier.
    AddPhysicalThirds(*damage, mBonus);
    damage->mCritical = true;
    // One blow spends it.
    mEffect->mFinished = true;
}

// The prototype exists only while it is one of the owner's skill actions, and
// that list holds its one reference.
Sprint::~Sprint() = default;

std::span<const LevelKey<Sprint::Level>> Sprint::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"movementSpeedBonus", &Level::movementSpeedBonus}, {"duration", &Level::duration},
        {"staminaDrainOnMove", &Level::staminaDrainOnMove}, {"minDamageBonusTime", &Level::minDamageBonusTime},
        {"maxDamageBonusTime", &Level::maxDamageBonusTime}, {"minDamageBonus", &Level::minDamageBonus},
        {"maxDamageBonus", &Level::maxDamageBonus},
    };
    return kKeys;
}

void Sprint::SetLevel(int level)
{
    Skill::SetLevel(level);
    // The prototype gets the numbers here and hands them on in Clone, so a sprint already under
    // way keeps its old ones.
    if (auto* action = BindAction<SprintAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mMovementSpeedBonus = values.movementSpeedBonus;
        action->mDuration = values.duration;
        action->mStaminaDrainOnMove = values.staminaDrainOnMove;
        action->mMinDamageBonusTime = values.minDamageBonusTime;
        action->mMaxDamageBonusTime = values.maxDamageBonusTime;
        action->mMinDamageBonus = values.minDamageBonus;
        action->mMaxDamageBonus = values.maxDamageBonus;
    }
}
