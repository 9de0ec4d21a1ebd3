#include "creatures/effect.h"

#include "app/language.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "world/liveCounts.h"
#include "world/world.h"

#include <cassert>

namespace
{
Creature* AsCreature(WorldObject* object)
{
    if (object != nullptr && object->mWorldId.GetType() == WorldId::CREATURE)
    {
        return static_cast<Creature*>(object);
    }
    return nullptr;
}
} // namespace

Effect::Effect(const char* name, WorldObject* worldObject, Action* source)
    : mName(name), mFinished(false), mEndsOnDeath(true), mEndsOnDamage(false), mEndsOnAction(false), mEndsOnHit(false),
      mTimed(true), mSource(source), mCreature(AsCreature(worldObject)), mWorldObject(worldObject), mDuration(-1.0f),
      mElapsed(0.0f), mPreviousElapsed(0.0f)
{
    assert(worldObject && "Effect created without world object (must be creature or compound object)");
    String id(name);
    id.Append(".toolTip");
    mToolTip.Set(Language::Translate(id.GetText()));
    ++gLiveEffects;
}

Effect::~Effect()
{
    --gLiveEffects;
}

bool Effect::Update(float)
{
    return !mFinished;
}

bool Effect::AcceptsCreature(Creature*)
{
    return true;
}

bool Effect::IsRunningOnServer() const
{
    Creature* creature = mCreature.Get();
    return creature != nullptr && creature->mWorld != nullptr && creature->mWorld->mMode == World::kServer;
}

bool Effect::IsRunningOnClient() const
{
    Creature* creature = mCreature.Get();
    return creature == nullptr || creature->mWorld == nullptr || creature->mWorld->mMode != World::kServer;
}

PushEffect::PushEffect(Creature* creature, Action* source, const PushParameters& parameters)
    : Effect("Push", creature, source), mParameters(parameters), mMoved(0.0f), mImmobilizing(false)
{
    if (creature->mStatic)
    {
        mFinished = true;
        return;
    }
    if (mParameters.immobilizes)
    {
        ++creature->mImmobilized;
        mImmobilizing = true;
    }
}

PushEffect::~PushEffect()
{
    // A push dropped without its final update still gives its creature its
    // legs back.
    if (mImmobilizing && mCreature.Get() != nullptr)
    {
        --mCreature->mImmobilized;
    }
}

bool PushEffect::Update(float dt)
{
    Creature* creature = mCreature.Get();
    if (!mFinished && creature != nullptr)
    {
        const PushParameters& push = mParameters;
        float step;
        // The push ends in the first update after its duration; the curve
        // is read no further than its end and the distance is never
        // exceeded, so that last update does not carry the creature past it.
        if (push.easing != nullptr)
        {
            const float time = mElapsed < push.duration ? mElapsed : push.duration;
            step = push.easing(time, 0.0f, push.distance, push.duration) - mMoved;
        }
        else
        {
            // A push without a duration covers its distance at once.
            step = push.duration > 0.0f ? push.distance / push.duration * dt : push.distance;
        }
        if (step > push.distance - mMoved)
        {
            step = push.distance - mMoved;
        }
        mMoved += step;
        // Whole quarter units first, so a fast push cannot pass through a
        // thin wall in one step.
        bool blocked = false;
        while (step > 0.25f)
        {
            if (creature->MoveBy(push.direction * 0.25f) == 2)
            {
                mFinished = true;
                blocked = true;
                break;
            }
            step -= 0.25f;
        }
        if (!blocked && step > 0.0f)
        {
            if (creature->MoveBy(push.direction * step) == 2)
            {
                mFinished = true;
            }
        }
        if (mElapsed > push.duration)
        {
            mFinished = true;
        }
    }
    if (mFinished && mImmobilizing)
    {
        if (creature != nullptr)
        {
            --creature->mImmobilized;
        }
        mImmobilizing = false;
    }
    return !mFinished;
}

KnockdownEffect::KnockdownEffect(Creature* creature, Action* source)
    : Effect("Knockdown", creature, source), mApplied(false)
{
    if (!IsRunningOnServer())
    {
        return;
    }
    creature->InterruptActions("Knockdown");
    ++creature->mImmobilized;
    ++creature->mDisarmed;
    ++creature->mSilenced;
    ++creature->mExhausted;
    mApplied = true;
    creature->PlayAnimationScriptByName("KnockdownEffect", 1.0f);
}

KnockdownEffect::~KnockdownEffect()
{
    if (mApplied && mCreature.Get() != nullptr)
    {
        Creature* creature = mCreature.Get();
        --creature->mImmobilized;
        --creature->mDisarmed;
        --creature->mSilenced;
        --creature->mExhausted;
    }
}

bool KnockdownEffect::Update(float)
{
    // Lowered once only: a finished effect may still be updated again when
    // it is dispelled or its creature leaves the world.
    if (mFinished && mApplied)
    {
        Creature* creature = mCreature.Get();
        --creature->mImmobilized;
        --creature->mDisarmed;
        --creature->mSilenced;
        --creature->mExhausted;
        mApplied = false;
        creature->StopAnimationScript("KnockdownEffect");
    }
    return !mFinished;
}
