/*
 * Runs, on the server, two linked places between which creatures travel after a wait. Once the
 * cast is over, Update opens the gate and from the next update on serves it: creatures near either
 * end get two hooks, the hooks call back into Enter and CancelEntering, and a countdown that runs
 * out leads to Carry. Carry leaves the traveller dazed and under an exit effect whose bonus
 * modifier fades. The entering creatures and their countdowns sit in two lists that must change
 * together. Finish takes back hooks, grants and the gate object, and NetherGate feeds the current
 * level's numbers into the action.
 */
#include "skills/witch/netherGate.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "creatures/dazedEffect.h"
#include "creatures/effectArea.h"
#include "skills/effectGiving.h"
#include "skills/skillRules.h"
#include "skills/witch/witchRules.h"
#include "util/log.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/playerConnection.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace
{
constexpr const char* kGateFile = "data/objects/netherGate.cmp";
constexpr const char* kRiftFile = "data/objects/netherRift.cmp";

bool Holds(const std::vector<SmartPointer<Creature>>& list, Creature* creature)
{
    return std::any_of(list.begin(), list.end(),
                       [creature](const SmartPointer<Creature>& known) { return known.Get() == creature; });
}

// Removes by the usual remove-then-erase pair, so a creature missing from the list changes
// nothing. The erased entry may be the last one holding the creature, so a caller that goes on
// using it needs its own SmartPointer.
void Drop(std::vector<SmartPointer<Creature>>& list, Creature* creature)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [creature](const SmartPointer<Creature>& known) { return known.Get() == creature; }),
               list.end());
}

// Height is left out, so a slope between a creature and a gate end does not count towards the
// distance Carry compares.
float HorizontalDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Gives null for a creature without a player, which callers test before they send anything to a
// popup.
NetPlayer* PlayerOf(Creature* creature)
{
    return creature->mPlayer != nullptr ? creature->mPlayer->mPlayer : nullptr;
}
} // namespace

NetherGateBonusModifier::NetherGateBonusModifier() : BonusModifier("NetherGateBonusModifier") {}

// Works on the values UpdateModifier has already faded. With a sensitivity of 10, five kinds of
// damage rise by 10 and magic by 20.
void NetherGateBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    if (bonuses == nullptr)
    {
        return;
    }
    bonuses->damagePhysicalPercent -= mReduction;
    bonuses->poisonSensitivity += mSensitivity;
    bonuses->coldSensitivity += mSensitivity;
    bonuses->fireSensitivity += mSensitivity;
    bonuses->lightningSensitivity += mSensitivity;
    bonuses->physicalSensitivity += mSensitivity;
    bonuses->magicSensitivity += 2.0f * mSensitivity;
}

NetherGateExitEffect::NetherGateExitEffect(Creature* creature, Action* source)
    : Effect("NetherGateExit", creature, source)
{
    mTimed = true;
    mEndsOnDeath = true;
    // Zero until Refresh runs: its first call then takes the larger of 0 and the given time, which
    // is the given time.
    mDuration = 0.0f;
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("NetherGateExitEffect", 1.0f);
    }
}

NetherGateExitEffect::~NetherGateExitEffect()
{
    DropModifier();
}

// Called from both Update and the destructor; clearing the pointer makes the second call do
// nothing. The modifier comes off the creature before the effect gives up its own reference, and
// the attributes are worked out again so that the weakness does not linger in them.
void NetherGateExitEffect::DropModifier()
{
    if (mModifier == nullptr)
    {
        return;
    }
    if (Creature* creature = mCreature.Get())
    {
        creature->RemoveBonusModifier(mModifier);
        creature->RecalculateAttributes();
    }
    mModifier->Release();
    mModifier = nullptr;
}

void NetherGateExitEffect::Refresh(float reduction, float sensitivity, float duration)
{
    mReduction = std::max(mReduction, reduction);
    mSensitivity = std::max(mSensitivity, sensitivity);
    // Compares the time still left, not the whole old duration. With 10 seconds of which 4 have
    // passed, a new 5 loses to the remaining 6, so the effect runs 6 seconds from now. The elapsed
    // time must be reset after this line, since the line reads it.
    mDuration = std::max(mDuration - mElapsed, duration);
    mElapsed = 0.0f;
    mPreviousElapsed = 0.0f;
    mRefreshTimer = 0.0f;
    // Revives an effect that has run out but whose Update has not yet taken the modifier off.
    mFinished = false;
    UpdateModifier();
}

// Makes the modifier on first use and afterwards changes it in place, since the creature already
// has it. The attributes must be recalculated after each change for the new values to show.
void NetherGateExitEffect::UpdateModifier()
{
    Creature* creature = mCreature.Get();
    if (creature == nullptr)
    {
        return;
    }
    if (mModifier == nullptr)
    {
        mModifier = new NetherGateBonusModifier();
        creature->AddBonusModifier(mModifier);
    }
    // Falls in a straight line from 1 to 0: after 2 of 8 seconds it is 0.75, so a reduction of 40
    // counts as 30. A duration of zero gives no weakness and avoids the division; the lower bound
    // keeps a late update from turning the weakness into a bonus.
    const float fade = mDuration > 0.0f ? std::max(0.0f, 1.0f - mElapsed / mDuration) : 0.0f;
    mModifier->mReduction = fade * mReduction;
    mModifier->mSensitivity = fade * mSensitivity;
    creature->RecalculateAttributes();
}

bool NetherGateExitEffect::Update(float dt)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return true;
    }
    if (mFinished)
    {
        DropModifier();
        creature->StopAnimationScript("NetherGateExitEffect");
        return false;
    }
    mRefreshTimer -= dt;
    if (mRefreshTimer < 0.0f)
    {
        // The fade moves in steps of about a tenth of a second, which spares a full attribute
        // recalculation on each update. Refresh sets the timer to zero, so the next update with a
        // positive dt recalculates at once.
        mRefreshTimer = 0.1f;
        UpdateModifier();
    }
    return true;
}

NetherGateCreatureCallback::NetherGateCreatureCallback(const char* name, int event, NetherGateAction* action)
    : CreatureCallback(name, event), mAction(action)
{
}

// The event decides what the data points to: a pointer to an object for an interaction, a pointer
// to an action for an ended one. The event must therefore be tested before the cast. The action
// pointer is null once the gate has closed, and a late call then does nothing.
void NetherGateCreatureCallback::Call(Creature* creature, void* data)
{
    if (mAction == nullptr || creature == nullptr || data == nullptr)
    {
        return;
    }
    if (mEvent == CALLBACK_INTERACT)
    {
        CompoundObject* object = *static_cast<CompoundObject**>(data);
        // Creatures near the gate may interact with other objects too; those leave the gate alone.
        // If the gate object failed to load, mGate is null and no object matches.
        if (object != nullptr && object == mAction->mGate)
        {
            mAction->Enter(creature);
        }
        return;
    }
    if (mEvent == CALLBACK_ACTION_ENDED)
    {
        Action* ended = *static_cast<Action**>(data);
        // Other actions end while a creature stands near the gate, so the name is compared. An
        // Interact that ends after the trip is harmless here, as CancelEntering ignores a creature
        // that is no longer entering.
        if (ended != nullptr && std::strcmp(ended->GetName(), "Interact") == 0)
        {
            mAction->CancelEntering(creature);
        }
    }
}

NetherGateAction::NetherGateAction() : Action("NetherGate")
{
    mTargetKind = TARGET_FRIEND;
    mFacingTolerance = 3.1415927f;
    mCooldownOnEnd = true;
    mEndsOnDeath = true;
}

NetherGateAction::~NetherGateAction()
{
    // A gate dropped without its last update (its Witch left the world)
    // still closes and takes its hooks off every creature.
    Finish();
}

// Copies the level's numbers but none of the running state: the lists, the gate and the hooks
// start empty in the copy. A new tunable value has to be added here as well as in SetLevel, or
// casts made from a copy would run with its default.
Action* NetherGateAction::Clone()
{
    auto* clone = new NetherGateAction();
    CopyTo(*clone);
    clone->mTransportAreaRadius = mTransportAreaRadius;
    clone->mDuration = mDuration;
    clone->mEnterTime = mEnterTime;
    clone->mPostTerminationDuration = mPostTerminationDuration;
    clone->mDazedMovementSpeedPenaltyPercent = mDazedMovementSpeedPenaltyPercent;
    clone->mDazedAttackSpeedPenaltyPercent = mDazedAttackSpeedPenaltyPercent;
    clone->mDazedDuration = mDazedDuration;
    clone->mExitPercentDamageReduction = mExitPercentDamageReduction;
    clone->mExitPercentDamageSensitivity = mExitPercentDamageSensitivity;
    clone->mExitDuration = mExitDuration;
    clone->mManaDrain = mManaDrain;
    clone->mRiftDuration = mRiftDuration;
    clone->mRiftSize = mRiftSize;
    return clone;
}

bool NetherGateAction::IsActiveOn(Creature* creature)
{
    return IsPlayingOn(this, creature);
}

bool NetherGateAction::CanUse(Creature* creature)
{
    // Refuses a second gate while this creature's first is still playing, and refuses a creature
    // whose mInvisible is above zero, before the common checks are asked.
    if (creature == nullptr || creature->HasPlayingAction(GetName()) || creature->mInvisible > 0)
    {
        return false;
    }
    return CanUseBase(creature);
}

bool NetherGateAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    Creature* ally = target.GetCreature();
    if (ally != nullptr && ally->GetEffect("NetherRift", nullptr) != nullptr)
    {
        // A gate into a rift would stack the far ends on one spot.
        executor->ClearOrder();
        // Makes her current place her destination, so that she does not keep walking towards the
        // refused ally.
        executor->mDestination = executor->mPosition;
        if (ServerInterface* server = GetServer())
        {
            // The refusal comes before StartBase, so there is nothing to undo on the server; these
            // messages tell the players' side that the action is over and that no cooldown
            // remains.
            server->SendActionEnded(executor, this);
            server->SendRemainingCooldown(this, 0.0f);
            server->SendCreatureMessage(executor, 0xFFFF0000u, "%game.ui.netherRift%");
        }
        return false;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    // The script is aimed at the spot where the target stands now, as an area, while the action
    // keeps its own target for Update to read.
    ActionTarget area;
    area.mKind = TARGET_AREA;
    area.mPosition = target.GetPosition();
    area.mDirection = target.GetDirection();
    PlayAimedScript(executor, "NetherGate", area);
    executor->SetTarget(executor->mTarget.Get(), false);
    return true;
}

bool NetherGateAction::IsEntering(Creature* creature) const
{
    return Holds(mEntering, creature);
}

// Hands out both hooks together and records the creature, so a place in mOffered means that it was
// given both. Before OpenGate and after Finish the hooks are null and nothing is offered. A
// creature already listed is skipped, which lets UpdateGate call this on each update.
void NetherGateAction::Offer(Creature* creature)
{
    if (mInteractCallback == nullptr || mButtonCallback == nullptr || Holds(mOffered, creature))
    {
        return;
    }
    mOffered.emplace_back(creature);
    creature->AddCreatureCallback(mInteractCallback);
    creature->AddCreatureCallback(mButtonCallback);
}

// Takes both hooks and the offered entry of one creature, once.
void NetherGateAction::Unoffer(Creature* creature)
{
    if (!Holds(mOffered, creature))
    {
        return;
    }
    NetherGateCreatureCallback* callbacks[] = {mInteractCallback, mButtonCallback};
    for (NetherGateCreatureCallback* callback : callbacks)
    {
        if (callback != nullptr && creature->HasCreatureCallback(callback))
        {
            creature->RemoveCreatureCallback(callback);
        }
    }
    // The entry goes last, because it may be what keeps the creature alive while the hooks come
    // off.
    Drop(mOffered, creature);
}

void NetherGateAction::Enter(Creature* creature)
{
    // The creature is listed before Interact is used below, so an interaction event set off by
    // that very use returns here instead of starting a second countdown.
    if (creature == nullptr || IsEntering(creature) || mFinished)
    {
        return;
    }
    // A relic carrier is turned away by the relic mode before its
    // interaction reaches this hook.
    mEntering.emplace_back(creature);
    // Pushed right after the creature, so that the same index means the same creature in both
    // lists.
    mEnterTimeLeft.push_back(mEnterTime);
    creature->PlayAnimationScriptByName("NetherGateEnter", 1.0f);
    // A creature without a player needs just the countdown; the rest sets up the player's
    // Interact, whose end the second hook listens for.
    if (creature->mPlayer == nullptr)
    {
        return;
    }
    if (Action* interact = creature->GetAction("Interact"))
    {
        if (ServerInterface* server = GetServer())
        {
            // Gives the player's side the gate's entering time as the casting time of Interact.
            // The server's own countdown in mEnterTimeLeft still decides when the trip happens.
            server->SendActionCastingTime(interact, mEnterTime);
        }
    }
    if (mGate != nullptr)
    {
        ActionTarget aim;
        aim.mKind = TARGET_OBJECT;
        aim.mObject = mGate;
        aim.mPosition = mGate->mPosition;
        creature->UseActionByName("Interact", aim, -1);
    }
}

void NetherGateAction::CancelEntering(Creature* creature)
{
    // Also stops the recursion: ending Interact below can come back here through the hook, and by
    // then the creature is no longer listed.
    if (creature == nullptr || !IsEntering(creature))
    {
        return;
    }
    for (size_t i = 0; i < mEntering.size(); ++i)
    {
        if (mEntering[i].Get() == creature)
        {
            // Both lists lose the same index; erasing from one alone would hand the remaining
            // creatures each other's countdowns.
            mEntering.erase(mEntering.begin() + long(i));
            mEnterTimeLeft.erase(mEnterTimeLeft.begin() + long(i));
            break;
        }
    }
    // Held across the hooks' removal, which may drop the last list entry.
    SmartPointer<Creature> hold(creature);
    creature->StopAnimationScript("NetherGateEnter");
    if (creature->mPlayer != nullptr)
    {
        if (Action* interact = creature->GetPlayingAction("Interact", -1))
        {
            interact->End(END_INTERRUPTED);
        }
    }
    Unoffer(creature);
}

// Runs once per gate, from Update when the cast is over. It places both ends, creates the objects
// and hooks, and sets mOpen last, which sends later updates to UpdateGate.
void NetherGateAction::OpenGate(Creature* executor)
{
    World* world = executor->mWorld;
    ServerInterface* server = GetServer();
    executor->StopAnimationScript("NetherGate");
    if (server != nullptr)
    {
        server->SendActionCooldown(this, mDuration, mDuration);
    }
    const Vector3 facing = executor->GetDirection();
    const float yaw = executor->mRotation;
    // With a radius of 3 the centre lies 4 units ahead, so the Witch stands one unit outside the
    // area. If that spot is not walkable, the gate opens where she stands.
    Vector3 nearPosition = executor->mPosition + facing * (mTransportAreaRadius + 1.0f);
    if (world == nullptr || !world->IsWalkable(nearPosition))
    {
        nearPosition = executor->mPosition;
    }
    if (world != nullptr)
    {
        nearPosition.y = world->GetHeight(nearPosition);
    }
    mNear.position = nearPosition;
    mNear.radius = mTransportAreaRadius;
    // Uses the spot saved in the first update, so an ally who has walked on since then does not
    // move the far end.
    mFar.position = mSavedFarPosition;
    if (world != nullptr)
    {
        mFar.position.y = world->GetHeight(mFar.position);
    }
    mFar.radius = mTransportAreaRadius;
    if (world != nullptr)
    {
        auto* gate = new CompoundObject(world);
        if (gate->LoadFile(kGateFile))
        {
            gate->mAddedAtRunTime = true;
            gate->mRotation = Vector3(0.0f, yaw, 0.0f);
            gate->SetPosition(mNear.position.x, mNear.position.y, mNear.position.z);
            world->AddObject(gate);
            // Keeps the reference from the creation; Finish releases it. In the failing branch it
            // is released at once and mGate stays null, which the other methods test.
            mGate = gate;
            // The Witch's side may use the gate: its players are told, and
            // its bots count the gate among the objects they can go for.
            for (Creature* creature : world->mCreatures)
            {
                if (creature->mTeam != nullptr && creature->mTeam == executor->mTeam)
                {
                    creature->SetInteractivity(gate, true);
                    // Remembers who was granted the use of the gate, so that Finish can take it
                    // back from the same creatures even if teams have changed meanwhile.
                    mGranted.emplace_back(creature);
                }
            }
        }
        else
        {
            // The gate still carries whoever the ends offer it to, but no one
            // can interact with a missing object: it stays shut.
            LogError("NetherGate: \"%s\" does not load; the gate cannot be entered", kGateFile);
            gate->Release();
        }
    }
    mInteractCallback = new NetherGateCreatureCallback("NetherGateInteractCreatureCallback", CALLBACK_INTERACT, this);
    mButtonCallback = new NetherGateCreatureCallback("NetherGateButtonCreatureCallback", CALLBACK_ACTION_ENDED, this);
    if (world != nullptr)
    {
        auto* rift = new EffectArea(world, "NetherRift", mFar.position.x, mFar.position.y, mFar.position.z, mRiftSize,
                                    1.0f, nullptr, "NetherRift", kRiftFile, yaw);
        // The rift lives by its own time and not by the gate's: no pointer to it is kept, and
        // Finish does not remove it.
        rift->mLifetime = mRiftDuration;
        world->AddObject(rift);
        rift->Release();
    }
    ActionTarget nearArea;
    nearArea.mKind = TARGET_AREA;
    nearArea.mRadius = mNear.radius;
    nearArea.mPosition = mNear.position;
    nearArea.mDirection = yaw;
    PlayAimedScript(executor, "NetherGateLocal", nearArea);
    ActionTarget farArea = nearArea;
    farArea.mRadius = mFar.radius;
    farArea.mPosition = mFar.position;
    PlayAimedScript(executor, "NetherGateRemote", farArea);
    mOpen = true;
}

// Called after the creature has left the entering lists. It moves the creature, counts it and
// weakens it, but leaves its hooks on, so that it can enter again from the end where it arrives.
void NetherGateAction::Carry(Creature* creature)
{
    World* world = creature->mWorld;
    ServerInterface* server = GetServer();
    // A creature near the first end goes to the far one, any other to the near one. With a radius
    // of 2 the limit is 3: at 2.9 units from the near end it goes far, at 3.5 it goes near. Where
    // the ends lie close together, the near end wins.
    Vector3 destination =
        HorizontalDistance(creature->mPosition, mNear.position) < 1.5f * mNear.radius ? mFar.position : mNear.position;
    if (world != nullptr && !world->IsWalkable(destination))
    {
        // Changes the result just for a trip to the near end: if that is not walkable, the
        // creature is put down at the far end.
        destination = mFar.position;
    }
    creature->StopAnimationScript("NetherGateEnter");
    creature->SetPosition(destination);
    // Without a new destination the creature could set off back to where it was heading before the
    // trip.
    creature->SetDestination(destination, true);
    creature->SetTarget(nullptr, true);
    if (server != nullptr)
    {
        server->SendCreatureState(creature);
    }
    // Going back and forth three times still counts as one creature in the support report.
    if (!Holds(mCarried, creature))
    {
        mCarried.emplace_back(creature);
    }
    if (server != nullptr && PlayerOf(creature) != nullptr)
    {
        server->SendClosePopup(PlayerOf(creature), "netherGate.cancel");
    }
    if (mDazedDuration > 0.0f)
    {
        // A second trip reuses the effect that is already there instead of stacking another. A
        // duration of zero in the level switches the daze off, and the same holds for the exit
        // effect below.
        auto* dazed = FindOrAddEffect<DazedEffect>(creature, "Dazed", nullptr, this);
        if (dazed != nullptr)
        {
            dazed->Extend(mDazedMovementSpeedPenaltyPercent, mDazedAttackSpeedPenaltyPercent, mDazedDuration);
        }
    }
    if (mExitDuration > 0.0f)
    {
        auto* exit = FindOrAddEffect<NetherGateExitEffect>(creature, "NetherGateExit", nullptr, this);
        if (exit != nullptr)
        {
            exit->Refresh(mExitPercentDamageReduction, mExitPercentDamageSensitivity, mExitDuration);
        }
    }
}

void NetherGateAction::UpdateGate(Creature* executor, float dt)
{
    // The drain is per second: 5 with a dt of 0.05 takes 0.25 mana. When the mana runs out, End
    // marks the action and Update calls Finish within the same update, so no one is carried any
    // more.
    if (mManaDrain != 0.0f)
    {
        executor->mMana.Add(-mManaDrain * dt);
        if (executor->mMana.current <= 0.0f)
        {
            End(END_DONE);
            return;
        }
    }
    mInArea.clear();
    if (World* world = executor->mWorld)
    {
        const GateEnd ends[] = {mNear, mFar};
        for (const GateEnd& end : ends)
        {
            const Sphere sphere(end.position, end.radius);
            for (Creature* creature : world->GetCreaturesInRange(sphere, nullptr))
            {
                // A creature standing where both ends overlap is found twice but listed once.
                if (!Holds(mInArea, creature))
                {
                    mInArea.emplace_back(creature);
                }
            }
        }
    }
    // Teams are not looked at here; what separates them is the use granted in OpenGate.
    for (const SmartPointer<Creature>& creature : mInArea)
    {
        if (creature->IsAlive() && !IsEntering(creature.Get()))
        {
            Offer(creature.Get());
        }
    }
    // Copied first: dropping a creature changes the offered list.
    const std::vector<SmartPointer<Creature>> offered = mOffered;
    for (const SmartPointer<Creature>& creature : offered)
    {
        // Hooks stay on while the creature is near an end, alive and in the world. Otherwise they
        // come off, and an entry in progress is cancelled with them, since CancelEntering also
        // calls Unoffer.
        if (Holds(mInArea, creature.Get()) && creature->IsAlive() && creature->mInWorld)
        {
            continue;
        }
        if (IsEntering(creature.Get()))
        {
            CancelEntering(creature.Get());
        }
        else
        {
            Unoffer(creature.Get());
        }
    }
    std::vector<SmartPointer<Creature>> arrived;
    // The index moves on only when nothing was erased, or the creature that slides into the gap
    // would miss its countdown. With 1.5 seconds and a dt of 0.5 the time goes 1.0, 0.5, 0.0, and
    // the third step carries.
    for (size_t i = 0; i < mEntering.size();)
    {
        mEnterTimeLeft[i] -= dt;
        if (mEnterTimeLeft[i] <= 0.0f)
        {
            arrived.push_back(mEntering[i]);
            mEntering.erase(mEntering.begin() + long(i));
            mEnterTimeLeft.erase(mEnterTimeLeft.begin() + long(i));
            continue;
        }
        ++i;
    }
    // Carried after the loop, so that events set off by the move cannot change the lists while
    // they are being walked.
    for (const SmartPointer<Creature>& creature : arrived)
    {
        Carry(creature.Get());
    }
}

// The gate's end, once: the object gone, every hook taken back, the
// creatures still entering told.
void NetherGateAction::Finish()
{
    if (mFinished)
    {
        return;
    }
    // Set before anything is torn down: Enter refuses newcomers from here on, and a second call
    // returns at once.
    mFinished = true;
    // A prototype, or a copy that never ran, has nothing to close.
    Creature* executor = GetExecutor();
    if (!mSaved || executor == nullptr)
    {
        return;
    }
    ServerInterface* server = GetServer();
    // The cast was cut short, so OpenGate has not yet stopped the casting script.
    if (mElapsed <= mCastingTime)
    {
        executor->StopAnimationScript("NetherGate");
    }
    if (server != nullptr)
    {
        server->SendActionEnded(executor, this);
        server->SendActionCooldown(this, 0.0f, 0.0f);
    }
    // Null if the gate never opened or its file did not load. The grants are taken back while the
    // object still exists, as SetInteractivity needs its pointer.
    if (mGate != nullptr)
    {
        for (const SmartPointer<Creature>& creature : mGranted)
        {
            if (creature.Get() != nullptr)
            {
                creature->SetInteractivity(mGate, false);
            }
        }
        mGranted.clear();
        if (server != nullptr)
        {
            server->BroadcastDestroyObject(mGate);
        }
        // The world may have let go of the object already, for instance when it is being taken
        // down itself.
        if (mGate->mWorld != nullptr && mGate->mInWorld)
        {
            mGate->mWorld->RemoveObject(mGate);
        }
        mGate->Release();
        mGate = nullptr;
    }
    // Walked as a copy, because Unoffer erases from mOffered.
    const std::vector<SmartPointer<Creature>> offered = mOffered;
    for (const SmartPointer<Creature>& creature : offered)
    {
        Unoffer(creature.Get());
    }
    mOffered.clear();
    NetherGateCreatureCallback* callbacks[] = {mInteractCallback, mButtonCallback};
    for (NetherGateCreatureCallback* callback : callbacks)
    {
        if (callback != nullptr)
        {
            callback->mAction = nullptr;
            callback->Release();
        }
    }
    mInteractCallback = nullptr;
    mButtonCallback = nullptr;
    executor->StopAnimationScript("NetherGateLocal");
    executor->StopAnimationScript("NetherGateRemote");
    if (mOpen)
    {
        // A gate that opened but carried no one reports zero; one that never opened reports
        // nothing.
        ReportSupport(int(mCarried.size()));
    }
    // Whoever was still waiting stays where it is: the entering animation stops and the player's
    // popup and timer are removed.
    for (const SmartPointer<Creature>& creature : mEntering)
    {
        creature->StopAnimationScript("NetherGateEnter");
        if (server != nullptr && PlayerOf(creature.Get()) != nullptr)
        {
            server->SendClosePopup(PlayerOf(creature.Get()), "netherGate.cancel");
            server->SendRemoveTimer(creature.Get(), "netherGate.enter");
        }
    }
    mEntering.clear();
    mEnterTimeLeft.clear();
    mInArea.clear();
}

bool NetherGateAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    if (!IsRunningOnServer())
    {
        return !mEnded;
    }
    if (!mSaved && !mEnded)
    {
        // Marks that the action has really run on the server, which Finish requires before it
        // closes anything.
        mSaved = true;
        mSavedFarPosition = mTarget.GetPosition();
    }
    // Opening takes an update of its own; offering and carrying begin with the next one.
    if (!mEnded && !mOpen && mElapsed > mCastingTime)
    {
        OpenGate(executor);
    }
    else if (!mEnded && mOpen)
    {
        UpdateGate(executor, dt);
    }
    // The duration counts from the end of the cast: 2 seconds of casting and a duration of 10 end
    // the gate once more than 12 have passed.
    if (!mEnded && mCastingTime + mDuration < mElapsed)
    {
        End(END_DONE);
    }
    // Tested again, because the steps above may have ended the action; the closing then follows
    // without another update in between.
    if (!mEnded)
    {
        return true;
    }
    Finish();
    return false;
}

NetherGate::~NetherGate() = default;

std::span<const LevelKey<NetherGate::Level>> NetherGate::LevelKeys()
{
    // Pairs each key with the Level field it fills. The table is static because the returned span
    // points into it after the call. A new field needs a row here, and a line in SetLevel and
    // Clone to reach a running action.
    static constexpr LevelKey<Level> kKeys[] = {
        {"transportAreaRadius", &Level::transportAreaRadius},
        {"duration", &Level::duration},
        {"enterTime", &Level::enterTime},
        {"postTerminationDuration", &Level::postTerminationDuration},
        {"dazedMovementSpeedPenaltyPercent", &Level::dazedMovementSpeedPenaltyPercent},
        {"dazedAttackSpeedPenaltyPercent", &Level::dazedAttackSpeedPenaltyPercent},
        {"dazedDuration", &Level::dazedDuration},
        {"exitPercentDamageReduction", &Level::exitPercentDamageReduction},
        {"exitPercentDamageSensitivity", &Level::exitPercentDamageSensitivity},
        {"exitDuration", &Level::exitDuration},
        {"manaDrain", &Level::manaDrain},
        {"riftDuration", &Level::riftDuration},
        {"riftSize", &Level::riftSize},
    };
    return kKeys;
}

void NetherGate::SetLevel(int level)
{
    // The level is set first, since the numbers copied below are those of the current level.
    // Without a bound action there is nothing to fill.
    Skill::SetLevel(level);
    if (auto* action = BindAction<NetherGateAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mTransportAreaRadius = values.transportAreaRadius;
        action->mDuration = values.duration;
        action->mEnterTime = values.enterTime;
        action->mPostTerminationDuration = values.postTerminationDuration;
        action->mDazedMovementSpeedPenaltyPercent = values.dazedMovementSpeedPenaltyPercent;
        action->mDazedAttackSpeedPenaltyPercent = values.dazedAttackSpeedPenaltyPercent;
        action->mDazedDuration = values.dazedDuration;
        action->mExitPercentDamageReduction = values.exitPercentDamageReduction;
        action->mExitPercentDamageSensitivity = values.exitPercentDamageSensitivity;
        action->mExitDuration = values.exitDuration;
        action->mManaDrain = values.manaDrain;
        action->mRiftDuration = values.riftDuration;
        action->mRiftSize = values.riftSize;
    }
}
