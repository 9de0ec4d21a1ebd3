/*
 * Runs a melee blow in two phases: Start notes where the target stands, and Update waits out the
 * casting time before Strike does the work. Strike builds the damage, checks how far the target
 * has moved since Start, and adds blade charges, push and stun after a hit. The level values flow
 * from the skill's SetLevel into its action, and Clone carries them on to each copy. The blow is
 * worked out on the server; elsewhere Start just answers true.
 */
#include "skills/templar/bash.h"

#include "creatures/creature.h"
#include "skills/skillRules.h"
#include "skills/stunEffect.h"
#include "skills/templar/blessedStrike.h"
#include "util/mathHelpers.h"

BashAction::BashAction() : Attack("Bash"), mKnockBackDistance(0.0f), mDamageBonus(0.0f), mStunDuration(0.0f)
{
    mTargetKind = TARGET_ENEMY;
}

// A new field must be added here by hand, or the clone keeps the constructor's 0.
Action* BashAction::Clone()
{
    auto* clone = new BashAction();
    CopyTo(*clone);
    clone->mKnockBackDistance = mKnockBackDistance;
    clone->mDamageBonus = mDamageBonus;
    clone->mStunDuration = mStunDuration;
    clone->mBlade = mBlade;
    return clone;
}

bool BashAction::CanUse(Creature* creature)
{
    return creature != nullptr && CanUseBase(creature);
}

bool BashAction::Start(Creature* executor, const ActionTarget& target)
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
    executor->PlayAnimationScriptByName("Bash", 1.0f);
    return true;
}

void BashAction::Strike(Creature* executor, Item* weapon)
{
    Creature* target = mTarget.GetCreature();
    if (target == nullptr)
    {
        return;
    }
    mDamage = executor->GetWeaponDamage(weapon);
    // The bonus is split evenly over the three physical components: a bonus of 30 adds 10 to each.
    // It goes in before the blade's conversion, so the blade works on the raised damage.
    const float third = mDamageBonus / 3.0f;
    mDamage.mPhysical = mDamage.mPhysical + Vector3(third, third, third);
    // Bash strengthens its blow with the blade but spends no charge.
    if (SeraphimBladeEffect* blade = FindSeraphimBlade(executor))
    {
        blade->ConvertDamage(mDamage);
    }
    mDamage.mCritical = true;
    Vector3 moved = target->mPosition - mRecordedPosition;
    // The comparison is strict: a target 3.4 away from its old spot is hit, one exactly 3.5 away
    // is missed. DeliverAttack runs in both cases and gets the miss as a factor of 0.
    mHitFactor = Vec3Length(&moved) < kTemplarBlowEscapeDistance ? 1.0f : 0.0f;
    DeliverAttack(this, target);
    // A miss stops here, so it earns no charges and neither pushes nor stuns.
    if (mHitFactor == 0.0f)
    {
        return;
    }
    GrantSeraphimBlade(mBlade, executor);
    PushParameters push;
    push.direction = executor->GetDirection();
    push.distance = mKnockBackDistance;
    push.duration = 1.0f;
    push.easing = &Ease::QuartOut;
    auto* effect = new PushEffect(target, this, push);
    target->AddEffect(effect);
    effect->Release();
    // Asked after the damage is delivered, so a target killed by the blow gets no stun.
    if (mStunDuration > 0.0f && target->IsAlive() && !target->ResistsStun("Bash"))
    {
        // A running stun is renewed first, and a second one is created only when there was none to
        // renew.
        if (RenewExistingEffect(target, "Stun", nullptr, mStunDuration) == nullptr)
        {
            auto* stun = new StunEffect(target, this);
            stun->mDuration = mStunDuration;
            target->AddEffect(stun);
            stun->Release();
        }
    }
}

bool BashAction::Update(float)
{
    Creature* executor = BeginBlowUpdate(*this);
    if (executor == nullptr)
    {
        return false;
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        // Without a weapon in hand nothing is delivered.
        if (Item* weapon = executor->GetActiveWeapons().first)
        {
            Strike(executor, weapon);
        }
        End(END_DONE);
    }
    return !mEnded;
}

std::span<const LevelKey<Bash::Level>> Bash::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"knockBackDistance", &Level::knockBackDistance},
        {"damageBonus", &Level::damageBonus},
        {"stunDuration", &Level::stunDuration},
    };
    return kKeys;
}

// The blade's values are a structure of their own, not a plain number, so they are loaded here
// from the same element.
void Bash::ReadLevelRest(XMLNode& element, Level& level, int)
{
    level.blade.Load(element);
}

void Bash::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<BashAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mKnockBackDistance = values.knockBackDistance;
        action->mDamageBonus = values.damageBonus;
        action->mStunDuration = values.stunDuration;
        action->mBlade = values.blade;
    }
}
