/*
 * Runs a blow that is refused without a blade effect and uses that effect up when it lands. Start
 * checks for the blade, pays through StartBase and records the target's position; Update calls
 * Strike once the casting time has passed. Strike prepares one damage value, delivers it to the
 * target and then deals a scaled copy to enemies around the recorded position. That position
 * therefore serves twice, for the escape check and as the centre of the splash.
 */
#include "skills/templar/blessedStrike.h"

#include "creatures/creature.h"
#include "skills/skillRules.h"
#include "skills/templar/seraphimBlade.h"
#include "util/string.h"
#include "world/serverInterface.h"
#include "world/world.h"

BlessedStrikeAction::BlessedStrikeAction()
    : Attack("BlessedStrike"), mDamageBonus(0.0f), mDamageBonusPerRemainingUse(0.0f), mPercentSplashDamage(0.0f),
      mSplashRange(0.0f), mMinDamage(0.0f)
{
    mTargetKind = TARGET_ENEMY;
}

Action* BlessedStrikeAction::Clone()
{
    auto* clone = new BlessedStrikeAction();
    CopyTo(*clone);
    clone->mDamageBonus = mDamageBonus;
    clone->mDamageBonusPerRemainingUse = mDamageBonusPerRemainingUse;
    clone->mPercentSplashDamage = mPercentSplashDamage;
    clone->mSplashRange = mSplashRange;
    clone->mMinDamage = mMinDamage;
    return clone;
}

bool BlessedStrikeAction::CanUse(Creature* creature)
{
    return creature != nullptr && CanUseBase(creature);
}

bool BlessedStrikeAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    // The check must stay ahead of StartBase, since a refusal after it would come too late to cost
    // nothing.
    if (FindSeraphimBlade(executor) == nullptr)
    {
        // Refused before anything is paid; the player's button and queue
        // are put back as they were.
        executor->ClearOrder();
        // The creature's own position as destination leaves it nowhere to walk.
        executor->SetDestination(executor->mPosition, false);
        if (ServerInterface* server = executor->GetServer())
        {
            server->SendActionEnded(executor, this);
            server->SendRemainingCooldown(this, 0.0f);
            server->SendCreatureMessage(executor, 0xFFFF0000u, "%game.ui.requiresSeraphimBladeCharges%");
        }
        return false;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    mRecordedPosition = mTarget.GetPosition();
    executor->PlayAnimationScriptByName("BlessedStrike", 1.0f);
    return true;
}

void BlessedStrikeAction::Strike(Creature* executor)
{
    // Looked up again because the blade seen in Start may be gone by now. The blow then still
    // lands, without the conversion and the bonus per charge.
    SeraphimBladeEffect* blade = FindSeraphimBlade(executor);
    mDamage = executor->GetWeaponDamage(executor->GetActiveWeapons().first);
    mDamage.mMagic += mDamageBonus;
    if (blade != nullptr)
    {
        blade->ConvertDamage(mDamage);
        // Added after the conversion, unlike the flat bonus above: 3 charges at 5 each add 15
        // magic damage. The charges are read before the blade is finished further down.
        mDamage.mMagic += float(blade->mCharges) * mDamageBonusPerRemainingUse;
    }
    const float total = mDamage.Total();
    // A blow of nothing stays nothing instead of dividing by 0.
    if (total > 0.0f && total < mMinDamage)
    {
        // Scaling lifts a weak blow to the minimum: a total of 40 with a minimum of 100 is scaled
        // by 2.5.
        mDamage.Scale(SafeDivide(mMinDamage, total, 1.0f));
    }
    mDamage.mCritical = true;
    // Copied before the delivery, so that nothing done to mDamage there changes the splash.
    const Damage prepared = mDamage;
    Creature* target = mTarget.GetCreature();
    if (target != nullptr)
    {
        Vector3 moved = target->mPosition - mRecordedPosition;
        mHitFactor = Vec3Length(&moved) < kTemplarBlowEscapeDistance ? 1.0f : 0.0f;
        DeliverAttack(this, target);
    }
    // This does not depend on the hit factor: a blow that misses, or whose target is gone, still
    // uses up the blade and still splashes.
    if (blade != nullptr)
    {
        blade->mFinished = true;
    }
    if (mPercentSplashDamage <= 0.0f)
    {
        return;
    }
    // The list holds counted pointers, so a creature that dies from the splash stays valid until
    // the loop is done.
    for (const SmartPointer<Creature>& held :
         CopyCreaturesInRange(*executor->mWorld, Sphere(mRecordedPosition, mSplashRange), nullptr))
    {
        Creature* creature = held.Get();
        // The main target is left out even when it escaped the blow, so it gets no splash in
        // exchange.
        if (creature == executor || creature == target || !creature->IsAlive() || !executor->IsEnemy(creature) ||
            (creature->mAi != nullptr && String::TextEqualsNoCase(creature->mAi, "ProwlerPet")))
        {
            continue;
        }
        // Each creature gets a fresh copy, so the scaling does not build up: 200 prepared at 0.25
        // is 50 for everyone hit.
        Damage splash = prepared;
        splash.mKind = DAMAGE_DIRECT;
        splash.Scale(mPercentSplashDamage);
        creature->TakeDamage(splash, executor, this, nullptr);
    }
}

bool BlessedStrikeAction::Update(float)
{
    Creature* executor = BeginBlowUpdate(*this);
    if (executor == nullptr)
    {
        return false;
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        Strike(executor);
        End(END_DONE);
        return false;
    }
    // A blow ended before its casting time stops its animation; one that struck returned above and
    // lets it play out.
    if (mEnded && mElapsed < mCastingTime)
    {
        executor->StopAnimationScript("BlessedStrike");
    }
    return !mEnded;
}

std::span<const LevelKey<BlessedStrike::Level>> BlessedStrike::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damageBonus", &Level::damageBonus},
        {"damageBonusPerRemainingUse", &Level::damageBonusPerRemainingUse},
        {"percentSplashDamage", &Level::percentSplashDamage},
        {"splashRange", &Level::splashRange},
        {"minDamage", &Level::minDamage},
    };
    return kKeys;
}

// The base call comes first because the values below are taken from the current level.
void BlessedStrike::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<BlessedStrikeAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDamageBonus = values.damageBonus;
        action->mDamageBonusPerRemainingUse = values.damageBonusPerRemainingUse;
        action->mPercentSplashDamage = values.percentSplashDamage;
        action->mSplashRange = values.splashRange;
        action->mMinDamage = values.minDamage;
    }
}
