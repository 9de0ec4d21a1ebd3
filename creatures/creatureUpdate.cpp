/*
 * Advances a creature by one tick and carries out the movement, order, death and animation
 * requests made between ticks. Update works in a fixed order: fade or lifetime, actions, effects,
 * scripts, controller, model, then transform, bounds and path, so later steps see what earlier
 * ones changed. The server handles lifetime, regeneration, effects and path planning, while the
 * client handles fading and posing. Destinations are only recorded when set and take effect in the
 * next server tick. Walking goes through MoveTowards, which turns the creature first and then
 * hands the step to the world.
 */
#include "creatures/action.h"
#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/creature.h"
#include "creatures/creatureController.h"
#include "creatures/creatureModel.h"
#include "creatures/effect.h"
#include "creatures/pathPlanning.h"
#include "platform/rigging/bone.h"
#include "platform/rigging/model.h"
#include "platform/rigging/skeleton.h"
#include "platform/system/debug.h"
#include "platform/system/time.h"
#include "util/log.h"
#include "util/mathHelpers.h"
#include "util/string.h"
#include "util/timer.h"
#include "world/creatureGrid.h"
#include "world/globalState.h"
#include "world/renderContext.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Seconds between death and removal, counted down in UpdateLife.
constexpr float kRemovalDelay = 30.0f;

// Compares pointers, not contents. UpdateEffects relies on the -1 to learn that an effect left the
// list during its own update.
int IndexOf(const Array<Effect*>& effects, const Effect* effect)
{
    for (unsigned i = 0; i < effects.Size(); ++i)
    {
        if (effects[i] == effect)
        {
            return int(i);
        }
    }
    return -1;
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// The tick goes on.
void Creature::WarnSlowUpdate(const char* what, const char* name, double seconds, bool removed)
{
    String text("WARNING : ");
    text.Append(what);
    text.Append(" \"");
    text.Append(name);
    text.Append("\" took more than 0.01 sec to update (");
    text.AppendFloat(float(seconds));
    text.Append(" sec, shutting down: ");
    text.Append(removed ? "true" : "false");
    text.Append(")\n");
    OutputDebugText(text.GetText());
    // The log takes its level separately, so the text starts after the prefix; the literal here
    // must match the one the string was built with. Passing it through "%s" keeps a percent sign
    // in a name from being read as a format.
    LogLine("WARNING", "%s", text.GetText() + strlen("WARNING : "));
}

// Returns false only on the server, when the removal countdown has run out; the rest of the tick
// is then skipped. The client's countdown drives the fade alone and never ends the creature here.
bool Creature::Update(float dt)
{
    const bool onServer = IsRunningOnServer();
    if (!onServer)
        UpdateFade(dt);
    else if (!UpdateLife(dt))
        return false;

    // Locks, cooldowns and the playing clones.
    const uint64_t actionsStart = Timer::ReadCounter();
    UpdateActions(dt);
    if (mWorld != nullptr)
    {
        mWorld->mProfileCounters[2] += uint32_t(Timer::ReadCounter() - actionsStart);
    }
    if (onServer)
    {
        UpdateEffects(dt);
    }
    UpdatePlayingScripts(dt);

    Model* model = mModel != nullptr ? mModel->mModel : nullptr;
    if (IsAlive() && (onServer || gGlobalState.clientMode != GlobalState::kEditing))
    {
        // A blocking animation (a swing, a cast, getting up) holds the feet.
        if (model != nullptr)
        {
            // Set before the controller runs, so that its update sees this tick's lock. Without a
            // model the lock keeps its last value.
            mMovementLock = IsBlockingAnimationPlaying() ? 1.0f : 0.0f;
        }
        if (mController != nullptr)
        {
            const uint64_t start = Timer::ReadCounter();
            mController->Update(dt);
            if (mWorld != nullptr)
            {
                mWorld->mProfileCounters[1] += uint32_t(Timer::ReadCounter() - start);
            }
        }
    }

    // The server only keeps the animation times (blocking, attachment
    // points); the client also poses the skeleton for drawing.
    if (model != nullptr)
    {
        // Only the client's posing is shown among the drawing statistics.
        const uint64_t posingStart = onServer ? 0 : ReadTimeStampCounter();
        model->Update(dt, !onServer);
        if (!onServer)
            gRendererStatistics.mAnimationTicks += ReadTimeStampCounter() - posingStart;
    }

    // Must follow the controller, which may have moved or turned the creature, and precede the
    // bounds, which read the position and the world matrix.
    UpdateTransform();
    UpdateBounds(model, onServer);
    // The exact comparison works because UpdateFade assigns a literal 1.0 to an opaque creature.
    mIsTranslucent = mFade != 1.0f;
    if (onServer)
    {
        UpdatePath();
    }
    return true;
}

// CanSee sets the fade of an invisible creature it sees; a seen enemy is
// drawn at most half opaque, and one being removed fades out in its last
// second.
void Creature::UpdateFade(float dt)
{
    // Without a player character there is no one to judge visibility, so the fade stays as it was.
    Creature* viewer = gGlobalState.playerCharacter;
    if (viewer != nullptr)
    {
        if (mInvisible > 0 && viewer->CanSee(this))
        {
            if (mFade > 0.5f)
            {
                mFade = 0.5f;
            }
        }
        else
        {
            // Restored on each tick, so a creature whose invisibility has ended does not stay half
            // transparent.
            mFade = 1.0f;
        }
        // A countdown of -1 means no removal is pending. With 0.3 seconds left the fade becomes
        // 0.3, unless it is already lower.
        if (mRemovalCountdown != -1.0f && mRemovalCountdown < 1.0f && mRemovalCountdown < mFade)
        {
            mFade = mRemovalCountdown;
        }
    }
    if (mRemovalCountdown != -1.0f)
    {
        mRemovalCountdown -= dt;
    }
}

// Server side of ageing. False means the removal countdown has dropped below zero and the
// creature's time is over.
bool Creature::UpdateLife(float dt)
{
    if (mRemovalCountdown != -1.0f)
    {
        mRemovalCountdown -= dt;
        if (mRemovalCountdown < 0.0f)
        {
            return false;
        }
    }
    if (mInactivityTime != -1.0f)
    {
        mInactivityTime += dt;
    }
    // Dead monsters leave after a while; players and bots are respawned by
    // the game mode instead.
    if ((mState == STATE_DEAD || mRemovedTime != -1.0f) && !mIsPlayer && !mIsBot && mRemovalCountdown == -1.0f)
    {
        // Started after the countdown step above, so the full delay begins with the next tick. The
        // -1 test keeps a running countdown from being restarted.
        mRemovalCountdown = kRemovalDelay;
    }
    // A higher rating recovers faster: with a rating of 10 and a tick of 0.1, fatigue falls by
    // 0.5, stopping at zero.
    mDefenceFatigue -= dt * mDefenceRating * 0.5f;
    if (mDefenceFatigue < 0.0f)
    {
        mDefenceFatigue = 0.0f;
    }
    // The dead do not regenerate, otherwise health would climb again on a corpse. For the living,
    // 99 of 100 with a regeneration of 5 over 0.5 seconds gives 101.5 and is cut to 100.
    if (mState != STATE_DEAD)
    {
        for (Pool* pool : {&mMana, &mHealth, &mStamina})
        {
            pool->current += dt * pool->regeneration;
            if (pool->current > pool->maximum)
            {
                pool->current = pool->maximum;
            }
        }
    }
    return true;
}

// The loop header does not advance the index, because an update may reorder the list; each branch
// settles where to go on.
void Creature::UpdateEffects(float dt)
{
    const uint64_t effectsStart = Timer::ReadCounter();
    for (unsigned i = 0; i < mEffects.Size();)
    {
        Effect* effect = mEffects[i];
        const uint64_t start = Timer::ReadCounter();
        // A duration of -1 never runs out. The flag is set before the update, so the effect sees
        // in this same tick that its time is up.
        if (effect->mTimed && effect->mElapsed > effect->mDuration && effect->mDuration != -1.0f)
        {
            effect->mFinished = true;
        }
        // Held through its update: an effect may dispel itself or others of
        // this creature, or add new ones.
        effect->AddRef();
        const bool keep = effect->Update(dt);
        // Looked up again because the old index may be stale. If the effect at 3 dispels the one
        // at 1, it is found at 2 and the loop goes on at 3, so its neighbour is not skipped.
        const int at = IndexOf(mEffects, effect);
        bool removed = false;
        if (at < 0)
        {
            // Taken out during its update; the list moved up.
            removed = true;
        }
        else if (!keep)
        {
            if (mWorld->GetServer() != nullptr)
            {
                mWorld->GetServer()->SendRemoveEffect(this, effect);
            }
            mEffects.RemoveAt(unsigned(at));
            // Gives up the list's reference. The one taken before the update keeps the effect
            // alive for the warning below, and the last Release drops it.
            effect->Release();
            removed = true;
            i = unsigned(at);
        }
        else
        {
            i = unsigned(at) + 1;
        }
        const double seconds = Timer::TicksToSeconds(Timer::ReadCounter() - start);
        if (seconds > kSlowUpdateSeconds)
        {
            WarnSlowUpdate("Effect", effect->GetName(), seconds, removed);
        }
        effect->Release();
    }
    mWorld->mProfileCounters[3] += uint32_t(Timer::ReadCounter() - effectsStart);
}

// A script that ended leaves the list; the script set keeps owning it.
void Creature::UpdatePlayingScripts(float dt)
{
    for (unsigned i = 0; i < mPlayingScripts.Size();)
    {
        AnimationScript* script = mPlayingScripts[i];
        if (script->Update(dt))
        {
            ++i;
        }
        else
        {
            // The index stays put, since the next script slides into the freed slot.
            mPlayingScripts.Remove(script);
        }
    }
}

// Whatever wrote them, a rotation or a position that is not a number must
// not reach the world matrix, the bounds or the snapshots.
void Creature::UpdateTransform()
{
    if (!std::isfinite(mRotation))
    {
        mRotation = 0.0f;
        LogError("Had to correct creature rotation for infinity");
    }
    // Rebuilt on every tick, so code that writes mRotation directly still gets a matching
    // orientation.
    mPosition3D.mOrientationPart.SetYawPitchRoll(mRotation, 0.0f, 0.0f);
    if (!IsFinite(mPosition))
    {
        // SetPosition refuses such values, so the transform holds the last
        // good place.
        mPosition = mPosition3D.GetPosition();
        // The grid files creatures by place, so it has to be told of the restored position.
        if (mWorld != nullptr)
            mWorld->mCreatureGrid->Refile(this);
        LogError("Had to correct creature position for infinity");
    }
}

// Builds the box from radius and height, with mPosition at the feet. On the client a box around
// the bones then replaces it, while the shadow box keeps the plain shape.
void Creature::UpdateBounds(Model* model, bool onServer)
{
    const float radius = mAttributes[ATTRIBUTE_RADIUS];
    const float height = mAttributes[ATTRIBUTE_HEIGHT];
    mBoundingBox = BoundingBox(Vector3(mPosition.x - radius, mPosition.y, mPosition.z - radius),
                               Vector3(mPosition.x + radius, mPosition.y + height, mPosition.z + radius));
    mShadowBox = mBoundingBox;
    if (onServer || model == nullptr)
    {
        return;
    }
    // Drawn creatures are culled by where their bones are (a raised weapon, a
    // fallen body), not by their walking cylinder.
    const Matrix* world = mPosition3D.ComputeWorldMatrix();
    // Starting from the position keeps the box valid even if every bone is skipped, and it always
    // contains the feet.
    BoundingBox bones(mPosition, mPosition);
    for (Bone* bone : model->GetSkeleton()->GetVectorBone())
    {
        Vector3 point;
        Vec3TransformCoord(&point, &bone->GetPosition(), world);
        // One bone that is not finite would spoil the whole box, so it is left out.
        if (!IsFinite(point))
            continue;
        bones.min =
            Vector3(std::min(bones.min.x, point.x), std::min(bones.min.y, point.y), std::min(bones.min.z, point.z));
        bones.max =
            Vector3(std::max(bones.max.x, point.x), std::max(bones.max.y, point.y), std::max(bones.max.z, point.z));
    }
    // Bones are points inside the body, so the box is widened to cover what surrounds them. Bones
    // from x 2 to 3 with a margin of 0.5 give 1.5 to 3.5.
    const float margin = std::max(mAttachmentRadius, radius);
    bones.min = bones.min - Vector3(margin, margin, margin);
    bones.max = bones.max + Vector3(margin, margin, margin);
    mBoundingBox = bones;
}

// A new destination plans a path (or drops the one there is); a search that
// went on past the budget of an earlier tick goes on.
void Creature::UpdatePath()
{
    if (mHasDestination)
    {
        if (mPlanPath)
        {
            // A destination at zero x and z counts as none. Standing exactly on the destination
            // also ends the path, which is how Die stops a creature by naming its own position.
            if ((mDestination.x == 0.0f && mDestination.z == 0.0f) ||
                (mPosition.x == mDestination.x && mPosition.z == mDestination.z))
            {
                mWaypoints.Clear();
                DropPathRequest(this);
            }
            else if (!mWaypoints.IsEmpty() && Distance(mWaypoints[mWaypoints.Size() - 1], mDestination) <= 1.5f)
            {
                // The path already ends close enough to the new destination.
            }
            else
            {
                PlanPath(this, mDestination);
            }
        }
        else
        {
            mWaypoints.Clear();
            DropPathRequest(this);
        }
        // Each request is handled once; later ticks only continue an unfinished search.
        mHasDestination = false;
    }
    else if (IsWaitingForPath())
    {
        // Continues with the stored destination and coarseness, so the search keeps its original
        // terms.
        PlanPath(this, mDestination, mPathCoarse);
    }
}

// Below 50 health the creature slows, by up to a quarter at zero. At 10 health the loss is 40 *
// 0.02 * 0.25 = 0.2, so a base of 5 without bonuses gives 4. However large the penalties, a fifth
// of the base remains.
float Creature::GetMovementSpeed()
{
    const float base = mAttributes[ATTRIBUTE_MOVEMENT_SPEED];
    const float slow = mHealth.current < 50.0f ? (50.0f - mHealth.current) * 0.02f * 0.25f : 0.0f;
    const float speed = (1.0f + mBonuses.movementSpeedPercent - slow) * base;
    return std::fmax(speed, 0.2f * base);
}

// Yaw is measured from +Z and is positive towards +X: (1, 0, 0) gives half pi and (-1, 0, 0) minus
// half pi. Height is ignored.
float Creature::GetYawFromDirection(Vector3 direction)
{
    direction.y = 0.0f;
    const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // Written as a negated test so that a NaN length is caught too; a direction without a usable
    // length yields pi.
    if (!(length > 0.0f) || !std::isfinite(length))
    {
        return kPi;
    }
    direction /= length;
    float dot = direction.z;
    // Rounding can push the value just past 1, where acos would return NaN.
    dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
    const float angle = std::acos(dot);
    return direction.x < 0.0f ? -angle : angle;
}

// Wraps by a single turn, so 4.0 becomes about -2.28; a yaw within three pi of zero ends up in
// range. The orientation is updated at once instead of waiting for UpdateTransform.
void Creature::SetRotation(float yaw)
{
    if (!std::isfinite(yaw))
    {
        yaw = 0.0f;
    }
    else
    {
        if (yaw < -kPi)
        {
            yaw += kTwoPi;
        }
        if (yaw > kPi)
        {
            yaw -= kTwoPi;
        }
    }
    mRotation = yaw;
    mPosition3D.mOrientationPart.SetYawPitchRoll(yaw, 0.0f, 0.0f);
}

void Creature::Rotate(float angle)
{
    SetRotation(mRotation + angle);
}

// The world decides how far the move gets and uses its own time step. Without a world the position
// is simply set.
int Creature::MoveTo(const Vector3& position)
{
    if (mWorld == nullptr)
    {
        SetPosition(position);
        return 1;
    }
    return mWorld->MoveCreature(this, position, mWorld->mTimeStep);
}

// Turns by at most the rotation speed times dt and returns true once the creature faces the point.
// A point practically underfoot has no direction and counts as faced.
bool Creature::TurnTowards(Creature* creature, const Vector3& point, float dt)
{
    const Vector3 position = creature->mPosition;
    if (std::fabs(point.x - position.x) < 0.0005f && std::fabs(point.z - position.z) < 0.0005f)
    {
        return true;
    }
    const float maxTurn = dt * creature->mAttributes[ATTRIBUTE_ROTATION_SPEED];
    float d = GetYawFromDirection(point - position) - creature->mRotation;
    if (d == 0.0f)
    {
        return true;
    }
    // Takes the shorter way round: from 3.0 to -3.0 the difference of -6.0 becomes about 0.28.
    if (d > kPi)
    {
        d -= kTwoPi;
    }
    if (d < -kPi)
    {
        d += kTwoPi;
    }
    bool done = true;
    if (d > maxTurn)
    {
        d = maxTurn;
        done = false;
    }
    if (d < -maxTurn)
    {
        d = -maxTurn;
        done = false;
    }
    creature->SetRotation(creature->mRotation + d);
    return done;
}

// MoveTowards casts the world's integer answers straight to MoveResult, so the values must stay
// equal.
static_assert(MOVE_MOVED == World::kMoved && MOVE_BLOCKED == World::kBlocked && MOVE_DONE == World::kUnchanged,
              "A step's result is the world's answer to the walk");

// One step of walking: turn first, then move once facing. MOVE_DONE also covers a creature that
// cannot act at all, so it does not by itself prove arrival.
MoveResult Creature::MoveTowards(Creature* creature, Vector3 point, float dt)
{
    if (creature->mIncapacitated > 0)
    {
        return MOVE_DONE;
    }
    if (creature->mTurnLocked > 0 && (creature->mImmobilized > 0 || creature->mStatic))
    {
        return MOVE_DONE;
    }
    // A point of all zeros stands for no goal.
    if (point.x == 0.0f && point.y == 0.0f && point.z == 0.0f)
    {
        return MOVE_DONE;
    }
    const Vector3 position = creature->mPosition;
    const float dx = point.x - position.x;
    const float dz = point.z - position.z;
    const float d2 = dx * dx + dz * dz;

    // A creature executing an order keeps facing its target while it walks.
    Vector3 facingPoint = point + (point - position);
    if (creature->mOrderAction != nullptr && creature->mOrderTarget.mKind != TARGET_POSITION)
    {
        facingPoint = creature->mOrderTarget.GetPosition();
    }
    const bool facing = TurnTowards(creature, facingPoint, dt);
    if (facing && d2 < 0.0001f)
    {
        return MOVE_DONE;
    }
    // No ground is covered until the turn is complete. An unfinished turn reports MOVE_MOVED, so
    // the caller sees that progress is still being made.
    if (creature->mImmobilized > 0 || creature->mIncapacitated > 0 || creature->mStatic || !(d2 > 0.0f) || !facing)
    {
        return facing ? MOVE_DONE : MOVE_MOVED;
    }

    float slope = 1.0f;
    if (!creature->mNoTerrainCollision && creature->mWorld != nullptr)
    {
        const float here = creature->mWorld->GetHeight(position);
        const float ahead = creature->mWorld->GetHeight(position + creature->GetDirection());
        float drop = here - ahead;
        // Samples the ground ahead and limits the difference to half a unit. Ground one unit
        // higher gives a drop of -0.5 and a factor of 0.75; the steepest descent gives 1.25.
        drop = drop < -0.5f ? -0.5f : (drop > 0.5f ? 0.5f : drop);
        slope = 1.0f + 0.5f * drop;
    }
    const float speed = creature->GetMovementSpeed() * slope;
    const float step = speed * dt;
    // A full step would overshoot, so the last one goes to the point itself: with speed 5 and dt
    // 0.1, any remaining distance under 0.5 ends here.
    if (std::sqrt(d2) < step)
    {
        const int result = creature->MoveTo(point);
        // The world may stop the move short, so arrival is confirmed by comparing the position.
        if (result != World::kUnchanged && creature->mPosition.x == point.x && creature->mPosition.z == point.z)
        {
            return MOVE_DONE;
        }
        return MoveResult(result);
    }
    // Walks along the facing, not straight along the line to the point, which is why the turn has
    // to finish first.
    return MoveResult(creature->MoveBy(creature->GetDirection() * (dt * speed)));
}

// Only records the request; a second call before the next server tick replaces the first. With
// planPath false, UpdatePath clears the waypoints and drops any search.
void Creature::SetDestination(const Vector3& position, bool planPath)
{
    mDestination = position;
    mPlanPath = planPath;
    mHasDestination = true;
}

// Points added while a destination without planning is still pending are lost when UpdatePath
// handles it.
void Creature::AddWaypoint(const Vector3& position)
{
    mWaypoints.Add(position);
}

// Removes the points only; a search still under way is not dropped here.
void Creature::ClearWaypoints()
{
    mWaypoints.Clear();
}

// Resets the target so the previous one cannot go with the new action. A caller must therefore set
// the target after this call.
void Creature::SetOrder(Action* action)
{
    mOrderAction = action;
    mOrderTarget = ActionTarget();
}

// Repeated calls do nothing, since the state test returns early. Both sides swap the base script
// and clear the order, but only the server ends actions and effects.
void Creature::Die()
{
    if (mState == STATE_DEAD)
    {
        return;
    }
    if (mBaseScript != nullptr)
    {
        mBaseScript->Stop();
    }
    mBaseScript = mAnimationScripts != nullptr ? mAnimationScripts->Find(mDeadScriptName.GetText(), true) : nullptr;
    if (mBaseScript != nullptr && mBaseScript->GetOwner() != nullptr)
    {
        // A base script goes to the clients as a name of its own, not as a
        // play, and the sender knows it by mBaseScript.
        PlayAnimationScript(mBaseScript, 1.0f);
    }
    mBaseAnimationState = 0;
    mState = STATE_DEAD;
    // A creature already marked as removed gets no death animation.
    if (IsRunningOnClient() && mRemovedTime == -1.0f)
    {
        PlayAnimationScriptByName("Death", 1.0f);
    }
    SetTarget(nullptr, true);
    // The next server update empties the path.
    SetDestination(mPosition, true);
    ClearOrder();

    if (IsRunningOnServer())
    {
        for (unsigned i = 0; i < mPlayingActions.Size(); ++i)
        {
            Action* clone = mPlayingActions[i];
            // Casts not yet completed are cut off first, whatever mEndsOnDeath says: a casting
            // time of 2 with 1.2 elapsed ends here. The second pass then ends clones flagged to
            // stop on death, skipping those already ended.
            if (clone->mCastingTime > clone->mElapsed && !clone->mEnded)
            {
                clone->End(END_DONE);
                clone->mCooldownOnEnd = false;
            }
        }
        for (unsigned i = 0; i < mPlayingActions.Size(); ++i)
        {
            Action* clone = mPlayingActions[i];
            if (clone->mEndsOnDeath && !clone->mEnded)
            {
                clone->End(END_DONE);
            }
        }
        for (Effect* effect : mEffects)
        {
            if (effect->mEndsOnDeath && !effect->mFinished)
            {
                // Only the flag is set, so the list does not change while it is being walked;
                // entries leave it in UpdateEffects.
                effect->mFinished = true;
            }
        }
    }
    for (Action* prototype : mOwnActions)
    {
        prototype->mRemainingCooldown = 0.0f;
    }
}

// Returns 0 when nothing could be played, otherwise the result of PlayAnimationScript.
float Creature::PlayAnimationScriptByName(const char* name, float speed)
{
    // A creature without a script set (or whose scripts were never given
    // it as their owner) has nothing to play.
    AnimationScript* script = mAnimationScripts != nullptr ? mAnimationScripts->Find(name, true) : nullptr;
    if (script == nullptr || script->GetOwner() == nullptr)
    {
        return 0.0f;
    }
    return PlayAnimationScript(script, speed);
}

// Stops every playing script of that name. They stay in the list until UpdatePlayingScripts finds
// them ended, so the loop here can walk it undisturbed.
void Creature::StopAnimationScript(const char* name)
{
    bool stopped = false;
    for (AnimationScript* script : mPlayingScripts)
    {
        if (name != nullptr && strcmp(script->GetName(), name) == 0)
        {
            script->Stop();
            stopped = true;
        }
    }
    if (!stopped && mAnimationScripts != nullptr)
    {
        // For the missing-name warning only.
        mAnimationScripts->Find(name, true);
    }
    // Sent even if nothing matched on the server.
    if (IsRunningOnServer() && mWorld->GetServer() != nullptr)
    {
        mWorld->GetServer()->SendStopAnimationScript(nullptr, this, name);
    }
}
