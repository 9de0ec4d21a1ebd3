#include "creatures/creature.h"

#include "creatures/team.h"
#include "server/playerRecord.h"
#include "server/server.h"
#include "world/compoundObject.h"
#include "world/liveCounts.h"
#include "world/world.h"

#include <cassert>

Creature::Creature(World* world)
    : WorldObject(world), mPosition(0, 0, 0), mRotation(0.0f), mRemovedTime(-1.0f), mRemovalCountdown(-1.0f),
      mInactivityTime(-1.0f), mExperience(0), mRating(0), mCharacterId(-1), mTargetable(true), mStatic(false),
      mIsPlayer(false), mIsBot(false), mAmbidextrous(false), mInanimate(false), mNoCreatureCollision(false),
      mNoTerrainCollision(false), mImmobilized(0), mInvisible(0), mBlinded(0), mSilenced(0), mExhausted(0),
      mDisarmed(0), mInvulnerable(0), mPoisoned(0), mBleeding(0), mIncapacitated(0), mTurnLocked(0), mPlayer(nullptr),
      mId(nullptr), mName(nullptr), mFileName(nullptr), mTeam(nullptr), mState(0), mBaseAnimationState(2),
      mAttackTarget(false)
{
    mWorldId.SetType(WorldId::CREATURE);
    mCastsShadow = true;
    ++gLiveCreatures;
}

Creature::~Creature()
{
    OnRemovedFromWorld();
    mPlayer = nullptr;
    delete[] mFileName;
    delete[] mName;
    delete[] mId;
    mInteractiveObjects.FreeBuffer();
    mKnownInteractiveObjects.FreeBuffer();
    --gLiveCreatures;
}

bool Creature::IsRunningOnServer() const
{
    return mWorld != nullptr && mWorld->mMode == World::kServer;
}

Server* Creature::GetServer() const
{
    assert(mWorld && "Creature::GetServer() called for a creature who doesn't have a world link");
    assert(IsRunningOnServer() && "Creature::GetServer() called for a creature who is not running on the server");
    return mWorld->GetServer();
}

bool Creature::Update(float dt)
{
    if (IsRunningOnServer())
    {
        if (mRemovalCountdown != -1.0f)
        {
            mRemovalCountdown -= dt;
            if (mRemovalCountdown < 0.0f)
            {
                return false;
            }
        }
        // Dead monsters leave after a while; players and bots are respawned
        // by the game mode instead.
        if ((mState == 1 || mRemovedTime != -1.0f) && !mIsPlayer && !mIsBot && mRemovalCountdown == -1.0f)
        {
            mRemovalCountdown = 30.0f;
        }
    }
    else if (mRemovalCountdown != -1.0f)
    {
        mRemovalCountdown -= dt;
    }
    return true;
}

void Creature::OnRemovedFromWorld()
{
    for (CompoundObject* object : mInteractiveObjects)
    {
        object->Release();
    }
    mInteractiveObjects.Clear();
    for (CompoundObject* object : mKnownInteractiveObjects)
    {
        object->Release();
    }
    mKnownInteractiveObjects.Clear();
    mTarget = nullptr;
    SetTeam(nullptr);
}

void Creature::SetTarget(WorldObject* target, bool attack)
{
    if (target == mTarget.Get() && attack == mAttackTarget)
    {
        return;
    }
    if (IsRunningOnServer() && mIsPlayer && mWorld->GetServer() != nullptr)
    {
        Creature* targetCreature = nullptr;
        if (target != nullptr && target->mWorldId.GetType() == WorldId::CREATURE)
        {
            targetCreature = static_cast<Creature*>(target);
        }
        mWorld->GetServer()->SendSetTarget(this, targetCreature, attack);
    }
    mTarget = target;
    mAttackTarget = attack;
}

void Creature::SetInteractivity(CompoundObject* object, bool enabled)
{
    assert(object && "Creature::SetInteractivity called with NULL object");
    Server* server = IsRunningOnServer() ? mWorld->GetServer() : nullptr;
    NetPlayer* player = mPlayer != nullptr ? mPlayer->mPlayer : nullptr;
    if (!object->mAddedAtRunTime && !mKnownInteractiveObjects.Contains(object))
    {
        object->AddRef();
        mKnownInteractiveObjects.Add(object);
        // A level object exists on the client too, under its own local
        // index; the player learns the server's id for it once.
        if (player != nullptr && server != nullptr)
        {
            server->SendAssignObjectId(player, object);
        }
    }
    if (enabled)
    {
        if (!mInteractiveObjects.Contains(object))
        {
            object->AddRef();
            mInteractiveObjects.Add(object);
        }
    }
    else if (mInteractiveObjects.Remove(object))
    {
        object->Release();
    }
    if (player != nullptr && server != nullptr)
    {
        server->SendInteractivity(player, object, enabled);
    }
}

void Creature::SetTeam(Team* team)
{
    if (team == mTeam)
    {
        return;
    }
    if (mTeam != nullptr)
    {
        Team* old = mTeam;
        mTeam = nullptr;
        old->RemoveMember(this);
        old->Release();
    }
    mTeam = team;
    if (team == nullptr)
    {
        return;
    }
    team->AddRef();
    team->AddMember(this);
}

void Creature::AdvanceActionAndEffectTimes(float) {}

void Creature::RefundInterruptedActions() {}
