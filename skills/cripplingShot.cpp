/*
 * Runs a ranged shot on the server in three timed steps: the projectile leaves at mFireTime, the
 * blow lands at mHitTime, and a hit attaches a slowing modifier for mDuration seconds. Update
 * drives all three and keeps the action alive until the slow runs out, because the action owns the
 * modifier. Unslow is the one way the slow is taken off, whether by time, by an outside end or by
 * the destructor. The skill's SetLevel only writes level values into the prototype, from which
 * Clone copies them.
 */
#include "skills/cripplingShot.h"

#include "creatures/creature.h"
#include "creatures/icon.h"
#include "creatures/item.h"
#include "skills/slowBonusModifier.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cmath>
#include <cstring>

CripplingShotAction::CripplingShotAction()
    : Attack("CripplingShot"), mDuration(0.0f), mPercentSlow(0.0f), mFireTime(0.0f), mTimeSinceHit(0.0f),
      mModifier(nullptr)
{
    // -1 means that no projectile is in flight; Update tests for it before it looks at the hit
    // time.
    mHitTime = -1.0f;
}

CripplingShotAction::~CripplingShotAction()
{
    // A clone dropped while its target is still slowed gives the speed back.
    Unslow();
}

void CripplingShotAction::Unslow()
{
    if (mModifier == nullptr)
    {
        return;
    }
    if (Creature* target = mSlowed.Get())
    {
        target->StopAnimationScript("Crippled");
        // The target may have lost the modifier already, so it is asked before the removal. The
        // action's own reference is released either way.
        if (target->HasBonusModifier(mModifier))
        {
            target->RemoveBonusModifier(mModifier);
        }
    }
    mModifier->Release();
    mModifier = nullptr;
    mSlowed = nullptr;
}

Icon* CripplingShotAction::GetIcon()
{
    if (mIcon == nullptr)
    {
        mIcon = new Icon("system/textures/skillIcon_cripplingShot.dds,0,0,32,32");
    }
    return mIcon;
}

Action* CripplingShotAction::Clone()
{
    // The modifier and the slowed target are not copied: a clone that shared them would release a
    // slow it does not own.
    CripplingShotAction* clone = new CripplingShotAction();
    CopyTo(*clone);
    clone->mDuration = mDuration;
    clone->mPercentSlow = mPercentSlow;
    clone->mFireTime = mFireTime;
    clone->mTimeSinceHit = 0.0f;
    clone->mHitTime = -1.0f;
    return clone;
}

bool CripplingShotAction::CanUse(Creature* creature)
{
    if (creature == nullptr)
    {
        return false;
    }
    const Weapon* first = AsWeapon(creature->GetActiveWeapons().first);
    return first != nullptr && first->mType == WEAPON_RANGED && CanUseBase(creature);
}

bool CripplingShotAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!StartBase(executor, target))
    {
        return false;
    }
    if (IsRunningOnServer())
    {
        executor->PlayAnimationScriptByName("CripplingShot", 1.0f);
    }
    return true;
}

bool CripplingShotAction::IsCriticalStrikeFree(const char* name)
{
    // The comparison is case-sensitive, and a null name counts as free of a critical strike.
    return name == nullptr || std::strcmp(name, "CriticalStrike") != 0;
}

bool CripplingShotAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return false;
    }
    if (mEnded)
    {
        // Ended from outside (its executor left, the world closes): the
        // target gets its speed back now.
        Unslow();
        return false;
    }
    Creature* target = mTarget.GetCreature();
    if (HasPassed(mFireTime))
    {
        // The weapon is read again here because it can have changed since CanUse approved the
        // start.
        Weapon* weapon = AsWeapon(executor->GetActiveWeapons().first);
        if (target == nullptr || weapon == nullptr || weapon->mType != WEAPON_RANGED ||
            weapon->mProjectileSystem == nullptr || weapon->mProjectileSystem[0] == '\0')
        {
            // Nothing to shoot with (the bow was put away) or at: the shot is
            // off, instead of an action that never ends.
            End(END_DONE);
            return false;
        }
        // Damage and rating are taken as the projectile leaves, so a weapon switched during the
        // flight does not alter them.
        mDamage = executor->GetWeaponDamage(weapon);
        mAttackRating = executor->GetAttackRating(weapon);
        RollDamageFactor(this, target);
        const Vector3 offset = target->mPosition - executor->mPosition;
        // 0.05 seconds per unit of distance: a target 10 units away is reached in 0.5 seconds, so
        // with a fire time of 0.4 the hit time is 0.9.
        const float flight = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) * 0.05f;
        mHitTime = mFireTime + flight;
        if (ServerInterface* server = executor->mWorld->GetServer())
        {
            server->SendProjectile(executor, mTarget, float(executor->mWorld->mTime) + flight,
                                   weapon->mProjectileSystem);
        }
    }
    // The null modifier keeps the blow from landing again while the target is slowed.
    if (mHitTime != -1.0f && HasPassed(mHitTime) && mModifier == nullptr)
    {
        if (target == nullptr)
        {
            return false;
        }
        DeliverAttack(this, target);
        // A miss ends the action here, before any slow is made.
        if (mHitFactor == 0.0f)
        {
            return false;
        }
        mModifier = new SlowBonusModifier("CripplingShotBonusModifier", mPercentSlow);
        mSlowed = target;
        target->AddBonusModifier(mModifier);
        target->PlayAnimationScriptByName("Crippled", 1.0f);
    }
    // Still aiming or in flight: the slow's clock below must not run yet.
    if (mModifier == nullptr)
    {
        return true;
    }
    mTimeSinceHit += dt;
    if (mTimeSinceHit > mDuration)
    {
        Unslow();
        return false;
    }
    return true;
}

// The prototype exists only while it is one of the owner's skill actions, and
// that list holds its one reference: the creature releases it with the rest.
CripplingShot::~CripplingShot() = default;

std::span<const LevelKey<CripplingShot::Level>> CripplingShot::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"duration", &Level::duration},
        {"percentSlow", &Level::percentSlow},
        {"fireTime", &Level::fireTime},
    };
    return kKeys;
}

void CripplingShot::SetLevel(int level)
{
    Skill::SetLevel(level);
    // Only the prototype is written; clones made earlier keep the numbers they copied.
    if (auto* action = BindAction<CripplingShotAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDuration = values.duration;
        action->mPercentSlow = values.percentSlow;
        action->mFireTime = values.fireTime;
    }
}
