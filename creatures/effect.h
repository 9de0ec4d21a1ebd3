#pragma once

#include "util/math/vector3.h"
#include "util/sharedObject.h"
#include "util/string.h"

class Action;
class Creature;
class WorldObject;

// A named, timed status on a creature or a compound object: poisoned,
// stunned, shielded, pushed... Effects decide on the server; a client
// rebuilds each effect by name from the server's add-effect message so that
// its interface and scripts can show it, and drops it on the remove-effect
// message.
//
// The virtual order after SharedObject's two slots: Update, AcceptsCreature.
class Effect : public SharedObject
{
public:
    Effect(const char* name, WorldObject* worldObject, Action* source);
    ~Effect() override;

    // False once the effect is over; its creature then takes it out.
    virtual bool Update(float dt);
    virtual bool AcceptsCreature(Creature* creature);

    // For effects on creatures: the creature's world decides (a creature
    // without a world runs client code).
    bool IsRunningOnServer() const;
    bool IsRunningOnClient() const;

    const char* GetName() const { return mName.GetText(); }

    String mName;
    // Over; the next update takes it out.
    bool mFinished;
    bool mEndsOnDeath;
    // Ends on a weapon hit that does damage.
    bool mEndsOnDamage;
    // Ends when its creature starts an action.
    bool mEndsOnAction;
    // Ends on any weapon hit, even one without damage.
    bool mEndsOnHit;
    // Ends once mElapsed exceeds mDuration (unless the duration is -1).
    bool mTimed;
    SmartPointer<Action> mSource;
    // The carrier when it is a creature, else null.
    SmartPointer<Creature> mCreature;
    SmartPointer<WorldObject> mWorldObject;
    // Seconds; -1 is without end.
    float mDuration;
    // Advanced by the world each tick.
    float mElapsed;
    float mPreviousElapsed;
    String mToolTip;
};

// What a push does: along a direction, over a distance, in a time, along an
// easing curve (distance covered at a time) or evenly without one.
struct PushParameters
{
    bool immobilizes = false;
    Vector3 direction;
    float distance = 0.0f;
    float duration = 0.0f;
    // (time, start, change, duration) -> value; may be null.
    float (*easing)(float, float, float, float) = nullptr;
};

// Moves its creature through the world's collision-tested move; a wall ends
// the push at once. A static creature is not pushed at all.
class PushEffect : public Effect
{
public:
    PushEffect(Creature* creature, Action* source, const PushParameters& parameters);
    ~PushEffect() override;
    bool Update(float dt) override;

    PushParameters mParameters;
    // Distance covered so far along the easing curve.
    float mMoved;
    // This push raised its creature's immobilized counter and still owes
    // lowering it.
    bool mImmobilizing;
};

// The creature is thrown to the ground: its actions are interrupted, and
// while it lasts it cannot move, attack, cast or use stamina. Its creator
// sets how long it lasts.
class KnockdownEffect : public Effect
{
public:
    KnockdownEffect(Creature* creature, Action* source);
    ~KnockdownEffect() override;
    bool Update(float dt) override;

    // The counters were raised and still owe lowering.
    bool mApplied;
};
