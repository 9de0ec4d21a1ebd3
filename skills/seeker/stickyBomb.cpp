/*
 * A throw runs from action to effect to blast. The action waits out its cast, works out the flight
 * time from the distance, announces the projectile and, once the landing time has passed, puts a
 * StickyBombEffect with a copy of its level values on the target. The effect counts down
 * triggerDelay in its own Update, then damages its bearer and the creatures around it. Bombs on
 * one bearer meet through its effect list: the first to go off rewrites the clocks and multipliers
 * of the others. The skill hands the current level's numbers to the action.
 */
#include "skills/seeker/stickyBomb.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/seeker/seekerRules.h"
#include "skills/skillRules.h"
#include "util/math/vector3.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cmath>
#include <cstring>

namespace
{
// The bomb flies 30 units a second.
constexpr float kSecondsPerUnit = 0.033333335f;
// The chain: the second bomb goes off this long after the first, each
// further one this much later again.
constexpr float kFirstChainDelay = 0.2f;
constexpr float kChainStep = 0.1f;
} // namespace

void StickyBombLevel::Load(XMLNode& node)
{
    static constexpr LevelKey<StickyBombLevel> kKeys[] = {
        {"damage", &StickyBombLevel::damage},
        {"maxSplashDamage", &StickyBombLevel::maxSplashDamage},
        {"minSplashDamage", &StickyBombLevel::minSplashDamage},
        {"maxSplashDamageRange", &StickyBombLevel::maxSplashDamageRange},
        {"minSplashDamageRange", &StickyBombLevel::minSplashDamageRange},
        {"triggerDelay", &StickyBombLevel::triggerDelay},
    };
    ReadLevelKeys(node, *this, kKeys);
}

StickyBombEffect::StickyBombEffect(Creature* creature, Action* source)
    : Effect("StickyBomb", creature, source), mDamageMultiplier(1.0f)
{
    mEndsOnDeath = false;
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("StickyBombEffect", 1.0f);
    }
}

void StickyBombEffect::Explode(Creature* bearer)
{
    // A multiplier of exactly 1 marks a bomb that no chain has caught yet. Chained bombs carry 0.5
    // or less, so they skip this block and cannot set the clocks of the rest again.
    if (mDamageMultiplier == 1.0f)
    {
        float multiplier = 0.5f;
        float offset = kFirstChainDelay;
        for (Effect* effect : bearer->mEffects)
        {
            auto* other = dynamic_cast<StickyBombEffect*>(effect);
            if (other == nullptr || other == this || std::strcmp(other->GetName(), "StickyBomb") != 0)
            {
                continue;
            }
            other->mDamageMultiplier = multiplier;
            // The old clock is overwritten, wherever it stood. With a triggerDelay of 3, the next
            // bomb is put at 2.8 with multiplier 0.5, the one after it at 2.7 with 0.25, so they
            // go off about 0.2 and 0.3 seconds from now.
            other->mElapsed = other->mValues.triggerDelay - offset;
            other->mPreviousElapsed = other->mValues.triggerDelay - offset - kChainStep;
            offset += kChainStep;
            multiplier *= 0.5f;
        }
    }
    bearer->PlayAnimationScriptByName("StickyBombDetonate", 1.0f);
    Action* source = mSource.Get();
    bearer->TakeDamage(FireAndPhysical(mValues.damage * mDamageMultiplier), nullptr, source, nullptr);
    Creature* thrower = source != nullptr ? source->GetExecutor() : nullptr;
    // The bearer has taken its direct damage by now; without a world there is nobody to search
    // for, so the splash is dropped.
    if (bearer->mWorld == nullptr)
    {
        return;
    }
    const Vector3 centre = bearer->mPosition;
    // minSplashDamageRange is the outer radius, where the splash is weakest. The smart pointers
    // keep each creature alive through the loop even if the damage kills it.
    for (const SmartPointer<Creature>& held :
         CopyCreaturesInRange(*bearer->mWorld, Sphere(centre, mValues.minSplashDamageRange), nullptr))
    {
        Creature* creature = held.Get();
        // The thrower's allies are spared but the thrower is not. If the source action is gone
        // there is no thrower to ask, and allies are hit like anyone else.
        if (creature == bearer || IsIdlePet(creature) ||
            (thrower != nullptr && creature != thrower && thrower->IsAlly(creature)))
        {
            continue;
        }
        Vector3 offsetToBearer = creature->mPosition - centre;
        const float d = std::sqrt(offsetToBearer.x * offsetToBearer.x + offsetToBearer.y * offsetToBearer.y +
                                  offsetToBearer.z * offsetToBearer.z);
        const float splash = RampValue(mValues.maxSplashDamageRange, mValues.minSplashDamageRange,
                                       mValues.maxSplashDamage, mValues.minSplashDamage, d) *
                             mDamageMultiplier;
        if (splash != 0.0f)
        {
            creature->TakeDamage(FireAndPhysical(splash), nullptr, source, nullptr);
        }
    }
}

bool StickyBombEffect::Update(float)
{
    Creature* bearer = mCreature.Get();
    if (!IsRunningOnServer() || bearer == nullptr)
    {
        return !mFinished;
    }
    // An effect that was finished from elsewhere before its delay skips the blast and goes
    // straight to stopping its script.
    if (!mFinished && mElapsed > mValues.triggerDelay)
    {
        mFinished = true;
        Explode(bearer);
    }
    if (mFinished)
    {
        bearer->StopAnimationScript("StickyBombEffect");
    }
    return !mFinished;
}

StickyBombAction::StickyBombAction()
    : Attack("StickyBomb"), mLandingTime(-1.0f), mProjectileFile("data/particles/stickyBombProjectile.xml")
{
    mTargetKind = TARGET_ENEMY;
}

Action* StickyBombAction::Clone()
{
    auto* clone = new StickyBombAction();
    CopyTo(*clone);
    // The landing time is not copied: a clone keeps the constructor's -1 and so counts as not yet
    // thrown.
    clone->mValues = mValues;
    return clone;
}

float StickyBombAction::GetRange()
{
    // The skill's own range, not the weapon's reach an attack would take.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    return Action::GetRange();
}

bool StickyBombAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    mRecordedPosition = mTarget.GetPosition();
    executor->PlayAnimationScriptByName("StickyBomb", 1.0f);
    return true;
}

bool StickyBombAction::Update(float)
{
    Creature* executor = BeginBlowUpdate(*this);
    if (executor == nullptr)
    {
        return false;
    }
    Creature* target = mTarget.GetCreature();
    if (!mEnded && HasPassed(mCastingTime))
    {
        const Vector3 offset = mTarget.GetPosition() - executor->mPosition;
        // The flight time is fixed at the throw, however the target moves later. A distance of 15
        // gives 0.5 seconds; after a cast of 0.4 the bomb lands at 0.9.
        const float flight =
            std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) * kSecondsPerUnit;
        mLandingTime = mCastingTime + flight;
        if (ServerInterface* server = GetServer())
        {
            // Clients get the same landing moment on the world's clock, while mLandingTime counts
            // on the action's own.
            server->SendProjectile(executor, mTarget, float(executor->mWorld->mTime) + flight, mProjectileFile);
        }
    }
    if (!mEnded && mLandingTime != -1.0f && HasPassed(mLandingTime))
    {
        // If the target is gone by the landing, no bomb is made, but the action still ends.
        if (target != nullptr)
        {
            auto* bomb = new StickyBombEffect(target, this);
            bomb->mValues = mValues;
            target->AddEffect(bomb);
            bomb->Release();
        }
        End(END_DONE);
    }
    return !mEnded;
}

void StickyBomb::ReadLevelRest(XMLNode& element, Level& level, int)
{
    level.bomb.Load(element);
}

void StickyBomb::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<StickyBombAction>(mAction))
    {
        // Levels count from 1 and the array from 0, so level 1 reads mLevels[0].
        action->mValues = mLevels[mLevel - 1].bomb;
    }
}
