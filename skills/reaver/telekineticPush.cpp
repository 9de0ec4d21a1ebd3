/*
 * A blast centred on the executor, in two phases that run on the server. In the tick that passes
 * the casting time, Blast damages the living enemies in range except idle pets, knocks down near
 * ones and stores a Push for those that can move. In later ticks MovePushed slides them outward
 * until no record is left, which ends the action. SetLevel writes the numbers into the prototype,
 * and Clone hands them on.
 */
#include "skills/reaver/telekineticPush.h"

#include "creatures/creature.h"
#include "creatures/effect.h"
#include "skills/skillRules.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cmath>

namespace
{
// Pushed creatures move in steps of this length, so that no step jumps a
// wall.
constexpr float kStep = 0.25f;
} // namespace

TelekineticPushAction::TelekineticPushAction()
    : Action("TelekineticPush"), mMinDamage(0.0f), mMaxDamage(0.0f), mKnockDownDuration(0.0f), mKnockDownRange(0.0f)
{
    mTargetKind = TARGET_SELF;
}

Action* TelekineticPushAction::Clone()
{
    auto* clone = new TelekineticPushAction();
    CopyTo(*clone);
    // A value added to this class has to be copied here and set in SetLevel, as these are. mPushes
    // is left out: a clone begins with nobody in flight.
    clone->mMinDamage = mMinDamage;
    clone->mMaxDamage = mMaxDamage;
    clone->mKnockDownDuration = mKnockDownDuration;
    clone->mKnockDownRange = mKnockDownRange;
    return clone;
}

bool TelekineticPushAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

void TelekineticPushAction::Blast(Creature* executor)
{
    const Vector3 centre = executor->mPosition;
    for (const SmartPointer<Creature>& held : CopyCreaturesInRange(*executor->mWorld, Sphere(centre, mRange), nullptr))
    {
        Creature* creature = held.Get();
        if (creature == executor || !creature->IsAlive() || !executor->IsEnemy(creature) || IsIdlePet(creature))
        {
            continue;
        }
        const Vector3 offset = creature->mPosition - centre;
        float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // The 0.1 avoids a division by zero for a creature exactly on the centre. Its direction
        // stays a zero vector, so it is hurt and may be knocked down but does not move.
        if (!(distance > 0.0f))
        {
            distance = 0.1f;
        }
        Push push;
        if (!creature->mStatic)
        {
            push.creature = creature;
            // Nearer creatures fly faster. A range of 10 and a distance of 6 give a speed of 4,
            // which fades with timeLeft over one second, so the way comes to about 2.
            push.speed = std::fabs(mRange - distance);
            push.direction = offset * (1.0f / distance);
            push.timeLeft = 1.0f;
            push.knockdown = distance < mKnockDownRange ? mKnockDownDuration : 0.0f;
            creature->PlayIdleAnimation();
        }
        const float reach = SafeDivide(distance - creature->GetRadius() - executor->GetRadius(), mRange);
        // Distance counts from body to body. With a range of 10, a distance of 6 and radii of 0.5
        // each, reach is 0.5, so damage between 10 and 30 comes to 20. Overlapping bodies make
        // reach negative and the amount larger than mMaxDamage.
        const float amount = mMinDamage + (mMaxDamage - mMinDamage) * (1.0f - reach);
        Damage damage;
        damage.ClearAmounts();
        damage.mPhysical = Vector3(amount / 3.0f, amount / 3.0f, amount / 3.0f);
        damage.mLethal = true;
        damage.mCritical = true;
        damage.mKind = DAMAGE_DIRECT;
        creature->TakeDamage(damage, nullptr, this, nullptr);
        if (creature->mStatic)
        {
            continue;
        }
        if (push.knockdown > 0.0f && creature->IsAlive() && !creature->ResistsStun("TelekineticPush"))
        {
            Effect* knockdown = creature->GetEffect("Knockdown", nullptr);
            if (knockdown == nullptr)
            {
                auto* made = new KnockdownEffect(creature, this);
                made->mDuration = made->mElapsed + push.knockdown;
                creature->AddEffect(made);
                made->Release();
            }
            else
            {
                // A running knockdown is prolonged instead of adding a second one, and its end
                // only moves later: at 1 second elapsed, a new knockdown of 3 turns a duration of
                // 2 into 4 but leaves one of 5 alone.
                knockdown->mFinished = false;
                // A knockdown without end stays so.
                if (knockdown->mDuration != -1.0f && knockdown->mDuration < knockdown->mElapsed + push.knockdown)
                {
                    knockdown->mDuration = knockdown->mElapsed + push.knockdown;
                }
            }
        }
        mPushes.push_back(push);
    }
}

void TelekineticPushAction::MovePushed(float dt)
{
    // Erasing pulls the next record into this place, so i moves on only when a record is kept.
    for (size_t i = 0; i < mPushes.size();)
    {
        Push& push = mPushes[i];
        Creature* creature = push.creature.Get();
        if (push.timeLeft <= 0.0f || creature == nullptr || creature->mWorld == nullptr)
        {
            mPushes.erase(mPushes.begin() + long(i));
            continue;
        }
        // The shrinking timeLeft slows the push down. A way of 0.6 is cut into 0.25, 0.25 and a
        // last 0.1.
        float s = push.timeLeft * push.speed * dt;
        bool blocked = false;
        while (s > kStep)
        {
            s -= kStep;
            if (creature->MoveBy(push.direction * kStep) == World::kBlocked)
            {
                blocked = true;
                break;
            }
        }
        push.timeLeft -= dt;
        if (blocked)
        {
            // Stopped by an obstacle: the record goes in the next tick.
            push.timeLeft = -1.0f;
        }
        else if (s > 0.0f)
        {
            creature->MoveBy(push.direction * s);
        }
        ++i;
    }
}

bool TelekineticPushAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return !mEnded;
    }
    if (!mEnded && mElapsed < mCastingTime && !executor->IsAlive())
    {
        End(END_DONE);
    }
    bool blastTick = false;
    if (!mEnded && HasPassed(mCastingTime))
    {
        blastTick = true;
        Blast(executor);
        if (mPushes.empty())
        {
            End(END_DONE);
        }
    }
    // The blast tick itself moves nobody; the first movement comes with the next tick.
    if (!mEnded && !blastTick && !mPushes.empty())
    {
        MovePushed(dt);
        if (mPushes.empty())
        {
            End(END_DONE);
        }
    }
    if (!mEnded)
    {
        return true;
    }
    mPushes.clear();
    // Only a push broken off while casting cuts its animation short.
    if (mElapsed < mCastingTime)
    {
        executor->StopAnimationScript("TelekineticPush");
    }
    if (ServerInterface* server = GetServer())
    {
        server->SendActionEnded(executor, this);
    }
    return false;
}

// The prototype exists only while it is one of the owner's skill actions, and
// that list holds its one reference.
TelekineticPush::~TelekineticPush() = default;

std::span<const LevelKey<TelekineticPush::Level>> TelekineticPush::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"minDamage", &Level::minDamage},
        {"maxDamage", &Level::maxDamage},
        {"knockDownDuration", &Level::knockDownDuration},
        {"knockDownRange", &Level::knockDownRange},
    };
    return kKeys;
}

void TelekineticPush::SetLevel(int level)
{
    Skill::SetLevel(level);
    // Without a bound action there is nothing to fill in. Clones made earlier keep the values they
    // were copied with.
    if (auto* action = BindAction<TelekineticPushAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mMinDamage = values.minDamage;
        action->mMaxDamage = values.maxDamage;
        action->mKnockDownDuration = values.knockDownDuration;
        action->mKnockDownRange = values.knockDownRange;
    }
}
