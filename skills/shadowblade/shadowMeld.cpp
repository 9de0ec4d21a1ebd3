/*
 * Runs a stance that hides its executor, changes its speed and damage sensitivities, and can leave
 * a bonus for one blow behind. SetLevel makes one pair of modifiers for the skill and hands them
 * to the prototype action; a clone counts them and, once its casting time has passed, puts both on
 * the executor. From then on the action modifier listens for events that break the stance and
 * calls End, and the action's Update takes everything back through Unmeld. If an exit duration is
 * set, Unmeld adds a StealthAdvantageEffect, whose own modifier strengthens the next weapon damage
 * and then marks the effect finished.
 */
#include "skills/shadowblade/shadowMeld.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/namedEffect.h"
#include "skills/shadowblade/shadowbladeBlow.h"
#include "skills/skillRules.h"
#include "world/serverInterface.h"

#include <cassert>

ShadowMeldBonusModifier::ShadowMeldBonusModifier()
    : BonusModifier("ShadowMeldBonusModifier"), mMovementSpeed(1.0f), mSensitivity(0.0f)
{
}

void ShadowMeldBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    // Turns the factor into an offset on a running sum: a speed of 0.8 adds -0.2, and the
    // constructor's 1.0 adds nothing.
    bonuses->movementSpeedPercent += mMovementSpeed - 1.0f;
    bonuses->fireSensitivity += mSensitivity;
    bonuses->coldSensitivity += mSensitivity;
    bonuses->magicSensitivity += mSensitivity;
    bonuses->poisonSensitivity += mSensitivity;
    bonuses->lightningSensitivity += mSensitivity;
    bonuses->physicalSensitivity += mSensitivity;
}

ShadowMeldActionModifier::ShadowMeldActionModifier(Creature* creature)
    : ActionModifier("ShadowMeldActionModifier"), mCreature(creature)
{
}

void ShadowMeldActionModifier::OnAction(Creature*, int event, Action* action, void* data)
{
    // Events that carry no action stop here as well, so damage reported without one does not break
    // the stance.
    if (action == nullptr || mCreature == nullptr || !mCreature->IsRunningOnServer())
    {
        return;
    }
    // The cast to Damage relies on the event and null tests that stand before it in the chain;
    // keep that order.
    const bool breaks =
        event == MODIFIER_ACTION_STARTED || event == MODIFIER_HIT_TAKEN ||
        (event == MODIFIER_DAMAGE_IN && data != nullptr && static_cast<Damage*>(data)->mKind != DAMAGE_PURE);
    if (!breaks)
    {
        return;
    }
    // The stance is looked up by name because this modifier is shared by the skill's prototype and
    // clones and has no pointer to the one that is playing. Unmeld is not called from here but
    // from the action's Update or destructor, so the modifier is not taken off inside its own
    // call.
    if (Action* stance = mCreature->GetPlayingAction("ShadowMeld", -1))
    {
        stance->End(END_DONE);
    }
}

ShadowMeldAction::ShadowMeldAction()
    : Action("ShadowMeld"), mMovementSpeed(1.0f), mExitDamageBonus(0.0f), mExitDamageBonusDuration(0.0f),
      mPercentArmorPenetrationBonus(0.0f), mDuration(0.0f), mBonusModifier(nullptr), mActionModifier(nullptr),
      mMelded(false), mCounted(false)
{
    mTargetKind = TARGET_SELF;
    mCooldownOnEnd = true;
    mEndsOnDeath = true;
    mInterruptibleAfterCasting = true;
}

ShadowMeldAction::~ShadowMeldAction()
{
    // Dropped without its last update (its executor left the world): the
    // stance still comes off.
    if (Creature* executor = GetExecutor())
    {
        // Passes false because an advantage would name this action as its source while the action
        // is being destroyed. Unmeld also has to run before the releases below, as it still uses
        // both modifiers.
        Unmeld(executor, false);
    }
    // Only a clone made with both modifiers present holds references. The prototype got bare
    // pointers from SetLevel, and releasing those would use up the skill's own count.
    if (mCounted)
    {
        mBonusModifier->Release();
        mActionModifier->Release();
    }
}

Action* ShadowMeldAction::Clone()
{
    auto* clone = new ShadowMeldAction();
    // The fields declared in this class are copied by hand below, so a new one has to be added
    // there too. mMelded stays false: a clone has put nothing on anyone and must not take anything
    // back.
    CopyTo(*clone);
    clone->mMovementSpeed = mMovementSpeed;
    clone->mExitDamageBonus = mExitDamageBonus;
    clone->mExitDamageBonusDuration = mExitDamageBonusDuration;
    clone->mPercentArmorPenetrationBonus = mPercentArmorPenetrationBonus;
    clone->mDuration = mDuration;
    clone->mBonusModifier = mBonusModifier;
    clone->mActionModifier = mActionModifier;
    // Both or neither: the single mCounted flag stands for two references.
    if (mBonusModifier != nullptr && mActionModifier != nullptr)
    {
        mBonusModifier->AddRef();
        mActionModifier->AddRef();
        clone->mCounted = true;
    }
    return clone;
}

bool ShadowMeldAction::IsActiveOn(Creature* creature)
{
    return IsPlayingOn(this, creature);
}

bool ShadowMeldAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool ShadowMeldAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    executor->PlayAnimationScriptByName("ShadowMeld", 1.0f);
    // The Shadowblade may move and act while it melds.
    executor->mMovementLock = 0.0f;
    executor->mActionLockTime = 0.0f;
    executor->mAttackLockTime = 0.0f;
    return true;
}

// Reached from Update and from the destructor. mMelded lets only the first call after a meld
// through, which keeps one decrement of mInvisible for each increment.
void ShadowMeldAction::Unmeld(Creature* executor, bool leaveAdvantage)
{
    if (!mMelded)
    {
        return;
    }
    mMelded = false;
    // Found again by the name and the source that Update gave the marker.
    if (Effect* marker = executor->GetEffect("ShadowMeld", this))
    {
        marker->mFinished = true;
    }
    // A count, not a flag: ShadowStepAction raises the same field, so each action must take back
    // exactly the one it added.
    --executor->mInvisible;
    if (mBonusModifier != nullptr && executor->HasBonusModifier(mBonusModifier))
    {
        executor->RemoveBonusModifier(mBonusModifier);
    }
    if (mActionModifier != nullptr && executor->HasActionModifier(mActionModifier))
    {
        executor->RemoveActionModifier(mActionModifier);
    }
    // A stance ended by a death leaves nothing on the dead.
    if (leaveAdvantage && mExitDamageBonusDuration != 0.0f && executor->IsAlive())
    {
        auto* advantage = new StealthAdvantageEffect(executor, this);
        advantage->mDamageBonus = mExitDamageBonus;
        advantage->mArmorPenetrationBonus = mPercentArmorPenetrationBonus;
        advantage->mDuration = mExitDamageBonusDuration;
        executor->AddEffect(advantage);
        // Gives back the reference that came with new; from here the creature keeps the effect.
        advantage->Release();
    }
}

bool ShadowMeldAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return !mEnded;
    }
    ServerInterface* server = GetServer();
    // HasPassed holds in the one update in which the casting time goes by, so the stance is put on
    // once. Without the modifiers, as when the skill had no owner in SetLevel, the action plays on
    // but hides no one.
    if (!mEnded && HasPassed(mCastingTime) && mBonusModifier != nullptr && mActionModifier != nullptr)
    {
        auto* marker = new NamedEffect("ShadowMeld", executor, true);
        marker->mSource = this;
        executor->AddEffect(marker);
        marker->Release();
        executor->AddActionModifier(mActionModifier);
        executor->AddBonusModifier(mBonusModifier);
        ++executor->mInvisible;
        mMelded = true;
        if (server != nullptr)
        {
            server->SendActionCooldown(this, mDuration, mDuration);
        }
    }
    // With a casting time of 0.5 and a duration of 10 the stance ends when mElapsed reaches 10.5.
    // A duration of 0 skips the test.
    if (!mEnded && mDuration != 0.0f && mCastingTime + mDuration <= mElapsed)
    {
        End(END_DONE);
    }
    // Tested after the expiry above, so a stance that runs out is cleaned up in the same update,
    // as is one ended by the action modifier since the last update.
    if (mEnded)
    {
        // A cast that ended before the meld has no way out to show. This must be read before
        // Unmeld clears mMelded.
        if (mMelded)
        {
            executor->PlayAnimationScriptByName("ShadowMeldOut", 1.0f);
        }
        Unmeld(executor, true);
        executor->StopAnimationScript("ShadowMeld");
        if (server != nullptr)
        {
            server->SendActionEnded(executor, this);
            server->SendActionCooldown(this, 0.0f, 0.0f);
        }
    }
    return !mEnded;
}

// Gives up only the skill's own references; a clone that is still playing counts the modifiers
// itself and keeps them alive.
ShadowMeld::~ShadowMeld()
{
    if (mBonusModifier != nullptr)
    {
        mBonusModifier->Release();
    }
    if (mActionModifier != nullptr)
    {
        mActionModifier->Release();
    }
}

std::span<const LevelKey<ShadowMeld::Level>> ShadowMeld::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"movementSpeed", &Level::movementSpeed},
        {"exitDamageBonus", &Level::exitDamageBonus},
        {"exitDamageBonusDuration", &Level::exitDamageBonusDuration},
        {"percentArmorPenetrationBonus", &Level::percentArmorPenetrationBonus},
        {"percentDamageSensitivity", &Level::percentDamageSensitivity},
        {"duration", &Level::duration},
    };
    return kKeys;
}

void ShadowMeld::SetLevel(int level)
{
    Skill::SetLevel(level);
    // The prototype action and its clones share the skill's modifiers.
    if (mOwner != nullptr && mActionModifier == nullptr)
    {
        // Made once and kept through later level changes, which only write new values into the
        // same objects.
        mActionModifier = new ShadowMeldActionModifier(mOwner);
        mBonusModifier = new ShadowMeldBonusModifier();
    }
    if (auto* action = BindAction<ShadowMeldAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mActionModifier = mActionModifier;
        action->mBonusModifier = mBonusModifier;
        action->mMovementSpeed = values.movementSpeed;
        action->mExitDamageBonus = values.exitDamageBonus;
        action->mExitDamageBonusDuration = values.exitDamageBonusDuration;
        action->mPercentArmorPenetrationBonus = values.percentArmorPenetrationBonus;
        action->mDuration = values.duration;
        // These two writes reach a clone that is already playing, since it shares the modifier.
        // The action fields above reach only clones made afterwards.
        mBonusModifier->mMovementSpeed = values.movementSpeed;
        mBonusModifier->mSensitivity = values.percentDamageSensitivity;
    }
}

StealthAdvantageActionModifier::StealthAdvantageActionModifier(float damageBonus, float armorPenetrationBonus,
                                                               StealthAdvantageEffect* effect)
    : ActionModifier("StealthAdvantageActionModifier"), mDamageBonus(damageBonus),
      mArmorPenetrationBonus(armorPenetrationBonus), mEffect(effect)
{
}

void StealthAdvantageActionModifier::OnAction(Creature*, int event, Action*, void* data)
{
    // The modifier stays on the creature until the effect's next Update, so mFinished has to be
    // tested here to keep a second blow before then from gaining the bonus too.
    if (event != MODIFIER_DAMAGE_OUT || data == nullptr || mEffect == nullptr || mEffect->mFinished)
    {
        return;
    }
    auto* damage = static_cast<Damage*>(data);
    if (damage->mKind != DAMAGE_WEAPON)
    {
        return;
    }
    // A bonus of 30 adds 10 to each of the three physical components.
    const float third = mDamageBonus / 3.0f;
    damage->mPhysical = damage->mPhysical + Vector3(third, third, third);
    damage->mCritical = true;
    damage->mArmorPenetration += mArmorPenetrationBonus;
    // One blow uses it up.
    mEffect->mFinished = true;
}

StealthAdvantageEffect::StealthAdvantageEffect(Creature* creature, Action* source)
    : Effect("StealthAdvantage", creature, source), mDamageBonus(0.0f), mArmorPenetrationBonus(0.0f), mModifier(nullptr)
{
}

StealthAdvantageEffect::~StealthAdvantageEffect()
{
    RemoveModifier();
}

void StealthAdvantageEffect::RemoveModifier()
{
    if (mModifier == nullptr)
    {
        return;
    }
    Creature* creature = mCreature.Get();
    if (creature != nullptr && creature->HasActionModifier(mModifier))
    {
        creature->RemoveActionModifier(mModifier);
    }
    // Cut before the release: should something else still count the modifier, OnAction finds no
    // effect and returns instead of reading a destroyed one.
    mModifier->mEffect = nullptr;
    mModifier->Release();
    mModifier = nullptr;
}

bool StealthAdvantageEffect::Update(float)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    // Made here and not in the constructor, because Unmeld fills in the bonus fields after
    // construction and the modifier copies them when it is built.
    if (!mFinished && mModifier == nullptr)
    {
        mModifier = new StealthAdvantageActionModifier(mDamageBonus, mArmorPenetrationBonus, this);
        creature->AddActionModifier(mModifier);
    }
    // A blow only sets mFinished; the modifier comes off here, outside its own OnAction.
    if (mFinished)
    {
        RemoveModifier();
    }
    return !mFinished;
}
