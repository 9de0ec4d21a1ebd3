/*
 * Plays a channelled area attack on a fixed spot. SetLevel fills the action's numbers, Clone
 * copies them into the instance that plays, and Start pins the executor with three counters. Once
 * the casting time is over, Update attaches a modifier and counts down to each Volley, which
 * damages and slows the creatures in the area and ends the action after the last one. The modifier
 * ends it early when the executor starts another action. CleanUp undoes the pinning and is reached
 * from the last Update or from the destructor.
 */
#include "skills/prowler/suppressiveFire.h"

#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "skills/effectGiving.h"
#include "skills/prowler/prowlerRules.h"
#include "skills/prowler/suppressedEffect.h"
#include "skills/skillRules.h"
#include "util/log.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cassert>

SuppressiveFireActionModifier::SuppressiveFireActionModifier() : ActionModifier("SuppressiveFireActionModifier") {}

void SuppressiveFireActionModifier::OnAction(Creature* creature, int event, Action* action, void*)
{
    if (event != MODIFIER_ACTION_STARTED || action == nullptr || !action->IsRunningOnServer())
    {
        return;
    }
    Action* firing = creature->GetPlayingAction("SuppressiveFire", -1);
    // The start of the fire itself can be reported here too; without the second test it would end
    // itself.
    if (firing != nullptr && firing != action)
    {
        firing->End(END_DONE);
    }
}

SuppressiveFireAction::SuppressiveFireAction()
    : Action("SuppressiveFire"), mNumberOfVolleys(0), mInterval(0.0f), mTimeBeforeFirstHit(0.0f),
      mTargetAreaRadius(0.0f), mSlowDuration(0.0f), mSlowPercent(0.0f), mDamageAmount(0.0f), mVolleysFired(0),
      mTimeToNextVolley(0.0f), mCountersRaised(true), mModifier(nullptr)
{
    mTargetKind = TARGET_AREA;
    mEndsOnDeath = true;
    mInterruptibleAfterCasting = true;
    mCooldownOnUse = false;
    mCooldownOnEnd = true;
}

SuppressiveFireAction::~SuppressiveFireAction()
{
    // Only a playing clone pinned its Prowler; one dropped without its last
    // update still lets go.
    if (mClonedFrom != nullptr)
    {
        CleanUp(GetExecutor());
    }
}

// Copies only the numbers of the level. The volley count, the countdown and the modifier keep
// their constructor values, so each clone begins a fresh channel.
Action* SuppressiveFireAction::Clone()
{
    auto* clone = new SuppressiveFireAction();
    CopyTo(*clone);
    clone->mNumberOfVolleys = mNumberOfVolleys;
    clone->mInterval = mInterval;
    clone->mTimeBeforeFirstHit = mTimeBeforeFirstHit;
    clone->mTargetAreaRadius = mTargetAreaRadius;
    clone->mSlowDuration = mSlowDuration;
    clone->mSlowPercent = mSlowPercent;
    clone->mDamageAmount = mDamageAmount;
    return clone;
}

bool SuppressiveFireAction::CanUse(Creature* creature)
{
    // One creature can run only one such channel at a time, which lets the modifier find it by
    // name.
    if (creature == nullptr || creature->HasPlayingAction("SuppressiveFire"))
    {
        return false;
    }
    return Action::CanUse(creature);
}

bool SuppressiveFireAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    // Both checks come before the counters are touched, so a refused start has raised none of them
    // here.
    if (!PassesCompanionCheck(this, executor, target, false) || !StartBase(executor, target))
    {
        return false;
    }
    // These are counters and not flags, so other causes can pin the same creature at the same
    // time. CleanUp must lower exactly these three.
    ++executor->mImmobilized;
    ++executor->mDisarmed;
    ++executor->mTurnLocked;
    if (AnimationScript* script = executor->GetAnimationScript("SuppressiveFire", false))
    {
        // The script gets a copy of the target with the executor's facing; mTarget itself stays
        // unchanged, because the volleys take their centre from it.
        ActionTarget aim = mTarget;
        aim.mDirection = executor->mRotation;
        script->SetTarget(aim);
        executor->PlayAnimationScript(script, 1.0f);
    }
    executor->SetIdleAnimationScript("SuppressiveFireIdle");
    return true;
}

void SuppressiveFireAction::Volley(Creature* executor)
{
    // The list holds smart pointers, so a creature stays valid through its turn even if the damage
    // removes it from the world.
    for (const SmartPointer<Creature>& held :
         CopyCreaturesInRange(*executor->mWorld, Sphere(mTarget.mPosition, mTargetAreaRadius), nullptr))
    {
        Creature* creature = held.Get();
        // Only allies and the dead are passed over, so creatures that are neither friend nor enemy
        // are hit as well.
        if (executor->IsAlly(creature) || !creature->IsAlive())
        {
            continue;
        }
        Damage damage;
        // The amount is spread evenly over the three physical parts: 90 becomes 30, 30 and 30.
        const float third = mDamageAmount * (1.0f / 3.0f);
        damage.mPhysical = Vector3(third, third, third);
        damage.mLethal = true;
        damage.mCritical = false;
        damage.mKind = DAMAGE_WEAPON;
        creature->TakeDamage(damage, executor, this, nullptr);
        AddOrExtendEffect<SuppressedEffect>(creature, "Suppressed", nullptr, this,
                                            [this](SuppressedEffect& suppressed)
                                            { suppressed.Extend(mSlowPercent, mSlowPercent, mSlowDuration); });
    }
    // The countdown restarts from the full interval and drops any overshoot, so one update fires
    // at most one volley, however large dt is.
    mTimeToNextVolley = mInterval;
    ++mVolleysFired;
    // The test is for equality after counting up, so it needs at least one volley: with 0 the
    // count would go from 1 upwards and never match. ReadLevelRest keeps that minimum.
    if (mVolleysFired == mNumberOfVolleys)
    {
        End(END_DONE);
    }
}

// The modifier and the counters are undone separately, because a channel stopped during casting
// has no modifier yet but has pinned its executor. Each half clears its own mark, so a second call
// from the destructor does not repeat it.
void SuppressiveFireAction::CleanUp(Creature* executor)
{
    if (mModifier != nullptr)
    {
        if (executor != nullptr && executor->HasActionModifier(mModifier))
        {
            executor->RemoveActionModifier(mModifier);
        }
        mModifier->Release();
        mModifier = nullptr;
        if (executor != nullptr && executor->mWorld != nullptr && executor->IsRunningOnServer())
        {
            if (ServerInterface* server = executor->GetServer())
            {
                server->SendActionCooldown(this, 0.0f, 0.0f);
            }
        }
    }
    if (mCountersRaised && executor != nullptr)
    {
        --executor->mImmobilized;
        --executor->mDisarmed;
        --executor->mTurnLocked;
        executor->StopAnimationScript("SuppressiveFire");
        if (executor->mWorld != nullptr && executor->IsRunningOnServer())
        {
            if (ServerInterface* server = executor->GetServer())
            {
                server->SendActionEnded(executor, this);
            }
        }
    }
    mCountersRaised = false;
    // The idle script is put back only if it is still the one set by Start; one set since then by
    // something else stays.
    if (executor != nullptr && executor->mIdleScriptName.Equals("SuppressiveFireIdle"))
    {
        executor->SetIdleAnimationScript("Idle");
    }
}

bool SuppressiveFireAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    // This side only mirrors the channel on the creature once casting is over and clears it at the
    // end; volleys and counters belong to the server.
    if (!IsRunningOnServer())
    {
        if (mElapsed > mCastingTime)
        {
            executor->SetChannelingAction(mEnded ? nullptr : this);
        }
        return !mEnded;
    }
    if (!mEnded && mElapsed > mCastingTime)
    {
        // A missing modifier also marks the first update after casting, so this setup runs once
        // per channel.
        if (mModifier == nullptr)
        {
            // The first volley has its own delay, so the gaps number one less than the volleys: a
            // delay of 0.5, an interval of 0.4 and 6 volleys give 0.5 + 0.4 * 5 = 2.5.
            const float channel = mTimeBeforeFirstHit + mInterval * float(mNumberOfVolleys - 1);
            if (ServerInterface* server = executor->GetServer())
            {
                server->SendActionCooldown(this, channel, channel);
            }
            mModifier = new SuppressiveFireActionModifier();
            executor->AddActionModifier(mModifier);
            mTimeToNextVolley = mTimeBeforeFirstHit;
        }
        mTimeToNextVolley -= dt;
        if (mTimeToNextVolley <= 0.0f)
        {
            Volley(executor);
        }
    }
    // Checked after the volley, so an end reached there is cleaned up in the same update.
    if (mEnded)
    {
        CleanUp(executor);
    }
    return !mEnded;
}

// The table is static, so the returned span stays valid after the call. A new number in Level
// needs a row here, a line in SetLevel and one in Clone.
std::span<const LevelKey<SuppressiveFire::Level>> SuppressiveFire::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"numberOfVolleys", &Level::numberOfVolleys},
        {"interval", &Level::interval},
        {"timeBeforeFirstHit", &Level::timeBeforeFirstHit},
        {"targetAreaRadius", &Level::targetAreaRadius},
        {"slowDuration", &Level::slowDuration},
        {"slowPercent", &Level::slowPercent},
        {"damage", &Level::damage},
    };
    return kKeys;
}

void SuppressiveFire::ReadLevelRest(XMLNode&, Level& level, int index)
{
    // A level without volleys would never end by its count.
    if (level.numberOfVolleys < 1)
    {
        // The index counts from 0, so index 0 is reported as level 1.
        LogWarning("SuppressiveFire level %d has %d volleys; it fires one", index + 1, level.numberOfVolleys);
        level.numberOfVolleys = 1;
    }
}

// The base call comes first because GetCurrentLevel is read below. Clones already playing keep the
// numbers they copied.
void SuppressiveFire::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<SuppressiveFireAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mNumberOfVolleys = values.numberOfVolleys;
        action->mInterval = values.interval;
        action->mTimeBeforeFirstHit = values.timeBeforeFirstHit;
        action->mTargetAreaRadius = values.targetAreaRadius;
        action->mSlowDuration = values.slowDuration;
        action->mSlowPercent = values.slowPercent;
        action->mDamageAmount = values.damage;
    }
}
