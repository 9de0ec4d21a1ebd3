/*
 * Puts a timed, breakable armor on its executor. When casting is over, Update attaches a marker
 * effect and three modifiers: one for attribute bonuses, one for returned damage and one that
 * reports incoming blows to Absorb. Absorb spends the armor's health and ends the action when none
 * is left; time or death can end it too. The last Update then sets off the burst if one is due,
 * removes everything and tells the server interface. SetLevel fills the prototype, and each clone
 * spends its own copy of the health.
 */
#include "skills/reaver/boneArmor.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/namedEffect.h"
#include "skills/skillRules.h"
#include "skills/thornsActionModifier.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cmath>

namespace
{
// Limits the value before converting it, because a float outside the range of uint16_t has no
// defined result. Fractions are cut off: 12.9 gives 12, and 70000 gives 65535.
uint16_t ToCharges(float value)
{
    return value <= 0.0f ? 0 : (value >= 65535.0f ? 65535 : uint16_t(value));
}
} // namespace

BoneArmorAction::BoneArmorAction()
    : Action("BoneArmor"), mDuration(0.0f), mArmorBonus(0.0f), mPercentAttackSpeedBonus(0.0f),
      mPercentMovementSpeedBonus(0.0f), mPercentAttackRatingBonus(0.0f), mPercentDefenceRatingBonus(0.0f),
      mDamageFixed(0.0f), mDamagePercent(0.0f), mArmorHealth(0.0f), mExplosionMinDamage(0.0f),
      mExplosionMaxDamage(0.0f), mExplosionRange(0.0f), mBonusModifier(nullptr), mThornsModifier(nullptr),
      mArmorModifier(nullptr), mBurst(false), mTakenOff(false)
{
    mTargetKind = TARGET_SELF;
    mEndsOnDeath = true;
    mCooldownOnEnd = true;
    mCooldownOnUse = false;
}

// Covers a clone destroyed without its last update; after a normal end mTakenOff makes this call
// return at once.
BoneArmorAction::~BoneArmorAction()
{
    TakeOff();
}

// The health is copied at its full value, so blows wear down the clone while the prototype keeps
// the maximum that Absorb reports. The modifiers and both flags start fresh.
Action* BoneArmorAction::Clone()
{
    auto* clone = new BoneArmorAction();
    CopyTo(*clone);
    clone->mDuration = mDuration;
    clone->mArmorBonus = mArmorBonus;
    clone->mPercentAttackSpeedBonus = mPercentAttackSpeedBonus;
    clone->mPercentMovementSpeedBonus = mPercentMovementSpeedBonus;
    clone->mPercentAttackRatingBonus = mPercentAttackRatingBonus;
    clone->mPercentDefenceRatingBonus = mPercentDefenceRatingBonus;
    clone->mDamageFixed = mDamageFixed;
    clone->mDamagePercent = mDamagePercent;
    clone->mArmorHealth = mArmorHealth;
    clone->mExplosionMinDamage = mExplosionMinDamage;
    clone->mExplosionMaxDamage = mExplosionMaxDamage;
    clone->mExplosionRange = mExplosionRange;
    return clone;
}

bool BoneArmorAction::IsActiveOn(Creature* creature)
{
    return IsPlayingOn(this, creature);
}

bool BoneArmorAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool BoneArmorAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

void BoneArmorAction::Absorb(float physical)
{
    // Blows that land between the end and the last update no longer count.
    if (mEnded)
    {
        return;
    }
    // With 100 health, a blow of 60 leaves 40 and is reported as 40 of 100; a further 50 gives -10
    // and breaks the armor.
    mArmorHealth -= physical;
    if (mArmorHealth <= 0.0f)
    {
        // Only noted here: the explosion itself waits for the next Update and does not run inside
        // the handling of this blow.
        mBurst = true;
        End(END_DONE);
        return;
    }
    if (ServerInterface* server = GetServer())
    {
        // This clone's health is already reduced, so the maximum has to come from the prototype.
        // Without one, the remainder serves as both numbers.
        const auto* prototype = static_cast<const BoneArmorAction*>(GetPrototype());
        server->SendActionCharges(this, ToCharges(mArmorHealth),
                                  ToCharges(prototype != nullptr ? prototype->mArmorHealth : mArmorHealth));
    }
}

void BoneArmorAction::TakeOff()
{
    if (mTakenOff)
    {
        return;
    }
    // Set before anything is removed, so a nested or later call finds the work taken. Update reads
    // the same flag to stop.
    mTakenOff = true;
    Creature* executor = GetExecutor();
    DropModifier(executor, mBonusModifier);
    DropModifier(executor, mThornsModifier);
    if (mArmorModifier != nullptr)
    {
        if (executor != nullptr)
        {
            executor->RemoveActionModifier(mArmorModifier);
        }
        // The modifier's pointer to the armor is not counted. Clearing it before the release means
        // that a modifier still held elsewhere ignores further blows instead of reaching a
        // destroyed action.
        mArmorModifier->mArmor = nullptr;
        mArmorModifier->Release();
        mArmorModifier = nullptr;
    }
}

// Hurts living enemies around the executor, more the closer they stand. The caller must make sure
// that the executor has a world and that the range is not 0.
void BoneArmorAction::Burst(Creature* executor)
{
    executor->PlayAnimationScriptByName("BoneArmorExplosion", 1.0f);
    for (const SmartPointer<Creature>& held :
         CopyCreaturesInRange(*executor->mWorld, Sphere(executor->mPosition, mExplosionRange), nullptr))
    {
        Creature* creature = held.Get();
        if (creature == executor || !creature->IsAlive() || !executor->IsEnemy(creature))
        {
            continue;
        }
        const Vector3 offset = creature->mPosition - executor->mPosition;
        // The gap runs between the edges of the two creatures: centres 5 apart with radii of 0.5
        // each leave 4.
        float gap = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) - creature->GetRadius() -
                    executor->GetRadius();
        // Touching or overlapping creatures get a small positive gap; a negative one would push
        // the amount above the maximum.
        if (gap <= 0.0f)
        {
            gap = 0.1f;
        }
        // Falls in a straight line from the maximum at gap 0 to the minimum at full range. With 20
        // to 60 damage, a range of 8 and a gap of 4, it is 20 + 0.5 * 40 = 40.
        const float amount = mExplosionMinDamage +
                             (1.0f - SafeDivide(gap, mExplosionRange)) * (mExplosionMaxDamage - mExplosionMinDamage);
        Damage damage;
        damage.ClearAmounts();
        damage.mPhysical = Vector3(amount / 3.0f, amount / 3.0f, amount / 3.0f);
        damage.mLethal = true;
        damage.mCritical = true;
        damage.mKind = DAMAGE_DIRECT;
        // No creature is passed as the dealer, only this action.
        creature->TakeDamage(damage, nullptr, this, nullptr);
    }
}

bool BoneArmorAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return !mEnded;
    }
    // The closing steps below have run or the armor was taken off, so they must not run again.
    if (mTakenOff)
    {
        return false;
    }
    // HasPassed has to hold for a single update only: a second pass would overwrite the three
    // modifier pointers, and the first set could no longer be removed.
    if (!mEnded && HasPassed(mCastingTime))
    {
        auto* marker = new NamedEffect("BoneArmor", executor, true);
        // The source lets the end of this method find the marker of this very action.
        marker->mSource = this;
        executor->AddEffect(marker);
        // The marker is left to the creature, while the three modifiers stay referenced here until
        // TakeOff.
        marker->Release();
        mBonusModifier = new BoneArmorBonusModifier();
        mBonusModifier->mArmorBonus = mArmorBonus;
        mBonusModifier->mAttackSpeed = mPercentAttackSpeedBonus;
        mBonusModifier->mMovementSpeed = mPercentMovementSpeedBonus;
        mBonusModifier->mAttackRating = mPercentAttackRatingBonus;
        mBonusModifier->mDefenceRating = mPercentDefenceRatingBonus;
        executor->AddBonusModifier(mBonusModifier);
        mThornsModifier = new ThornsActionModifier("ThornsActionModifier", this);
        mThornsModifier->mPercentReturned = mDamagePercent;
        mThornsModifier->mFixedReturned = mDamageFixed;
        executor->AddActionModifier(mThornsModifier);
        mArmorModifier = new BoneArmorActionModifier(this);
        executor->AddActionModifier(mArmorModifier);
        if (ServerInterface* server = GetServer())
        {
            server->SendActionCharges(this, ToCharges(mArmorHealth), ToCharges(mArmorHealth));
        }
    }
    // A duration of 0 means no time limit. Casting time is added on top: 1 of casting and 20 of
    // duration end the armor once more than 21 have passed.
    if (!mEnded && mDuration != 0.0f && mCastingTime + mDuration < mElapsed)
    {
        End(END_DONE);
    }
    if (!mEnded)
    {
        return true;
    }
    // Death sets off the burst even with health left, whereas running out of time alone does not.
    if (!executor->IsAlive())
    {
        mBurst = true;
    }
    // A range of 0 turns the explosion off. The armor's modifiers are still attached during the
    // burst, but mEnded keeps Absorb from counting damage that comes back.
    if (mBurst && mExplosionRange != 0.0f && executor->mWorld != nullptr)
    {
        Burst(executor);
    }
    if (Effect* marker = executor->GetEffect("BoneArmor", this))
    {
        marker->mFinished = true;
    }
    TakeOff();
    executor->StopAnimationScript("BoneArmor");
    if (ServerInterface* server = GetServer())
    {
        server->SendActionEnded(executor, this);
        server->SendActionCharges(this, 0, 0);
    }
    return false;
}

BoneArmorBonusModifier::BoneArmorBonusModifier() : BonusModifier("BoneArmorBonusModifier") {}

void BoneArmorBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->armorFixed += mArmorBonus;
    bonuses->attackSpeedPercent += mAttackSpeed;
    bonuses->movementSpeedPercent += mMovementSpeed;
    bonuses->attackRatingPercent += mAttackRating;
    bonuses->defenceRatingPercent += mDefenceRating;
}

BoneArmorActionModifier::BoneArmorActionModifier(BoneArmorAction* armor)
    : ActionModifier("BoneArmorActionModifier"), mArmor(armor)
{
}

void BoneArmorActionModifier::OnAction(Creature*, int event, Action*, void* data)
{
    // The data pointer is untyped and is read as Damage only for this event, so the event test has
    // to come before the cast.
    if (event != MODIFIER_DAMAGE_IN || data == nullptr || mArmor == nullptr)
    {
        return;
    }
    const auto* damage = static_cast<const Damage*>(data);
    // Pure damage goes past the armor and costs it no health.
    if (damage->mKind == DAMAGE_PURE)
    {
        return;
    }
    // The blow is only read, not reduced, here. Its three physical parts are added up, so 10, 10
    // and 10 cost 30 health.
    mArmor->Absorb(damage->mPhysical.x + damage->mPhysical.y + damage->mPhysical.z);
}

// The prototype exists only while it is one of the owner's skill actions, and
// that list holds its one reference.
BoneArmor::~BoneArmor() = default;

// A new number in Level needs a row here, a line in SetLevel and one in Clone, or the playing
// armor will not see it.
std::span<const LevelKey<BoneArmor::Level>> BoneArmor::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"armorBonus", &Level::armorBonus},
        {"percentAttackSpeedBonus", &Level::percentAttackSpeedBonus},
        {"percentMovementSpeedBonus", &Level::percentMovementSpeedBonus},
        {"percentAttackRatingBonus", &Level::percentAttackRatingBonus},
        {"percentDefenceRatingBonus", &Level::percentDefenceRatingBonus},
        {"damageFixed", &Level::damageFixed},
        {"damagePercent", &Level::damagePercent},
        {"duration", &Level::duration},
        {"armorHealth", &Level::armorHealth},
        {"explosionRange", &Level::explosionRange},
        {"explosionMinDamage", &Level::explosionMinDamage},
        {"explosionMaxDamage", &Level::explosionMaxDamage},
    };
    return kKeys;
}

// Writes the level's numbers into the prototype, if there is one. Armor already worn keeps its
// copies, though Absorb reports the prototype's new health as the maximum.
void BoneArmor::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<BoneArmorAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDuration = values.duration;
        action->mArmorBonus = values.armorBonus;
        action->mPercentAttackSpeedBonus = values.percentAttackSpeedBonus;
        action->mPercentMovementSpeedBonus = values.percentMovementSpeedBonus;
        action->mPercentAttackRatingBonus = values.percentAttackRatingBonus;
        action->mPercentDefenceRatingBonus = values.percentDefenceRatingBonus;
        action->mDamageFixed = values.damageFixed;
        action->mDamagePercent = values.damagePercent;
        action->mArmorHealth = values.armorHealth;
        action->mExplosionMinDamage = values.explosionMinDamage;
        action->mExplosionMaxDamage = values.explosionMaxDamage;
        action->mExplosionRange = values.explosionRange;
    }
}
