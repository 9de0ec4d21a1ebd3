/*
 * Sends the pet on a timed trip of dismissal, arrival, shriek and return, each step run once from
 * Update when the time since the cast passes its mark. The pet is looked up anew in each update,
 * and losing it ends the action. Meanwhile the action holds at most one count of the pet's
 * mInvulnerable, remembered in mShieldedPet, which has to be given back however the action ends.
 * ShriekAt then applies the mana loss and silence around the target point.
 */
#include "skills/prowler/shriek.h"

#include "creatures/creature.h"
#include "skills/prowler/prowlerRules.h"
#include "skills/prowler/silencedEffect.h"
#include "skills/skillRules.h"
#include "skills/witch/manaVoid.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <algorithm>
#include <cassert>

namespace
{
// Half the time around the shriek in which the pet can be hurt.
constexpr float kExposedHalfWindow = 0.5f;
} // namespace

ShriekAction::ShriekAction()
    : Attack("Shriek"), mShriekRange(0.0f), mMinManaDamage(0.0f), mMaxManaDamage(0.0f), mFlightTime(0.0f),
      mShriekTime(0.0f), mReturnTime(0.0f), mManaDamageBonusPerPetHealth(0.0f), mMinSilencedDuration(0.0f),
      mMaxSilencedDuration(0.0f), mPetDismissed(false), mPetArrived(false), mShriekDone(false), mPetReturned(false)
{
    mTargetKind = TARGET_AREA;
}

ShriekAction::~ShriekAction()
{
    // A clone dropped without its last update must not leave the pet
    // unhurtable for ever.
    Unshield();
}

// The step flags and mShieldedPet are left out, so a clone starts its own trip and owes no
// invulnerability count.
Action* ShriekAction::Clone()
{
    auto* clone = new ShriekAction();
    CopyTo(*clone);
    clone->mShriekRange = mShriekRange;
    clone->mMinManaDamage = mMinManaDamage;
    clone->mMaxManaDamage = mMaxManaDamage;
    clone->mFlightTime = mFlightTime;
    clone->mShriekTime = mShriekTime;
    clone->mReturnTime = mReturnTime;
    clone->mManaDamageBonusPerPetHealth = mManaDamageBonusPerPetHealth;
    clone->mMinSilencedDuration = mMinSilencedDuration;
    clone->mMaxSilencedDuration = mMaxSilencedDuration;
    return clone;
}

bool ShriekAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!PassesCompanionCheck(this, executor, target, true) || !StartBase(executor, target))
    {
        return false;
    }
    executor->PlayAnimationScriptByName("Shriek", 1.0f);
    return true;
}

Creature* ShriekAction::GetPet()
{
    return GetCompanion(GetExecutor());
}

// Lowers a counter rather than clearing a flag, so counts raised by others stand. Forgetting the
// pet afterwards keeps a second call from lowering it twice.
void ShriekAction::Unshield()
{
    if (Creature* pet = mShieldedPet.Get())
    {
        --pet->mInvulnerable;
    }
    mShieldedPet = nullptr;
}

void ShriekAction::PlacePet(Creature* pet, const Vector3& position)
{
    pet->SetPosition(position);
    // Without a destination at the new place, the pet could walk back towards its former goal.
    pet->SetDestination(position, true);
    pet->SetTarget(nullptr, true);
    if (ServerInterface* server = pet->GetServer())
    {
        server->SendCreatureState(pet);
    }
}

void ShriekAction::ShriekAt(Creature* executor, Creature* pet)
{
    const Vector3 centre = mTarget.mPosition;
    int affected = 0;
    // Works on a copied list of held pointers, so the creatures stay valid while the damage dealt
    // inside the loop runs its course.
    for (const SmartPointer<Creature>& held :
         CopyCreaturesInRange(*executor->mWorld, Sphere(centre, mShriekRange), nullptr))
    {
        Creature* creature = held.Get();
        if (!creature->IsAlive() || !executor->IsEnemy(creature))
        {
            continue;
        }
        const Vector3 offset = creature->mPosition - centre;
        // The weight is 0 at the centre and 1 at the edge, and the clamp holds it at 1 for a
        // position beyond the range. At 4 from the centre with a range of 10 it is 0.4.
        const float w = std::clamp(SafeDivide(Vec3Length(&offset), mShriekRange, 0.0f), 0.0f, 1.0f);
        // The nearer the creature, the greater the loss. With weight 0.4, a minimum of 50, a
        // maximum of 100 and a pet at 200 health with a bonus of 0.1, it is 20 + 60 + 20 = 100.
        const float mana =
            w * mMinManaDamage + (1.0f - w) * mMaxManaDamage + pet->mHealth.current * mManaDamageBonusPerPetHealth;
        creature->mMana.current = std::clamp(creature->mMana.current - mana, 0.0f, creature->mMana.maximum);
        // A Witch's void turns the mana the shriek takes into harm as well.
        if (auto* voided = dynamic_cast<ManaVoidEffect*>(creature->GetEffect("ManaVoid", nullptr)))
        {
            Damage damage;
            // A loss of 100 at 0.4 harm per mana gives 100 * 0.4 * 0.5 = 20 magic damage.
            damage.mMagic = mana * voided->mDamagePerManaOnAction * 0.5f;
            damage.mLethal = true;
            creature->TakeDamage(damage, nullptr, voided->mSource.Get(), nullptr);
        }
        // Uses the same weight as the mana: between 1 and 3 seconds, 0.4 gives 0.4 + 1.8 = 2.2.
        const float silence = w * mMinSilencedDuration + (1.0f - w) * mMaxSilencedDuration;
        if (silence > 0.0f)
        {
            Effect* silenced = creature->GetEffect("Silenced", nullptr);
            if (silenced == nullptr)
            {
                silenced = new SilencedEffect(creature, this);
                silenced->mDuration = silence;
                creature->AddEffect(silenced);
                silenced->Release();
            }
            else
            {
                // The new silence replaces what was left of the old one.
                silenced->mFinished = false;
                // This can shorten a silence: 2 seconds into one of 8, a new 2.2 sets the end at
                // 4.2.
                silenced->mDuration = silenced->mElapsed + silence;
            }
        }
        ++affected;
    }
    if (affected > 0)
    {
        ReportSupport(affected);
    }
}

// Each step is its own test, in trip order, so one long update can run several. They all check
// mEnded, because an earlier step may have ended the action.
bool ShriekAction::Update(float)
{
    if (!IsRunningOnServer())
    {
        return !mEnded;
    }
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        // The pet can outlive its owner, so the count is given back before the action is dropped.
        Unshield();
        return false;
    }
    if (mElapsed < mCastingTime)
    {
        CheckTargetLost();
    }
    const float t = mElapsed - mCastingTime;
    Creature* pet = GetPet();
    // The steps below use pet without a null test and rely on this having ended the action when
    // there is none.
    if (!mEnded && (pet == nullptr || !pet->IsAlive()))
    {
        End(END_DONE);
    }
    if (!mEnded && t > 0.0f && !mPetDismissed)
    {
        mPetDismissed = true;
        pet->PlayAnimationScriptByName("Dismissed", 1.0f);
    }
    if (!mEnded && t > mFlightTime && !mPetArrived)
    {
        mPetArrived = true;
        PlacePet(pet, mTarget.mPosition);
        pet->PlayAnimationScriptByName("Shriek", 1.0f);
        pet->StopAnimationScript("Dismissed");
    }
    if (!mEnded)
    {
        // With a shriek time of 3, the pet can be hurt between 2.5 and 3.5. During the cast t is
        // negative, so the shield is normally up from the first update.
        const bool exposed = t > mShriekTime - kExposedHalfWindow && t < mShriekTime + kExposedHalfWindow;
        // Raises the counter only while no count is held, as this runs in every update.
        if (!exposed && mShieldedPet.Get() == nullptr)
        {
            ++pet->mInvulnerable;
            mShieldedPet = pet;
        }
        else if (exposed)
        {
            Unshield();
        }
    }
    if (!mEnded && t > mShriekTime && !mShriekDone)
    {
        mShriekDone = true;
        ShriekAt(executor, pet);
    }
    if (!mEnded && t > mReturnTime && !mPetReturned)
    {
        mPetReturned = true;
        // Brings the pet to where the executor stands now, not to where it left from.
        PlacePet(pet, executor->mPosition);
        pet->PlayAnimationScriptByName("Called", 1.0f);
        End(END_DONE);
    }
    if (!mEnded)
    {
        return true;
    }
    Unshield();
    // A missing pet may be the very reason the action ended.
    if (pet != nullptr)
    {
        pet->StopAnimationScript("Shriek");
    }
    if (ServerInterface* server = executor->GetServer())
    {
        server->SendActionEnded(executor, this);
    }
    return false;
}

std::span<const LevelKey<Shriek::Level>> Shriek::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"minManaDamage", &Level::minManaDamage},
        {"maxManaDamage", &Level::maxManaDamage},
        {"flightTime", &Level::flightTime},
        {"shriekTime", &Level::shriekTime},
        {"returnTime", &Level::returnTime},
        {"manaDamageBonusPerPetHealth", &Level::manaDamageBonusPerPetHealth},
        {"minSilencedDuration", &Level::minSilencedDuration},
        {"maxSilencedDuration", &Level::maxSilencedDuration},
        {"shriekRange", &Level::shriekRange},
    };
    return kKeys;
}

void Shriek::SetLevel(int level)
{
    Skill::SetLevel(level);
    // A shriek already under way keeps the numbers its clone copied.
    if (auto* action = BindAction<ShriekAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mShriekRange = values.shriekRange;
        action->mMinManaDamage = values.minManaDamage;
        action->mMaxManaDamage = values.maxManaDamage;
        action->mFlightTime = values.flightTime;
        action->mShriekTime = values.shriekTime;
        action->mReturnTime = values.returnTime;
        action->mManaDamageBonusPerPetHealth = values.manaDamageBonusPerPetHealth;
        action->mMinSilencedDuration = values.minSilencedDuration;
        action->mMaxSilencedDuration = values.maxSilencedDuration;
    }
}
