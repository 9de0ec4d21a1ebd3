/*
 * Moves the executor to a point in one jump, makes the creatures that target it let go, and can
 * hide it for a time. Start settles the landing point, with IsInRange shortening a step that is
 * too long; Update calls Step once after the casting time and then counts the hidden time down.
 * While hidden, the executor carries a modifier that ends the action when it acts or is hurt.
 * Reappear, called from Update and the destructor, takes back the modifier and the invisibility.
 */
#include "skills/shadowblade/shadowStep.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/shadowblade/shadowbladeBlow.h"
#include "util/mathHelpers.h"
#include "util/string.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cassert>
#include <cmath>

ShadowStepActionModifier::ShadowStepActionModifier(ShadowStepAction* step)
    : ActionModifier("ShadowStepActionModifier"), mStep(step)
{
}

void ShadowStepActionModifier::OnAction(Creature*, int event, Action* action, void* data)
{
    // Null once Reappear has cut the link; the modifier then does nothing.
    if (mStep == nullptr)
    {
        return;
    }
    // A meld keeps the Shadowblade hidden.
    if (event == MODIFIER_ACTION_STARTED && action != nullptr &&
        !String::TextEqualsNoCase(action->GetName(), "ShadowMeld"))
    {
        mStep->End(END_DONE);
    }
    else if (event == MODIFIER_DAMAGE_IN && data != nullptr && static_cast<Damage*>(data)->mKind != DAMAGE_PURE)
    {
        mStep->End(END_DONE);
    }
}

ShadowStepAction::ShadowStepAction()
    : Action("ShadowStep"), mRemainingInvisibleTime(0.0f), mStepped(false), mInvisible(false), mShortened(false),
      mModifier(nullptr)
{
    mTargetKind = TARGET_AREA;
}

ShadowStepAction::~ShadowStepAction()
{
    if (Creature* executor = GetExecutor())
    {
        // Covers an action destroyed before an update saw it end. Otherwise the executor's
        // mInvisible would stay raised and the modifier would keep a pointer to a destroyed
        // action.
        Reappear(executor);
    }
}

Action* ShadowStepAction::Clone()
{
    auto* clone = new ShadowStepAction();
    CopyTo(*clone);
    // mStepped, mInvisible and mModifier keep their starting values in the clone: it has moved no
    // one yet and must not take back an invisibility it did not give.
    clone->mRemainingInvisibleTime = mRemainingInvisibleTime;
    clone->mShortened = mShortened;
    clone->mShortenedPoint = mShortenedPoint;
    return clone;
}

bool ShadowStepAction::CanUse(Creature* creature)
{
    return creature != nullptr && CanUseBase(creature);
}

// Judges the chosen point itself; the shortened landing point is judged separately in IsInRange.
bool ShadowStepAction::IsValidTarget(const ActionTarget& target)
{
    Creature* executor = GetExecutor();
    return target.mKind == TARGET_AREA && executor != nullptr && executor->mWorld != nullptr &&
           executor->mWorld->IsWalkable(target.mPosition);
}

bool ShadowStepAction::IsInRange(const ActionTarget& target)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr || executor->mWorld == nullptr)
    {
        return false;
    }
    // Cleared on each call, so a point shortened for an earlier target cannot be used for this
    // one.
    mShortened = false;
    Vector3 offset = target.mPosition - executor->mPosition;
    const float distance = Vec3Length(&offset);
    const float range = GetRange();
    // A distance of 0 is accepted here even when the range is 0, which keeps the division below
    // from dividing by zero.
    if (distance < range || distance == 0.0f)
    {
        return true;
    }
    // With a range of 10 and a target 25 away, the offset is scaled by 0.4 and the point lies 10
    // along the same line.
    const Vector3 point = executor->mPosition + offset * (range / distance);
    if (!executor->mWorld->IsWalkable(point))
    {
        return false;
    }
    mShortened = true;
    mShortenedPoint = point;
    return true;
}

bool ShadowStepAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    // The range test runs with this executor's place.
    mExecutor = executor;
    if (!IsInRange(target) || !StartBase(executor, target))
    {
        return false;
    }
    if (mShortened)
    {
        // Written after StartBase, so that nothing it does with the full target can replace the
        // shortened point.
        mTarget.mPosition = mShortenedPoint;
    }
    if (executor->GetAnimationScript("ShadowStep", true) != nullptr)
    {
        executor->PlayAnimationScriptByName("ShadowStep", 1.0f);
    }
    return true;
}

void ShadowStepAction::Step(Creature* executor)
{
    mStepped = true;
    World* world = executor->mWorld;
    for (Creature* other : world->mCreatures)
    {
        if (other == executor)
        {
            continue;
        }
        // A creature can hold on to the executor in two places, its target and its order, and both
        // have to go. There is no team test, so allies let go as well.
        if (other->mTarget.Get() == executor)
        {
            other->SetTarget(nullptr, false);
        }
        if (other->mOrderTarget.GetCreature() == executor)
        {
            other->ClearOrder();
        }
    }
    const Vector3 point = mTarget.mPosition;
    Vector3 step = point - executor->mPosition;
    const float length = Vec3Length(&step);
    // A step onto the spot where it stands keeps its facing rather than
    // turning to a direction of no length.
    if (length > 0.0f)
    {
        const Vector3 direction = step * (1.0f / length);
        const float angle = AngleBetween(direction, Vector3(0, 0, 1));
        // The angle from +z does not tell left from right, so a negative x is measured the other
        // way round: direction (-1, 0, 0) gives pi/2 and is set as 3 pi/2.
        executor->SetRotation(direction.x < 0.0f ? 2.0f * 3.1415927f - angle : angle);
    }
    executor->SetPosition(point);
    // The destination moves along, so that an earlier walk does not draw the executor away from
    // the landing point.
    executor->SetDestination(point, false);
    executor->SetTarget(nullptr, false);
    if (ServerInterface* server = GetServer())
    {
        server->SendCreatureState(executor);
    }
    if (mRemainingInvisibleTime != 0.0f)
    {
        ++executor->mInvisible;
        mInvisible = true;
        mModifier = new ShadowStepActionModifier(this);
        executor->AddActionModifier(mModifier);
        // The creature holds the only reference.
        mModifier->Release();
    }
    else
    {
        executor->PlayAnimationScriptByName("ShadowStepComplete", 1.0f);
        // With no hidden time the action ends within this update, and Reappear finds mInvisible
        // false and changes nothing.
        End(END_DONE);
    }
}

void ShadowStepAction::Reappear(Creature* executor)
{
    if (!mInvisible)
    {
        return;
    }
    mInvisible = false;
    if (mModifier != nullptr)
    {
        // Must come before the removal: the creature's reference may be the last one, and the
        // modifier could not be written to after that.
        mModifier->mStep = nullptr;
        if (executor->HasActionModifier(mModifier))
        {
            executor->RemoveActionModifier(mModifier);
        }
        mModifier = nullptr;
    }
    --executor->mInvisible;
}

bool ShadowStepAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return false;
    }
    if (!mEnded && mElapsed > mCastingTime)
    {
        // Stepping and counting down are separate branches, so the update that makes the step
        // takes nothing off the hidden time.
        if (!mStepped)
        {
            Step(executor);
        }
        else if (mInvisible)
        {
            mRemainingInvisibleTime -= dt;
            if (mRemainingInvisibleTime < 0.0f)
            {
                End(END_DONE);
            }
        }
    }
    if (mEnded)
    {
        Reappear(executor);
    }
    return !mEnded;
}

std::span<const LevelKey<ShadowStep::Level>> ShadowStep::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"invisibleTime", &Level::invisibleTime},
    };
    return kKeys;
}

void ShadowStep::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<ShadowStepAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        // The prototype keeps the full time; each clone copies it and counts down its own.
        action->mRemainingInvisibleTime = values.invisibleTime;
    }
}
