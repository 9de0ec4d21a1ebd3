/*
 * Puts a timed form on the Witch that changes her attributes and lets her resist a number of stuns
 * and interruptions. When the casting time has passed, Update hangs a marker effect, a bonus
 * modifier and up to two query callbacks on her, and TakeOff removes them when the action ends or
 * is destroyed. The modifier and the callbacks hold a plain pointer back to the action and read
 * its values when called, so they must be detached before it goes. The skill's SetLevel fills the
 * prototype, and Clone carries those values into a playing copy.
 */
#include "skills/witch/etherealForm.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "skills/namedEffect.h"
#include "skills/skillRules.h"
#include "skills/witch/witchRules.h"
#include "world/serverInterface.h"

#include <cstring>

EtherealFormBonusModifier::EtherealFormBonusModifier(EtherealFormAction* action)
    : BonusModifier("EtherealFormBonusModifier"), mAction(action)
{
}

// Adds the form's values to the totals being gathered. One elemental value serves cold, fire and
// lightning, and one stun value serves both stun and interrupt resistance. The mana cost is the
// odd one out, being subtracted: a reduction of 0.2 turns a multiplier of 1.0 into 0.8.
void EtherealFormBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    if (mAction == nullptr || bonuses == nullptr)
    {
        return;
    }
    const EtherealFormAction& form = *mAction;
    bonuses->movementSpeedPercent += form.mMovementSpeedBonus;
    bonuses->physicalReduction += form.mPhysicalDamageReduction;
    bonuses->coldReduction += form.mElementalDamageReduction;
    bonuses->fireReduction += form.mElementalDamageReduction;
    bonuses->lightningReduction += form.mElementalDamageReduction;
    bonuses->magicSensitivity += form.mMagicDamageBoost;
    bonuses->poisonSensitivity += form.mPoisonDamageBoost;
    bonuses->manaCostMultiplier -= form.mManaCostReduction;
    bonuses->stunResistance += form.mStunResistancePercent;
    bonuses->interruptResistance += form.mStunResistancePercent;
}

EtherealFormCreatureCallback::EtherealFormCreatureCallback(EtherealFormAction* action, int event)
    : CreatureCallback("EtherealFormCreatureCallback", event), mAction(action)
{
}

void EtherealFormCreatureCallback::Call(Creature*, void* data)
{
    auto* query = static_cast<ResistQuery*>(data);
    if (query == nullptr || mAction == nullptr)
    {
        return;
    }
    const char* source = query->source != nullptr ? query->source : "";
    if (std::strcmp(source, "HighDamage") == 0 || std::strcmp(source, "Displace") == 0)
    {
        return;
    }
    // The stun and the interrupt callback draw on the same counter in the action: with 3 charges,
    // two stuns and one interruption use it up, and later queries are left as they came.
    if (mAction->mStunResistanceCount > 0)
    {
        --mAction->mStunResistanceCount;
        query->resisted = true;
    }
}

EtherealFormAction::EtherealFormAction() : Action("EtherealForm")
{
    mTargetKind = TARGET_SELF;
    mCooldownOnEnd = true;
    mEndsOnDeath = true;
}

EtherealFormAction::~EtherealFormAction()
{
    // Covers an action destroyed while the form is still on; after a normal end mOn is already
    // false and this does nothing.
    TakeOff();
    // The form's fades leave the Witch see-through; she is whole again.
    if (Creature* executor = GetExecutor())
    {
        executor->mFade = 1.0f;
    }
}

Action* EtherealFormAction::Clone()
{
    // The level values are copied, but the hooks, mOn and mFinished keep their defaults. Sharing
    // the hook pointers would make two actions release the same objects.
    auto* clone = new EtherealFormAction();
    CopyTo(*clone);
    clone->mMovementSpeedBonus = mMovementSpeedBonus;
    clone->mPhysicalDamageReduction = mPhysicalDamageReduction;
    clone->mElementalDamageReduction = mElementalDamageReduction;
    clone->mMagicDamageBoost = mMagicDamageBoost;
    clone->mPoisonDamageBoost = mPoisonDamageBoost;
    clone->mManaCostReduction = mManaCostReduction;
    clone->mStunResistancePercent = mStunResistancePercent;
    clone->mStunResistanceCount = mStunResistanceCount;
    clone->mDuration = mDuration;
    return clone;
}

bool EtherealFormAction::IsActiveOn(Creature* creature)
{
    return IsPlayingOn(this, creature);
}

bool EtherealFormAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool EtherealFormAction::Start(Creature* executor, const ActionTarget& target)
{
    return StartWithOwnScript(*this, executor, target);
}

// Takes the form's hooks and marker off the Witch, once.
void EtherealFormAction::TakeOff()
{
    if (!mOn)
    {
        return;
    }
    mOn = false;
    Creature* executor = GetExecutor();
    EtherealFormCreatureCallback* callbacks[] = {mStunCallback, mInterruptCallback};
    for (EtherealFormCreatureCallback* callback : callbacks)
    {
        if (callback == nullptr)
        {
            continue;
        }
        if (executor != nullptr && executor->HasCreatureCallback(callback))
        {
            executor->RemoveCreatureCallback(callback);
        }
        // The callback is counted and may outlive this Release if something else still holds it;
        // with a null mAction its Call does nothing instead of reaching into a dead action.
        callback->mAction = nullptr;
        callback->Release();
    }
    mStunCallback = nullptr;
    mInterruptCallback = nullptr;
    if (executor != nullptr)
    {
        if (Effect* marker = executor->GetEffect("EtheralForm", this))
        {
            // The marker is flagged as finished here, not removed directly.
            marker->mFinished = true;
        }
    }
    if (mModifier != nullptr)
    {
        if (executor != nullptr)
        {
            // The attributes are worked out again after the removal, otherwise the form's bonuses
            // would stay in the totals. Without an executor the modifier is still detached and
            // released.
            executor->RemoveBonusModifier(mModifier);
            executor->RecalculateAttributes();
        }
        mModifier->mAction = nullptr;
        mModifier->Release();
        mModifier = nullptr;
    }
}

bool EtherealFormAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return !mEnded;
    }
    if (!mEnded && HasPassed(mCastingTime))
    {
        if (ServerInterface* server = GetServer())
        {
            server->SendActionCooldown(this, mDuration, mDuration);
        }
        auto* marker = new NamedEffect("EtheralForm", executor, true);
        // TakeOff looks the marker up by its name and this action, so the source has to be set.
        marker->mSource = this;
        executor->AddEffect(marker);
        marker->Release();
        mModifier = new EtherealFormBonusModifier(this);
        executor->AddBonusModifier(mModifier);
        executor->RecalculateAttributes();
        // Without charges no callbacks are made, and TakeOff skips the null pointers.
        if (mStunResistanceCount != 0)
        {
            mInterruptCallback = new EtherealFormCreatureCallback(this, CALLBACK_INTERRUPT_QUERY);
            mStunCallback = new EtherealFormCreatureCallback(this, CALLBACK_STUN_QUERY);
            executor->AddCreatureCallback(mInterruptCallback);
            executor->AddCreatureCallback(mStunCallback);
        }
        // Until this is set TakeOff does nothing, so an action that ends during its casting has no
        // hooks to remove.
        mOn = true;
    }
    // The duration counts from the end of the casting: with 0.5 seconds of casting and a duration
    // of 10, the form ends once mElapsed is above 10.5.
    if (!mEnded && mCastingTime + mDuration < mElapsed)
    {
        End(END_DONE);
    }
    if (!mEnded)
    {
        return true;
    }
    // Update may be called again after the end; the flag keeps the script stop and the messages to
    // a single time.
    if (!mFinished)
    {
        mFinished = true;
        TakeOff();
        executor->StopAnimationScript("EtherealForm");
        if (ServerInterface* server = GetServer())
        {
            server->SendActionEnded(executor, this);
            server->SendActionCooldown(this, 0.0f, 0.0f);
        }
    }
    return false;
}

EtheralForm::~EtheralForm() = default;

std::span<const LevelKey<EtheralForm::Level>> EtheralForm::LevelKeys()
{
    // Ties the names of the level values to their fields. A new value needs an entry here as well
    // as a field in Level, a line in SetLevel and one in Clone. The table is static because the
    // returned span merely points at it.
    static constexpr LevelKey<Level> kKeys[] = {
        {"movementSpeedBonus", &Level::movementSpeedBonus},
        {"physicalDamageReduction", &Level::physicalDamageReduction},
        {"elementalDamageReduction", &Level::elementalDamageReduction},
        {"magicDamageBoost", &Level::magicDamageBoost},
        {"poisonDamageBoost", &Level::poisonDamageBoost},
        {"manaCostReduction", &Level::manaCostReduction},
        {"stunResistancePercent", &Level::stunResistancePercent},
        {"stunResistanceCount", &Level::stunResistanceCount},
        {"duration", &Level::duration},
    };
    return kKeys;
}

void EtheralForm::SetLevel(int level)
{
    Skill::SetLevel(level);
    // BindAction can return null, in which case there is no prototype to fill. Copies cloned
    // earlier keep the values they were given.
    if (auto* action = BindAction<EtherealFormAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mMovementSpeedBonus = values.movementSpeedBonus;
        action->mPhysicalDamageReduction = values.physicalDamageReduction;
        action->mElementalDamageReduction = values.elementalDamageReduction;
        action->mMagicDamageBoost = values.magicDamageBoost;
        action->mPoisonDamageBoost = values.poisonDamageBoost;
        action->mManaCostReduction = values.manaCostReduction;
        action->mStunResistancePercent = values.stunResistancePercent;
        action->mStunResistanceCount = values.stunResistanceCount;
        action->mDuration = values.duration;
    }
}
