/*
 * Places trap creatures and keeps count of them. Start refuses crowded points, PlaceWhenCast
 * builds the creature after the casting, and CleanUpWhenEnded takes it down once the action has
 * ended. A derived Update calls these steps and does its own triggering between them. Clones share
 * the count kept on their prototype, and a non-null mActionModifier marks a clone whose trap has
 * been placed and counted.
 */
#include "skills/seeker/seekerTrap.h"

#include "creatures/actionModifier.h"
#include "creatures/creature.h"
#include "creatures/creatureController.h"
#include "creatures/team.h"
#include "skills/skillRules.h"
#include "util/log.h"
#include "util/random.h"
#include "util/string.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cstring>

namespace
{
// After placing a trap the Seeker needs a moment before its next action.
constexpr float kRecoverySeconds = 0.5f;
// A trap that is spent or taken away fades out in this time.
constexpr float kVanishSeconds = 1.0f;
// Rand15's range mapped to 0 to about pi.
constexpr float kYawPerStep = 0.0000958252f;
} // namespace

// Ids are compared with exact case, and a creature without an id is no trap.
bool IsSeekerTrap(Creature* creature)
{
    if (creature == nullptr || !creature->mInanimate || creature->mId == nullptr)
    {
        return false;
    }
    return std::strcmp(creature->mId, "FragMine") == 0 || std::strcmp(creature->mId, "MithralJaws") == 0;
}

// With no owner, any living creature passes except the pet, whose id is matched without regard to
// case. A creature without an id can trigger.
bool CanTriggerTrap(Creature* owner, Creature* creature)
{
    if (creature == nullptr || !creature->IsAlive())
    {
        return false;
    }
    if (owner != nullptr && owner->IsAlly(creature))
    {
        return false;
    }
    return creature->mId == nullptr || !String::TextEqualsNoCase(creature->mId, "ProwlerPet");
}

SeekerTrapAction::SeekerTrapAction(const char* name, const char* trapFile)
    : Action(name), mPlacedCount(0), mMaximum(0), mActionModifier(nullptr), mTrapFile(trapFile)
{
    mTargetKind = TARGET_AREA;
    mRange = 2.0f;
}

SeekerTrapAction::~SeekerTrapAction()
{
    DetachModifier();
}

// The modifier points back to this action, so it has to leave the trap before the action is gone.
// The destructor calls this too, which covers an action destroyed without its end step.
void SeekerTrapAction::DetachModifier()
{
    if (mActionModifier == nullptr)
    {
        return;
    }
    Creature* trap = mTrap.Get();
    if (trap != nullptr && trap->HasActionModifier(mActionModifier))
    {
        trap->RemoveActionModifier(mActionModifier);
    }
    mActionModifier->Release();
    mActionModifier = nullptr;
}

SeekerTrapAction* SeekerTrapAction::Prototype() const
{
    return dynamic_cast<SeekerTrapAction*>(GetPrototype());
}

// Both numbers travel as 16 bits and are clamped first: 70000 is sent as 65535, and a negative
// value as 0. Without the clamp they would wrap round.
void SeekerTrapAction::SendCharges()
{
    SeekerTrapAction* prototype = Prototype();
    ServerInterface* server = GetServer();
    if (prototype == nullptr || server == nullptr)
    {
        return;
    }
    const int placed = prototype->mPlacedCount < 0 ? 0 : prototype->mPlacedCount;
    const int maximum = mMaximum < 0 ? 0 : mMaximum;
    server->SendActionCharges(this, uint16_t(placed > 0xFFFF ? 0xFFFF : placed),
                              uint16_t(maximum > 0xFFFF ? 0xFFFF : maximum));
}

// The client accepts at once and leaves the decision to the server. The spacing test comes before
// StartBase, so a refused point never begins the cast.
bool SeekerTrapAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    // Traps of the whole team keep their distance from each other, whichever
    // kind they are.
    const Vector3 point = target.GetPosition();
    if (Team* team = executor->mTeam)
    {
        for (Creature* member : team->GetMembers())
        {
            if (!IsSeekerTrap(member))
            {
                continue;
            }
            const Vector3 offset = member->mPosition - point;
            // Squares are compared: a trap 4 units away gives 16, below 16.81, and is refused; one
            // 5 units away gives 25 and passes.
            if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z < kTrapSpacing * kTrapSpacing)
            {
                executor->ClearOrder();
                executor->SetDestination(executor->mPosition, false);
                if (ServerInterface* server = executor->GetServer())
                {
                    // The client has already accepted its own start, so it is told that the action
                    // ended and that no cooldown remains.
                    server->SendActionEnded(executor, this);
                    server->SendRemainingCooldown(this, 0.0f);
                    server->SendCreatureMessage(executor, 0xFFFF0000u, "%game.ui.trapTooClose%");
                }
                return false;
            }
        }
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    executor->PlayAnimationScriptByName(mName, 1.0f);
    return true;
}

bool SeekerTrapAction::UpdateOnClient()
{
    return mElapsed < mCastingTime && !mEnded;
}

// True means that the update may go on, also while the cast is still running or the trap already
// stands. The pointer checks make the placing happen once per clone.
bool SeekerTrapAction::PlaceWhenCast(Creature* executor)
{
    if (mEnded || !(mElapsed > mCastingTime) || mTrap.Get() != nullptr || mActionModifier != nullptr)
    {
        return true;
    }
    World* world = executor->mWorld;
    if (world == nullptr)
    {
        return true;
    }
    // One trap too many: the oldest one of this kind goes.
    SeekerTrapAction* prototype = Prototype();
    // The count already includes the standing traps but not this one, so with a maximum of 3 and 3
    // standing, one is ended. The first other playing action of the same name is taken as the
    // oldest. It lowers the count in its own clean-up, not here.
    if (prototype != nullptr && prototype->mPlacedCount >= mMaximum)
    {
        for (Action* playing : executor->mPlayingActions)
        {
            if (playing != this && std::strcmp(playing->GetName(), mName) == 0)
            {
                playing->End(END_DONE);
                break;
            }
        }
    }
    executor->StopAnimationScript(mName);
    executor->mActionLockTime = kRecoverySeconds;

    auto* trap = new Creature(world);
    if (!trap->Load(mTrapFile))
    {
        LogError("Failed to load creature \"%s\"", mTrapFile);
        trap->Release();
        End(END_DONE);
        return false;
    }
    trap->mNoCreatureCollision = true;
    // A counter, not a flag: whoever reveals the trap lowers it by one.
    ++trap->mInvisible;
    SetUpTrap(trap);
    trap->SetTeam(executor->mTeam);
    const Vector3 point = mTarget.GetPosition();
    trap->SetPosition(point);
    // The destination matches the position, leaving the trap nowhere to walk to.
    trap->mDestination = point;
    trap->SetRotation(float(Rand15()) * kYawPerStep);
    // A trap does not act for itself; the placing action runs it. The pointer is cleared because
    // the controller is deleted.
    delete trap->mController;
    trap->mController = nullptr;
    world->AddObject(trap);
    if (ServerInterface* server = world->GetServer())
    {
        server->SendCreateCreature(nullptr, trap);
    }
    mTrap = trap;
    // mTrap holds its own count, so the creating reference can go.
    trap->Release();

    mActionModifier = MakeModifier();
    trap->AddActionModifier(mActionModifier);

    if (prototype != nullptr)
    {
        // Matched by the decrement in CleanUpWhenEnded, which runs only when the modifier exists.
        ++prototype->mPlacedCount;
    }
    SendCharges();
    return true;
}

void SeekerTrapAction::LetTrapVanish(Creature* trap)
{
    trap->mRemovalCountdown = kVanishSeconds;
}

// Tells two endings apart by the modifier: with one, the trap stood and must be taken down and
// uncounted; without one, only the cast has to be stopped.
void SeekerTrapAction::CleanUpWhenEnded(Creature* executor)
{
    if (!mEnded)
    {
        return;
    }
    if (mActionModifier != nullptr)
    {
        // The creature is fetched before mTrap is cleared, since it still needs its vanishing time
        // after the modifier is off.
        Creature* trap = mTrap.Get();
        DetachModifier();
        if (trap != nullptr)
        {
            LetTrapVanish(trap);
        }
        mTrap = nullptr;
        if (SeekerTrapAction* prototype = Prototype())
        {
            --prototype->mPlacedCount;
        }
        SendCharges();
        return;
    }
    // Ended before the trap stood: the cast stops where it is.
    executor->StopAnimationScript(mName);
    executor->mActionLockTime = kRecoverySeconds;
    if (ServerInterface* server = GetServer())
    {
        server->SendActionEnded(executor, this);
    }
}

// Returns the first match in the order of the list, which need not be the nearest. The smart
// pointer keeps the creature counted after the copied list is gone.
SmartPointer<Creature> SeekerTrapAction::FindTrigger(World& world, Creature* executor, float range)
{
    for (const SmartPointer<Creature>& held :
         CopyCreaturesInRange(world, Sphere(mTarget.GetPosition(), range), nullptr))
    {
        if (CanTriggerTrap(executor, held.Get()))
            return held;
    }
    return nullptr;
}
