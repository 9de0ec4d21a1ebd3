#pragma once

#include "platform/graphics/math/vector3.h"
#include "util/array.h"
#include "util/sharedObject.h"
#include "world/worldObject.h"

#include <cstdint>

class CompoundObject;
class PlayerRecord;
class Server;
class Team;

// The world object of every character, monster, pet, summon and trap (type
// letter 'C'). The same class runs in the server's world and in the client's
// world; IsRunningOnServer and IsRunningOnClient decide which side's code runs.
//
// This is the part of the creature that the world, the teams and the server's
// senders rely on: its identity, team, target, interactive objects, status
// counters and removal times. Loading, movement, actions, effects, drawing and
// equipment are added to this class by their own work.
// What the server's world snapshot last sent for a creature.
struct CreatureSnapshot
{
    float mTime = 0.0f;
    Vector3 mPosition;
    int32_t mPackedX = 0;
    int32_t mPackedZ = 0;
    uint16_t mPackedRotation = 0;
    // One status byte per half (bit 3 clear, bit 3 set).
    uint8_t mStatus[2] = {0, 0};
    uint8_t mPools[3] = {0, 0, 0};
};

class Creature : public WorldObject
{
public:
    explicit Creature(World* world);
    ~Creature() override;

    // The removal countdown: on the server, a creature whose countdown runs out
    // answers false and the world announces and removes it.
    bool Update(float dt) override;
    // Drops the target, the interactive objects and the team.
    void OnRemovedFromWorld() override;
    Vector3 GetPosition() override { return mPosition; }

    bool IsAlive() const { return mState != 1 && mRemovedTime == -1.0f; }
    bool IsRunningOnServer() const;
    Server* GetServer() const;
    void SetState(int state) { mState = state; }

    // Counts the new target; a player's creature on the server tells the
    // clients. The current target with the same flag changes nothing.
    void SetTarget(WorldObject* target, bool attack);
    // Server: lets the creature use an object now, or no longer.
    void SetInteractivity(CompoundObject* object, bool enabled);
    // Leaves the old team and joins the new one (counted both ways).
    void SetTeam(Team* team);

    // The world tick's hooks around the creature's update. A creature
    // without playing actions or effects has nothing to advance or refund.
    void AdvanceActionAndEffectTimes(float dt);
    void RefundInterruptedActions();

    // Transform.
    Vector3 mPosition;
    float mRotation;

    // Removal.
    float mRemovedTime;
    float mRemovalCountdown;
    float mInactivityTime;
    int mExperience;
    int mRating;
    int mCharacterId;

    // Flags.
    bool mTargetable;
    bool mStatic;
    bool mIsPlayer;
    bool mIsBot;
    bool mAmbidextrous;
    bool mInanimate;
    bool mNoCreatureCollision;
    bool mNoTerrainCollision;

    // Status counters: a state holds while its counter is above 0.
    int mImmobilized;
    int mInvisible;
    int mBlinded;
    int mSilenced;
    int mExhausted;
    int mDisarmed;
    int mInvulnerable;
    int mPoisoned;
    int mBleeding;
    int mIncapacitated;
    int mTurnLocked;

    // The game server's record of the player who controls the creature.
    PlayerRecord* mPlayer;

    // Owned texts (null when not set).
    char* mId;
    char* mName;
    char* mFileName;

    Team* mTeam;
    // 0 alive, 1 dead.
    int mState;
    // 0 idle (or dead), 1 moving, 2 replay the base script at the next call.
    int mBaseAnimationState;

    Array<CompoundObject*> mInteractiveObjects;
    Array<CompoundObject*> mKnownInteractiveObjects;
    SmartPointer<WorldObject> mTarget;
    bool mAttackTarget;
    CreatureSnapshot mSnapshotCache;
};
