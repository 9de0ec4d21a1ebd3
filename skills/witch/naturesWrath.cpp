/*
 * Calls up a storm over a fixed circle that throws lightning bolts at enemies inside it for a set
 * time. Start fixes the centre, and once the casting is over Update places the marker and turns
 * elapsed time into calls to Bolt. Bolt draws one victim by lot, weighted towards the aimed point,
 * then deals the damage, the splash and the stun. Finish runs once from Update when the action has
 * ended, while the destructor also removes the marker for an action that goes without it.
 */
#include "skills/witch/naturesWrath.h"

#include "creatures/creature.h"
#include "creatures/damage.h"
#include "creatures/effectArea.h"
#include "skills/skillRules.h"
#include "skills/stunEffect.h"
#include "skills/witch/witchRules.h"
#include "util/string.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

namespace
{
float Distance(const Vector3& a, const Vector3& b)
{
    const Vector3 offset = a - b;
    return std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
}
} // namespace

NaturesWrathAction::NaturesWrathAction() : Action("NaturesWrath")
{
    mTargetKind = TARGET_AREA;
}

NaturesWrathAction::~NaturesWrathAction()
{
    RemoveSkillMarker(mMarker);
}

Action* NaturesWrathAction::Clone()
{
    auto* clone = new NaturesWrathAction();
    CopyTo(*clone);
    clone->mLightningBoltDelay = mLightningBoltDelay;
    clone->mDamage = mDamage;
    clone->mDuration = mDuration;
    clone->mRadius = mRadius;
    clone->mStunDuration = mStunDuration;
    clone->mSplashRange = mSplashRange;
    clone->mSplashDamage = mSplashDamage;
    clone->mStormCentre = mStormCentre;
    return clone;
}

bool NaturesWrathAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    PlayAimedScript(executor, "NaturesWrath", mTarget);
    // Setting her destination to where she stands cancels a walk already under way.
    executor->mDestination = executor->mPosition;
    mStormCentre = mTarget.mPosition;
    return true;
}

// Gives the number of lots a creature gets in the draw, more the nearer it is. Creatures at
// distances 1, 3 and 7 get 4, 3 and 1 of 8 lots, so the nearest is hit half the time. A limit
// belongs to the farther band: exactly 2 gives 3 lots.
int NaturesWrathAction::TicketsAt(float distance)
{
    if (distance < 2.0f)
    {
        return 4;
    }
    if (distance < 4.0f)
    {
        return 3;
    }
    if (distance < 6.0f)
    {
        return 2;
    }
    return 1;
}

void NaturesWrathAction::Stun(Creature* creature)
{
    if (creature == nullptr || !creature->IsAlive() || creature->ResistsStun(mName))
    {
        return;
    }
    Effect* stun = creature->GetEffect("Stun", nullptr);
    if (stun == nullptr)
    {
        stun = new StunEffect(creature, this);
        stun->mDuration = 0.0f;
        creature->AddEffect(stun);
        stun->Release();
        // The effect is looked up again because adding it may not have put it on the creature, and
        // the local reference has been given up.
        stun = creature->GetEffect("Stun", nullptr);
        if (stun == nullptr)
        {
            return;
        }
    }
    stun->mFinished = false;
    // The stun is lengthened from now on, and never shortened. With a duration of 3 and 2.5
    // elapsed, a stun of 1 moves the end to 3.5, while one of 0.2 would reach 2.7 and leaves it at
    // 3.
    stun->mDuration = std::max(stun->mDuration, stun->mElapsed + mStunDuration);
}

void NaturesWrathAction::Bolt()
{
    Creature* executor = GetExecutor();
    const Sphere circle(mStormCentre, mRadius);
    std::vector<SmartPointer<Creature>> candidates;
    for (const SmartPointer<Creature>& found : CopyCreaturesInRange(*executor->mWorld, circle, nullptr))
    {
        Creature* creature = found.Get();
        // A pet with this AI is passed over while it is invulnerable, so that it does not draw
        // bolts away from others; at other times it can be hit.
        const bool shieldedPet = creature->mInvulnerable > 0 && creature->mAi != nullptr &&
                                 String::TextEqualsNoCase(creature->mAi, "ProwlerPet");
        if (executor->IsEnemy(creature) && creature->IsAlive() && !creature->mStatic && !shieldedPet)
        {
            candidates.push_back(found);
        }
    }
    StrikeClaimedCreatures(*this, mMarker, circle, candidates);
    std::vector<Creature*> tickets;
    for (const SmartPointer<Creature>& candidate : candidates)
    {
        const int count = TicketsAt(Distance(candidate->mPosition, mTarget.mPosition));
        tickets.insert(tickets.end(), size_t(count), candidate.Get());
    }
    // With nobody to hit there is no lot to draw, and indexing the empty list would be invalid.
    if (tickets.empty())
    {
        return;
    }
    Creature* hit = tickets[size_t(RandomIndex(int(tickets.size())))];
    Damage damage;
    damage.mLightning = mDamage;
    damage.mLethal = true;
    damage.mCritical = true;
    damage.mKind = DAMAGE_DIRECT;
    hit->TakeDamage(damage, nullptr, this, nullptr);
    hit->PlayAnimationScriptByName("NaturesWrathHit", 1.0f);
    if (mSplashDamage != 0.0f)
    {
        Damage splash = damage;
        splash.mLightning = mSplashDamage;
        // The splash is centred on the creature that was hit, so it can reach enemies outside the
        // storm's circle. The one hit is left out, having taken the full bolt.
        for (const SmartPointer<Creature>& found :
             CopyCreaturesInRange(*executor->mWorld, Sphere(hit->mPosition, mSplashRange), nullptr))
        {
            Creature* creature = found.Get();
            if (creature != hit && executor->IsEnemy(creature) && creature->IsAlive())
            {
                creature->TakeDamage(splash, nullptr, this, nullptr);
                creature->PlayAnimationScriptByName("NaturesWrathSplash", 1.0f);
            }
        }
    }
    if (mStunDuration > 0.0f)
    {
        Stun(hit);
    }
}

void NaturesWrathAction::Finish()
{
    if (mFinished)
    {
        return;
    }
    mFinished = true;
    Creature* executor = GetExecutor();
    // An end during the casting gives the Witch her movement and attacks back at once; after the
    // casting the locks are left as they are.
    if (mElapsed <= mCastingTime)
    {
        executor->mMovementLock = 0.0f;
        executor->mAttackLockTime = 0.0f;
    }
    RemoveSkillMarker(mMarker);
    executor->StopAnimationScript("NaturesWrath");
    if (ServerInterface* server = GetServer())
    {
        server->SendActionEnded(executor, this);
    }
}

bool NaturesWrathAction::Update(float dt)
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
    if (!mEnded && mElapsed > mCastingTime)
    {
        if (mMarker == nullptr)
        {
            mMarker = PlaceSkillMarker(*this, mStormCentre, mRadius);
        }
        // The timer goes below 0 when bolts are due, and each bolt adds one delay. With 0.2 left,
        // a step of 0.6 and a delay of 0.25, it goes to -0.4, then -0.15 and 0.1: two bolts, and
        // the rest carries over.
        mBoltTimer -= dt;
        // A bolt delay of 0 would never lift the timer: one bolt per update
        // then, instead of a loop without end.
        int bolts = 0;
        // A bolt's consequences may end the action, so mEnded is checked before the next one. At
        // most 64 bolts fall in one update; time still owed stays in the timer for the following
        // one.
        while (mBoltTimer < 0.0f && !mEnded && bolts < 64)
        {
            mBoltTimer += mLightningBoltDelay;
            ++bolts;
            Bolt();
            if (mLightningBoltDelay <= 0.0f)
            {
                mBoltTimer = 0.0f;
                break;
            }
        }
    }
    // Checked after the bolts, so those due in the last update still fall. The duration counts
    // from the end of the casting: 1 second of casting and a duration of 5 end the storm at 6.
    if (!mEnded && mElapsed >= mCastingTime + mDuration)
    {
        End(END_DONE);
    }
    if (!mEnded)
    {
        return true;
    }
    Finish();
    return false;
}

NaturesWrath::~NaturesWrath() = default;

std::span<const LevelKey<NaturesWrath::Level>> NaturesWrath::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"lightningBoltDelay", &Level::lightningBoltDelay},
        {"damage", &Level::damage},
        {"duration", &Level::duration},
        {"radius", &Level::radius},
        {"stunDuration", &Level::stunDuration},
        {"splashRange", &Level::splashRange},
        {"splashDamage", &Level::splashDamage},
    };
    return kKeys;
}

void NaturesWrath::SetLevel(int level)
{
    Skill::SetLevel(level);
    // The values go into the prototype, if there is one; a storm already cloned keeps its own.
    if (auto* action = BindAction<NaturesWrathAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mLightningBoltDelay = values.lightningBoltDelay;
        action->mDamage = values.damage;
        action->mDuration = values.duration;
        action->mRadius = values.radius;
        action->mStunDuration = values.stunDuration;
        action->mSplashRange = values.splashRange;
        action->mSplashDamage = values.splashDamage;
    }
}
