/*
 * A timed self-buff that the Seeker's weapon hits prolong and strengthen. When the cast completes,
 * the action puts the fury effect on its executor and calls Refresh, which sets the duration and
 * the starting bonuses. The effect also hangs an action modifier on the creature; this filters
 * dealt damage and calls Refresh again for hits that count. The action keeps playing until the
 * effect is gone, and if the action ends first, it marks the effect finished so that the effect's
 * own update cleans up.
 */
#include "skills/seeker/berserkerFury.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/skillRules.h"
#include "util/string.h"
#include "world/serverInterface.h"

#include <cstring>

namespace
{
// The blows whose weapon hits feed the fury.
const char* const kFeedingActions[] = {"Attack", "ArmorBreaker", "KneecapBuster", "BrutalCombination", "Bullrush"};

bool FeedsFury(const char* name)
{
    for (const char* feeding : kFeedingActions)
    {
        // A null name must be ruled out before strcmp, which cannot take one.
        if (name != nullptr && std::strcmp(name, feeding) == 0)
        {
            return true;
        }
    }
    return false;
}

// With a maximum of 0.5, 0.6 becomes 0.5 and 0.4 stays; with a maximum of 0, both stay.
void Cap(float& value, float maximum)
{
    if (maximum != 0.0f && value > maximum)
    {
        value = maximum;
    }
}
} // namespace

void BerserkerFuryLevel::Load(XMLNode& node)
{
    static constexpr LevelKey<BerserkerFuryLevel> kKeys[] = {
        {"attackSpeedBonus", &BerserkerFuryLevel::attackSpeedBonus},
        {"attackSpeedBonusIncreasePerAttack", &BerserkerFuryLevel::attackSpeedBonusIncreasePerAttack},
        {"maxAttackSpeedBonus", &BerserkerFuryLevel::maxAttackSpeedBonus},
        {"damageBonus", &BerserkerFuryLevel::damageBonus},
        {"damageBonusIncreasePerAttack", &BerserkerFuryLevel::damageBonusIncreasePerAttack},
        {"maxDamageBonus", &BerserkerFuryLevel::maxDamageBonus},
        {"damageSensitivity", &BerserkerFuryLevel::damageSensitivity},
        {"damageSensitivityIncreasePerAttack", &BerserkerFuryLevel::damageSensitivityIncreasePerAttack},
        {"maxDamageSensitivity", &BerserkerFuryLevel::maxDamageSensitivity},
        {"movementSpeedBonus", &BerserkerFuryLevel::movementSpeedBonus},
        {"movementSpeedBonusIncreasePerAttack", &BerserkerFuryLevel::movementSpeedBonusIncreasePerAttack},
        {"maxMovementSpeedBonus", &BerserkerFuryLevel::maxMovementSpeedBonus},
        {"duration", &BerserkerFuryLevel::duration},
        {"durationIncreasePerAttack", &BerserkerFuryLevel::durationIncreasePerAttack},
    };
    ReadLevelKeys(node, *this, kKeys);
}

BerserkerFuryBonusModifier::BerserkerFuryBonusModifier()
    : BonusModifier("BerserkerFuryBonusModifier"), mAttackSpeed(0.0f), mDamage(0.0f), mSensitivity(0.0f),
      mMovementSpeed(0.0f)
{
}

void BerserkerFuryBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->attackSpeedPercent += mAttackSpeed;
    bonuses->damagePhysicalFixed += mDamage;
    bonuses->physicalSensitivity += mSensitivity;
    bonuses->movementSpeedPercent += mMovementSpeed;
}

BerserkerFuryActionModifier::BerserkerFuryActionModifier() : ActionModifier("BerserkerFuryActionModifier") {}

void BerserkerFuryActionModifier::OnAction(Creature* creature, int event, Action* action, void* data)
{
    if (event != MODIFIER_DAMAGE_DEALT || creature == nullptr || action == nullptr || data == nullptr ||
        !action->IsRunningOnServer())
    {
        return;
    }
    // The cast relies on the event check above: data is read as Damage only for
    // MODIFIER_DAMAGE_DEALT.
    const Damage* damage = static_cast<const Damage*>(data);
    if (damage->mKind != DAMAGE_WEAPON || !FeedsFury(action->GetName()))
    {
        return;
    }
    // The steps and caps are looked up at the time of the hit, because the effect keeps no copy of
    // its level values.
    auto* prototype = dynamic_cast<BerserkerFuryAction*>(creature->GetAction("BerserkerFury"));
    if (prototype == nullptr)
    {
        return;
    }
    // This modifier lives only while its fury does; a hit after the fury
    // was taken away feeds nothing.
    if (auto* fury = dynamic_cast<BerserkerFuryEffect*>(creature->GetEffect("BerserkerFury", nullptr)))
    {
        fury->Refresh(prototype->mValues);
    }
}

BerserkerFuryEffect::BerserkerFuryEffect(Creature* creature, Action* source)
    : Effect("BerserkerFury", creature, source), mActionModifier(nullptr), mBonusModifier(nullptr)
{
    // Only the action modifier is attached here. The bonus modifier waits for the first Refresh,
    // which brings the level's numbers.
    if (IsRunningOnServer())
    {
        creature->PlayAnimationScriptByName("BerserkerFuryEffect", 1.0f);
        mActionModifier = new BerserkerFuryActionModifier();
        creature->AddActionModifier(mActionModifier);
    }
}

BerserkerFuryEffect::~BerserkerFuryEffect()
{
    Detach();
}

void BerserkerFuryEffect::Detach()
{
    Creature* creature = mCreature.Get();
    DropModifier(creature, mActionModifier);
    DropModifier(creature, mBonusModifier);
}

void BerserkerFuryEffect::Refresh(const BerserkerFuryLevel& level)
{
    // Clearing the flag lets a hit revive a fury that was marked finished but has not yet been
    // cleaned up by Update.
    mFinished = false;
    // A duration of -1 means none has been set yet, so the first Refresh fixes the full length and
    // later hits leave it alone.
    if (mDuration == -1.0f)
    {
        mDuration = level.duration;
    }
    // Time is given back by lowering the elapsed time, not by raising the duration. With a
    // duration of 10 and a step of 2, a hit at 6 elapsed goes back to 4, leaving 6; a hit at 1
    // would give -1 and is held at 0, leaving the full 10.
    mElapsed -= level.durationIncreasePerAttack;
    if (mElapsed < 0.0f)
    {
        mElapsed = 0.0f;
    }
    Creature* creature = mCreature.Get();
    ServerInterface* server = creature != nullptr ? creature->GetServer() : nullptr;
    if (server != nullptr && mSource.Get() != nullptr)
    {
        server->SendActionCooldown(mSource.Get(), mDuration - mElapsed, mDuration);
    }
    if (creature == nullptr)
    {
        return;
    }
    // An existing bonus modifier means the cast has already been counted, so this is a hit. With a
    // base of 0.1, a step of 0.05 and a cap of 0.2, the cast gives 0.1 and the following hits
    // 0.15, 0.2 and 0.2 again. The bases are stored uncapped; a cap first applies at the next hit.
    if (mBonusModifier != nullptr)
    {
        BerserkerFuryBonusModifier& bonus = *mBonusModifier;
        bonus.mAttackSpeed += level.attackSpeedBonusIncreasePerAttack;
        bonus.mMovementSpeed += level.movementSpeedBonusIncreasePerAttack;
        bonus.mDamage += level.damageBonusIncreasePerAttack;
        bonus.mSensitivity += level.damageSensitivityIncreasePerAttack;
        Cap(bonus.mAttackSpeed, level.maxAttackSpeedBonus);
        Cap(bonus.mMovementSpeed, level.maxMovementSpeedBonus);
        Cap(bonus.mDamage, level.maxDamageBonus);
        Cap(bonus.mSensitivity, level.maxDamageSensitivity);
        // The fields of an attached modifier were changed in place, so the creature has to work
        // out its attributes again.
        creature->RecalculateAttributes();
        return;
    }
    mBonusModifier = new BerserkerFuryBonusModifier();
    mBonusModifier->mAttackSpeed = level.attackSpeedBonus;
    mBonusModifier->mDamage = level.damageBonus;
    mBonusModifier->mSensitivity = level.damageSensitivity;
    mBonusModifier->mMovementSpeed = level.movementSpeedBonus;
    creature->AddBonusModifier(mBonusModifier);
}

bool BerserkerFuryEffect::Update(float)
{
    if (!IsRunningOnServer() || !mFinished)
    {
        return !mFinished;
    }
    // The pointers show whether there is still something to take off, so that the script and the
    // cooldown message are not handled again after the cleanup.
    if (mActionModifier != nullptr || mBonusModifier != nullptr)
    {
        Detach();
        mCreature->StopAnimationScript("BerserkerFuryEffect");
        ServerInterface* server = mCreature->GetServer();
        if (server != nullptr && mSource.Get() != nullptr)
        {
            server->SendActionCooldown(mSource.Get(), 0.0f, 0.0f);
        }
    }
    return false;
}

BerserkerFuryAction::BerserkerFuryAction() : Action("BerserkerFury")
{
    mTargetKind = TARGET_SELF;
    mEndsOnDeath = true;
    mCooldownOnEnd = true;
    mCooldownOnUse = false;
}

Action* BerserkerFuryAction::Clone()
{
    auto* clone = new BerserkerFuryAction();
    CopyTo(*clone);
    clone->mValues = mValues;
    return clone;
}

bool BerserkerFuryAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool BerserkerFuryAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

bool BerserkerFuryAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer())
    {
        return !mEnded;
    }
    if (executor == nullptr)
    {
        return false;
    }
    // Losing the target matters only while casting; after that the fury runs on without this
    // check.
    if (!mEnded && mElapsed < mCastingTime)
    {
        CheckTargetLost();
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        auto* fury = new BerserkerFuryEffect(executor, this);
        executor->AddEffect(fury);
        // This drops the reference held since new. The effect is then looked up again by name and
        // source, so Refresh reaches only one that the creature really holds.
        fury->Release();
        if (auto* added = static_cast<BerserkerFuryEffect*>(executor->GetEffect("BerserkerFury", this)))
        {
            // This first Refresh stands for the cast itself: it sets the duration and attaches the
            // base bonuses.
            added->Refresh(mValues);
        }
    }
    // The fury's disappearance is what ends the action. This test must come after the effect is
    // added above, or the update that completes the cast could find no fury and end at once.
    if (!mEnded && mElapsed > mCastingTime && executor->GetEffect("BerserkerFury", this) == nullptr)
    {
        End(END_DONE);
    }
    if (mEnded)
    {
        if (ServerInterface* server = GetServer())
        {
            server->SendActionEnded(executor, this);
        }
        // An action that ended for another reason, such as death, may leave its fury running.
        // Marking it finished leaves the removal of the modifiers to the effect's own Update.
        if (Effect* fury = executor->GetEffect("BerserkerFury", this))
        {
            fury->mFinished = true;
        }
    }
    return !mEnded;
}

void BerserkerFury::ReadLevelRest(XMLNode& element, Level& level, int)
{
    level.fury.Load(element);
}

void BerserkerFury::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<BerserkerFuryAction>(mAction))
    {
        // Levels count from 1 and the array from 0, so level 3 reads mLevels[2].
        action->mValues = mLevels[mLevel - 1].fury;
    }
}
