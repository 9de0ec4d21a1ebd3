/*
 * Keeps one creature's state: what it owns, where it stands, its side, its target and whom it
 * sees. The setters pass changes on to the world's grid, the teams and the server, so these values
 * must not be written directly. Usable objects and the team are held by counted references that
 * removal from the world gives back, while skills, items, bodies and sounds are owned outright and
 * deleted on destruction.
 */
#include "creatures/creature.h"

#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/creatureController.h"
#include "creatures/creatureModel.h"
#include "creatures/effect.h"
#include "creatures/item.h"
#include "creatures/skill.h"
#include "creatures/team.h"
#include "util/log.h"
#include "util/mathHelpers.h"
#include "world/compoundObject.h"
#include "world/creatureGrid.h"
#include "world/globalState.h"
#include "world/liveCounts.h"
#include "world/playerConnection.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cassert>
#include <cmath>

// For mRemovedTime and mInactivityTime exactly -1 means not set. CanSee and SetPosition compare
// with that very value, so another start value for mRemovedTime would hide the creature from
// everyone from the beginning.
Creature::Creature(World* world)
    : WorldObject(world), mPosition(0, 0, 0), mRotation(0.0f), mLastRenderedPosition(0, 0, 0), mInvisibilityRange(2.0f),
      mDefenceRating(0.0f), mDefenceFatigue(0.0f), mFrontArc(0.7853982f), mRemovedTime(-1.0f), mRemovalCountdown(-1.0f),
      mInactivityTime(-1.0f), mExperience(0), mRating(0), mCharacterId(-1), mTargetable(true), mStatic(false),
      mIsPlayer(false), mIsBot(false), mAmbidextrous(false), mInanimate(false), mNoCreatureCollision(false),
      mNoTerrainCollision(false), mImmobilized(0), mInvisible(0), mBlinded(0), mSilenced(0), mExhausted(0),
      mDisarmed(0), mInvulnerable(0), mPoisoned(0), mBleeding(0), mIncapacitated(0), mTurnLocked(0), mPlayer(nullptr),
      mSpareSlot(nullptr), mActiveWeaponSet(0), mAttachmentRadius(0.0f), mId(nullptr), mName(nullptr),
      mFileName(nullptr), mAi(nullptr), mDeadScriptName("Dead"), mIdleScriptName("Idle"), mMoveScriptName("Move"),
      mTeam(nullptr), mState(STATE_ALIVE), mMovementLock(0.0f), mActionLockTime(0.0f), mAttackLockTime(0.0f),
      mRespawnTime(0.0f), mFade(1.0f), mCurrentBody(nullptr), mDestination(0, 0, 0), mHasDestination(false),
      mPlanPath(false), mAttackTarget(false), mController(nullptr), mChannelingAction(nullptr), mOrderAction(nullptr),
      mBaseAnimationState(2), mAnimationScripts(nullptr), mBaseScript(nullptr), mModel(nullptr)
{
    mWorldId.SetType(WorldId::CREATURE);
    mCastsShadow = true;
    for (float& attribute : mAttributes)
    {
        attribute = 0.0f;
    }
    static const float kBaseDefaults[ATTRIBUTE_COUNT] = {1.8f, 0.35f, 0, 0, 1.0f, 6.28f, 3.0f, 0,
                                                         0,    0,     0, 0, 0,    0,     0,    0};
    for (int i = 0; i < ATTRIBUTE_COUNT; ++i)
    {
        mBaseAttributes[i] = kBaseDefaults[i];
    }
    for (Item*& slot : mSlots)
    {
        slot = nullptr;
    }
    // No cell of the renderer's shadow atlas until the atlas gives it one: a
    // creature skipped there (unseen, or outside the view) draws its round
    // ground shadow, not the picture of whoever holds the first cell.
    mShadowMapRegion[0] = 0.0f;
    mShadowMapRegion[1] = -1.0f;
    mShadowMapRegion[2] = 0.0f;
    mShadowMapRegion[3] = 0.0f;
    ++gLiveCreatures;
}

Creature::~Creature()
{
    // Must run before the deletes, because it stops playing scripts that the script set below
    // owns. After an earlier removal the controller is null and the lists are empty, so no
    // reference is given back twice.
    OnRemovedFromWorld();
    mPlayer = nullptr;
    delete[] mFileName;
    delete[] mName;
    delete[] mId;
    delete[] mAi;
    delete mAnimationScripts;
    // The creature owns what it carries and what it has learned; the slots
    // only point into mItems.
    for (Skill* skill : mSkills)
    {
        delete skill;
    }
    mSkills.Clear();
    for (Item*& slot : mSlots)
    {
        slot = nullptr;
    }
    mSpareSlot = nullptr;
    for (Item* item : mItems)
    {
        delete item;
    }
    mItems.Clear();
    // What loading built.
    for (Body* body : mBodies)
        delete body;
    mBodies.FreeBuffer();
    mCurrentBody = nullptr;
    for (SoundEntry* entry : mSounds)
        delete entry;
    mSounds.FreeBuffer();
    delete mModel;
    mModel = nullptr;
    mInteractiveObjects.FreeBuffer();
    mKnownInteractiveObjects.FreeBuffer();
    --gLiveCreatures;
}

bool Creature::IsRunningOnServer() const
{
    return mWorld != nullptr && mWorld->mMode == World::kServer;
}

ServerInterface* Creature::GetServer() const
{
    assert(mWorld && "Creature::GetServer() called for a creature who doesn't have a world link");
    assert(IsRunningOnServer() && "Creature::GetServer() called for a creature who is not running on the server");
    return mWorld->GetServer();
}

Vector3 Creature::GetDirection() const
{
    // (0, 0, 1) times the rotation is the rotation's third row; reading the
    // matrix keeps the orientation's direction cache untouched.
    const Matrix& rotation = mPosition3D.mOrientationPart.GetRotationMatrix();
    return Vector3(rotation._31, rotation._32, rotation._33);
}

void Creature::SetPosition(const Vector3& position)
{
    // One infinite or NaN coordinate refuses the whole move; the creature keeps its old position
    // and is not refiled.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
    {
        LogError("Creature \"%s\" refused a position that is not a number", mId != nullptr ? mId : "");
        return;
    }
    // At -1 the clock is off and a move leaves it off. Otherwise only a real change of place
    // restarts it, so the compare must come before mPosition is overwritten.
    if (mInactivityTime != -1.0f && position != mPosition)
    {
        mInactivityTime = 0.0f;
    }
    mPosition = position;
    mPosition3D.SetPosition(position);
    if (mWorld != nullptr)
        mWorld->mCreatureGrid->Refile(this);
}

bool Creature::IsAlly(Creature* other) const
{
    return other != nullptr && other->mTeam != nullptr && other->mTeam == mTeam;
}

// Not the opposite of IsAlly: a creature without a team is neither ally nor enemy to others, yet
// itself counts every creature that has a team as an enemy.
bool Creature::IsEnemy(Creature* other) const
{
    assert(other && "Creature::IsEnemy called with NULL creature");
    return other->mTeam != nullptr && other->mTeam != mTeam;
}

// The order of the tests matters. Removal hides a creature even from its own side, and blindness
// is tested before the team, so a blinded creature loses sight of teammates but not of itself.
// Invisibility counts only after that, and a dead onlooker never sees through it.
bool Creature::CanSee(Creature* other) const
{
    if (other == nullptr)
    {
        LogWarning("CanSee called with NULL value");
        return false;
    }
    if (other->mRemovedTime != -1.0f)
    {
        return false;
    }
    if (mBlinded > 0 && other != this)
    {
        return false;
    }
    if (mTeam != nullptr && other->mTeam == mTeam)
    {
        return true;
    }
    if (other->mInvisible == 0)
    {
        return true;
    }
    if (!IsAlive())
    {
        return false;
    }
    const float d = Distance(mPosition, other->mPosition) - other->GetRadius() + GetRadius();
    if (!(d < other->mInvisibilityRange))
    {
        return false;
    }
    if (gGlobalState.playerCharacter == this)
    {
        // This changes the other creature, although the method is const: with a range of 2 and d
        // at 0.5 the fade is 0.75, and it nears 0 as d nears 2.
        other->mFade = (other->mInvisibilityRange - d) / other->mInvisibilityRange;
    }
    return true;
}

bool Creature::IsWithinRange(Creature* other, float extra) const
{
    // Comparing squares spares a square root. Radii of 0.5 and 1 with an extra of 1.5 reach 3, and
    // a creature exactly 3 away is already out of range.
    const float reach = GetRadius() + other->GetRadius() + extra;
    return reach * reach > DistanceSquared(mPosition, other->mPosition);
}

float Creature::GetEffectiveDefence() const
{
    const float defence = mDefenceRating - mDefenceFatigue;
    // The result never drops below 1: rating 10 with fatigue 4 gives 6, while rating 3 with
    // fatigue 5 would be -2 and gives 1.
    return defence < 1.0f ? 1.0f : defence;
}

void Creature::EndEffects()
{
    // Every effect is dispelled and given one last update to undo what it
    // did to the creature.
    for (unsigned i = 0; i < mEffects.Size(); ++i)
    {
        Effect* effect = mEffects[i];
        effect->mFinished = true;
        if (effect->Update(0.0f))
        {
            LogError("Effect did not Dispel on request");
        }
    }
    while (!mEffects.IsEmpty())
    {
        Effect* effect = mEffects[mEffects.Size() - 1];
        // Taken out before the release, so the list never holds an effect whose reference is
        // already given up.
        mEffects.RemoveAt(mEffects.Size() - 1);
        effect->Release();
    }
}

void Creature::OnRemovedFromWorld()
{
    delete mController;
    mController = nullptr;
    ClearOrder();
    ReleaseActionsAndHooks();
    EndEffects();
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
    // The script set owns the scripts; they only stop playing.
    for (AnimationScript* script : mPlayingScripts)
    {
        script->Stop();
    }
    mPlayingScripts.Clear();
    mTarget = nullptr;
    SetTeam(nullptr);
}

void Creature::SetTarget(WorldObject* target, bool attack)
{
    // Both must match, so switching the attack on or off against the same target still goes
    // through.
    if (target == mTarget.Get() && attack == mAttackTarget)
    {
        return;
    }
    if (IsRunningOnServer() && mIsPlayer && mWorld->GetServer() != nullptr)
    {
        // Stays null for a target that is not a creature, though mTarget below still keeps that
        // object.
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
    ServerInterface* server = IsRunningOnServer() ? mWorld->GetServer() : nullptr;
    NetPlayer* player = mPlayer != nullptr ? mPlayer->mPlayer : nullptr;
    // An object joins this list once and stays until removal from the world, whatever enabled
    // says, so switching it off and on again sends no second id.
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
        // Remove is true only for a listed object, so the reference taken on adding is given back
        // once, and disabling an unlisted object releases nothing.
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
        // Cleared first, so code run by RemoveMember already finds the creature without a team.
        // The release comes last because this reference may be the one keeping the team alive.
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
    // Each side has its own look: the body named after the team.
    if (mBodies.Size() > 0)
    {
        for (Body* body : mBodies)
        {
            // The search goes on after a match, so the last body with the team's name wins; with
            // no match the current body stays.
            if (body->mId != nullptr && String::TextEqualsNoCase(body->mId, team->GetName()))
            {
                mCurrentBody = body;
            }
        }
        AttachWeapons(true);
    }
}
