/*
 * Keeps a pet beside the caster for as long as the action runs. Once the casting time is over,
 * Update calls Summon, which marks the caster with a named effect, loads the pet, gives it the
 * level's numbers and puts it into the world. Later updates send the pet after its master and end
 * the action when the pet dies or leaves the world. Dismiss undoes the summoning and is reached
 * from the last Update or from the destructor, so it clears each pointer it has dealt with.
 */
#include "skills/prowler/callCompanion.h"

#include "creatures/creature.h"
#include "creatures/prowlerPetController.h"
#include "creatures/team.h"
#include "skills/namedEffect.h"
#include "skills/skillRules.h"
#include "util/log.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cassert>

namespace
{
constexpr const char* kPetFile = "data/creatures/ProwlerPet.xml";
// How long a dismissed pet takes to fade out before it is removed.
constexpr float kDismissFadeSeconds = 1.0f;
} // namespace

CallCompanionAction::CallCompanionAction()
    : Action("CallCompanion"), mAttackRange(0.0f), mAttacksPerSecond(0.0f), mDazeEffectPerHit(0.0f),
      mDazeEffectMax(0.0f), mDazeDuration(0.0f), mPetHealth(0.0f), mMarker(nullptr)
{
    mTargetKind = TARGET_SELF;
    mEndsOnDeath = true;
    // The cooldown belongs to the end of the action, not to its use, since the action lasts as
    // long as the pet.
    mCooldownOnUse = false;
    mCooldownOnEnd = true;
}

CallCompanionAction::~CallCompanionAction()
{
    // A clone dropped without its last update (its Prowler left the world)
    // still sends the pet away.
    Dismiss(GetExecutor());
}

Action* CallCompanionAction::Clone()
{
    // The pet and the marker are not copied: each belongs to the one clone that summoned it, which
    // also sends it away.
    auto* clone = new CallCompanionAction();
    CopyTo(*clone);
    clone->mAttackRange = mAttackRange;
    clone->mAttacksPerSecond = mAttacksPerSecond;
    clone->mDazeEffectPerHit = mDazeEffectPerHit;
    clone->mDazeEffectMax = mDazeEffectMax;
    clone->mDazeDuration = mDazeDuration;
    clone->mPetHealth = mPetHealth;
    return clone;
}

bool CallCompanionAction::IsActiveOn(Creature* creature)
{
    // While a Shriek is playing, the companion counts as not active, although the call itself goes
    // on.
    if (creature == nullptr || creature->HasPlayingAction("Shriek"))
    {
        return false;
    }
    return creature->HasPlayingAction("CallCompanion");
}

bool CallCompanionAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool CallCompanionAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    StartBase(executor, target);
    executor->PlayAnimationScriptByName("CallCompanion", 1.0f);
    return true;
}

void CallCompanionAction::Summon(Creature* executor)
{
    // The reference from new is kept, unlike with effects that are handed over, so that Dismiss
    // can still ask about the marker after the creature dropped it. Setting mMarker before the
    // load also means that Update does not summon again when the load fails.
    mMarker = new NamedEffect("CallCompanion", executor, true);
    mMarker->mSource = this;
    executor->AddEffect(mMarker);

    World* world = executor->mWorld;
    auto* pet = new Creature(world);
    if (!pet->Load(kPetFile))
    {
        LogError("Failed to load creature \"%s\"", kPetFile);
        pet->Release();
        return;
    }
    if (executor->mTeam != nullptr)
    {
        pet->SetTeam(world->GetTeam(executor->mTeam->GetName()));
    }
    pet->SetPosition(executor->mPosition);
    // The destination starts at the pet's own position, so it has nowhere to walk until Update
    // gives it a goal.
    pet->mDestination = executor->mPosition;
    pet->SetRotation(executor->mRotation);
    pet->mBaseAttributes[ATTRIBUTE_HEALTH] = mPetHealth;
    // A level without a rate must not divide: the pet then bites once a
    // second.
    const float interval = SafeDivide(1.0f, mAttacksPerSecond, 1.0f);
    // The attribute takes seconds between attacks, not a rate: 2 attacks per second are stored as
    // 0.5.
    pet->mBaseAttributes[ATTRIBUTE_ATTACK_SPEED] = interval;
    pet->RecalculateAttributes();
    // Set after the recalculation, so the pet starts at full health with exactly the level's
    // amount.
    pet->mHealth.maximum = mPetHealth;
    pet->mHealth.current = mPetHealth;
    // Without a new controller the pet keeps the one it has. The old one is deleted first because
    // the pointer is about to be overwritten.
    if (ProwlerPetController* controller = ProwlerPetController::Create(pet, executor))
    {
        controller->mAttackRange = mAttackRange;
        controller->mAttackInterval = interval;
        controller->mDazeEffectPerHit = mDazeEffectPerHit;
        controller->mDazeEffectMax = mDazeEffectMax;
        controller->mDazeDuration = mDazeDuration;
        delete pet->mController;
        pet->mController = controller;
    }
    world->AddObject(pet);
    if (ServerInterface* server = world->GetServer())
    {
        server->SendCreateCreature(nullptr, pet);
    }
    pet->PlayAnimationScriptByName("Called", 1.0f);
    mPet = pet;
    pet->mNoCreatureCollision = true;
    pet->mNoTerrainCollision = true;
    pet->mTargetable = false;
    // Gives up the reference from new; mPet keeps the action's hold on the pet.
    pet->Release();
}

void CallCompanionAction::Dismiss(Creature* executor)
{
    if (Creature* pet = mPet.Get())
    {
        // The pet is not removed at once: the countdown leaves it in the world while the script
        // plays. A dead pet gets the countdown without the script.
        pet->mRemovalCountdown = kDismissFadeSeconds;
        if (pet->IsAlive())
        {
            pet->PlayAnimationScriptByName("Dismissed", 1.0f);
        }
        mPet = nullptr;
    }
    if (mMarker != nullptr)
    {
        // The marker ends on death, so the creature may have dropped it already; only the action's
        // own reference is then left to release.
        if (executor != nullptr && executor->HasEffect(mMarker))
        {
            executor->RemoveEffect(mMarker);
        }
        mMarker->Release();
        mMarker = nullptr;
    }
}

bool CallCompanionAction::Update(float)
{
    if (!IsRunningOnServer())
    {
        return !mEnded;
    }
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    // The null marker makes this happen once per action.
    if (!mEnded && mMarker == nullptr && mElapsed > mCastingTime)
    {
        Summon(executor);
    }
    if (Creature* pet = mPet.Get())
    {
        // The action still holds the pet after it has died or left the world, so both have to be
        // checked here.
        if (!pet->IsAlive() || pet->mWorld == nullptr)
        {
            End(END_DONE);
        }
        else if (!mEnded)
        {
            // The pet walks where its master is going, not where it stands.
            pet->SetDestination(executor->mDestination, false);
        }
    }
    if (!mEnded)
    {
        return true;
    }
    // Reached by every kind of end the action lives to see, whether the pet was lost or the action
    // was stopped from outside; clients are told afterwards.
    Dismiss(executor);
    if (ServerInterface* server = executor->GetServer())
    {
        server->SendActionEnded(executor, this);
    }
    return false;
}

CallCompanion::~CallCompanion() = default;

std::span<const LevelKey<CallCompanion::Level>> CallCompanion::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"attackRange", &Level::attackRange},
        {"attacksPerSecond", &Level::attacksPerSecond},
        {"health", &Level::health},
        {"dazeEffectPerHit", &Level::dazeEffectPerHit},
        {"dazeEffectMax", &Level::dazeEffectMax},
        {"dazeDuration", &Level::dazeDuration},
    };
    return kKeys;
}

void CallCompanion::SetLevel(int level)
{
    Skill::SetLevel(level);
    // A pet already called keeps its numbers: only the prototype changes, and the next clone takes
    // them from there.
    if (auto* action = BindAction<CallCompanionAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mAttackRange = values.attackRange;
        action->mAttacksPerSecond = values.attacksPerSecond;
        action->mDazeEffectPerHit = values.dazeEffectPerHit;
        action->mDazeEffectMax = values.dazeEffectMax;
        action->mDazeDuration = values.dazeDuration;
        action->mPetHealth = values.health;
    }
}
