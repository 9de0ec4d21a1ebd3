/*
 * Runs a channel that binds enemies to the spots where they were caught, hurting them and altering
 * their speed by how far they stray. On the server the action's first update opens the channel,
 * and the first target is trapped once the casting time has passed. Starting the skill again
 * meanwhile hands the new target to the action already playing. Each trapped creature carries an
 * effect that does its own distance work until the action marks it finished or the Witch is gone
 * or dead. Finish undoes what the opening update did.
 */
#include "skills/witch/soulTrap.h"

#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/speedBonusModifier.h"
#include "skills/witch/witchRules.h"
#include "util/string.h"
#include "world/serverInterface.h"

#include <cmath>

SoulTrapActionModifier::SoulTrapActionModifier() : ActionModifier("SoulTrapActionModifier") {}

void SoulTrapActionModifier::OnAction(Creature*, int event, Action* action, void*)
{
    if (event != MODIFIER_ACTION_STARTED || action == nullptr || !action->IsRunningOnServer())
    {
        return;
    }
    Creature* executor = action->GetExecutor();
    if (executor == nullptr)
    {
        return;
    }
    Action* channel = executor->GetPlayingAction("SoulTrap", -1);
    if (channel != nullptr && channel != action)
    {
        channel->End(END_DONE);
    }
}

// The anchor is where the creature stands at this moment and does not move later. The position is
// read before any check, so creature must not be null.
SoulTrapEffect::SoulTrapEffect(Creature* creature, Action* source, float speedBonusPerUnit,
                               float damagePerSecondPerUnit)
    : Effect("SoulTrap", creature, source), mSpeedBonusPerUnit(speedBonusPerUnit),
      mDamagePerSecondPerUnit(damagePerSecondPerUnit), mAnchor(creature->mPosition)
{
    mTimed = false;
    mEndsOnDeath = true;
    if (!IsRunningOnServer() || source == nullptr)
    {
        return;
    }
    Creature* witch = source->GetExecutor();
    if (witch == nullptr)
    {
        return;
    }
    // The binding is drawn from the trapped creature to the Witch.
    ActionTarget target;
    target.mKind = TARGET_ENEMY;
    target.mCreature = witch;
    target.mPosition = witch->mPosition;
    PlayAimedScript(creature, "SoulTrapEffect", target);
}

SoulTrapEffect::~SoulTrapEffect()
{
    DropModifier();
}

// Update and the destructor both come here; clearing the pointer makes the second call do nothing.
// If the creature is already gone, just the effect's own reference is given up.
void SoulTrapEffect::DropModifier()
{
    if (mModifier == nullptr)
    {
        return;
    }
    if (Creature* creature = mCreature.Get())
    {
        creature->RemoveBonusModifier(mModifier);
    }
    mModifier->Release();
    mModifier = nullptr;
}

bool SoulTrapEffect::Update(float dt)
{
    Creature* creature = mCreature.Get();
    if (!IsRunningOnServer() || creature == nullptr)
    {
        return !mFinished;
    }
    if (!mFinished)
    {
        const Vector3 offset = creature->mPosition - mAnchor;
        const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        Action* source = mSource.Get();
        if (dt > 0.0f && distance > 0.0f)
        {
            Damage damage;
            // Scaled by dt, so the loss per second does not hang on the update rate: 4 units from
            // the anchor at 3 per unit with dt 0.5 gives 4 * 3 * 0.5 = 6.
            damage.mMagic = distance * mDamagePerSecondPerUnit * dt;
            damage.mLethal = true;
            damage.mKind = DAMAGE_PURE;
            creature->TakeDamage(damage, nullptr, source, nullptr);
        }
        if (mModifier == nullptr)
        {
            mModifier = new SpeedBonusModifier("SoulTrapBonusModifier", 0.0f);
            creature->AddBonusModifier(mModifier);
        }
        // Set anew from the present distance, not added up, so a creature back at its anchor has a
        // value of 0 again.
        mModifier->mValue = distance * mSpeedBonusPerUnit;
        creature->RecalculateAttributes();
        // Checked after the damage, so the update that finds the Witch dead still hurts once
        // before it cleans up.
        Creature* witch = source != nullptr ? source->GetExecutor() : nullptr;
        if (witch == nullptr || !witch->IsAlive())
        {
            mFinished = true;
        }
    }
    if (mFinished)
    {
        DropModifier();
        creature->StopAnimationScript("SoulTrapEffect");
        return false;
    }
    return true;
}

SoulTrapAction::SoulTrapAction() : Action("SoulTrap")
{
    mTargetKind = TARGET_ENEMY;
    mCooldownOnEnd = true;
    mEndsOnDeath = true;
    mInterruptibleAfterCasting = true;
}

SoulTrapAction::~SoulTrapAction()
{
    // A channel dropped without its last update (its Witch left the world)
    // still frees its creatures and hands back her movement.
    Finish();
}

// With 3 traps at the level the copy holds 2: Update traps the first target without counting it,
// and Start takes one off for each further creature.
Action* SoulTrapAction::Clone()
{
    auto* clone = new SoulTrapAction();
    CopyTo(*clone);
    clone->mDamagePerSecondAndMeter = mDamagePerSecondAndMeter;
    clone->mPercentMovementSpeedBonusPerMeter = mPercentMovementSpeedBonusPerMeter;
    clone->mDuration = mDuration;
    // The first target uses one trap.
    clone->mMaxTargets = mMaxTargets - 1;
    return clone;
}

bool SoulTrapAction::CanUse(Creature* creature)
{
    if (creature == nullptr)
    {
        return false;
    }
    // Asked before the invisibility and base checks, so a playing channel can take further targets
    // whatever those would answer.
    if (creature->HasPlayingAction("SoulTrap"))
    {
        return true;
    }
    if (creature->mInvisible > 0)
    {
        return false;
    }
    return CanUseBase(creature);
}

bool SoulTrapAction::IsValidTarget(const ActionTarget& target)
{
    Creature* creature = target.GetCreature();
    Creature* executor = GetExecutor();
    return target.mKind == mTargetKind && creature != nullptr && creature->IsAlive() &&
           (executor == nullptr || executor->CanSee(creature));
}

// Everything interrupts, a null name included, except VeilOfDarkness once the casting time is
// over. The comparison is strict: at exactly mCastingTime even that one still interrupts.
bool SoulTrapAction::IsInterruptedBy(const char* sourceName)
{
    return !(sourceName != nullptr && String::TextEqualsNoCase(sourceName, "VeilOfDarkness") &&
             mElapsed > mCastingTime);
}

void SoulTrapAction::Trap(Creature* creature)
{
    auto* effect = new SoulTrapEffect(creature, this, mPercentMovementSpeedBonusPerMeter, mDamagePerSecondAndMeter);
    creature->AddEffect(effect);
    effect->Release();
    // mTrapped loses creatures whose effect is gone and is emptied at the end; mSupported keeps
    // its entries, so Finish can still count them.
    mTrapped.emplace_back(creature);
    mSupported.emplace_back(creature);
}

bool SoulTrapAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    auto* channel = static_cast<SoulTrapAction*>(executor->GetPlayingAction("SoulTrap", -1));
    if (channel != nullptr && !channel->HasEnded())
    {
        Creature* creature = target.GetCreature();
        bool trapped = false;
        for (const SmartPointer<Creature>& known : channel->mTrapped)
        {
            // Aiming at a creature this channel already holds costs no trap and sends no message.
            trapped = trapped || known.Get() == creature;
        }
        if (creature != nullptr && !trapped)
        {
            if (channel->mMaxTargets > 0)
            {
                channel->Trap(creature);
                --channel->mMaxTargets;
            }
            else if (executor->mPlayer != nullptr)
            {
                if (ServerInterface* server = GetServer())
                {
                    server->SendCreatureMessage(executor, 0xFFFFFFFFu, "You cannot trap anymore enemies at this time");
                }
            }
        }
        executor->ClearOrder();
        // False even when a trap was just set: the playing channel did the work, and this new
        // action must not begin beside it.
        return false;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    executor->PlayAnimationScriptByName("SoulTrap", 1.0f);
    executor->SetTarget(executor->mTarget.Get(), false);
    return true;
}

// The channel's end, once: traps released, the Witch free to move again.
void SoulTrapAction::Finish()
{
    // Copies that never opened the channel leave here, so the counters below are not lowered
    // without having been raised. mFinished does the same for the destructor's call after a normal
    // end.
    if (mFinished || !mChanneling)
    {
        return;
    }
    mFinished = true;
    for (const SmartPointer<Creature>& trapped : mTrapped)
    {
        // Looked up with this action as the source, so another Witch's trap is left alone. The
        // effect is just marked; its own next update drops the modifier and stops the script.
        if (Effect* effect = trapped->GetEffect("SoulTrap", this))
        {
            effect->mFinished = true;
        }
    }
    mTrapped.clear();
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return;
    }
    executor->mDestination = executor->mPosition;
    if (executor->mChannelingAction == this)
    {
        executor->SetChannelingAction(nullptr);
    }
    // Counted down rather than cleared, so other causes keep their share; each pairs with an
    // increment in Update.
    --executor->mImmobilized;
    --executor->mDisarmed;
    if (mModifier != nullptr)
    {
        executor->RemoveActionModifier(mModifier);
        mModifier->Release();
        mModifier = nullptr;
    }
    if (ServerInterface* server = GetServer())
    {
        server->SendActionCooldown(this, 0.0f, 0.0f);
        server->SendActionEnded(executor, this);
    }
    executor->StopAnimationScript("SoulTrap");
    ReportSupport(int(mSupported.size()));
}

bool SoulTrapAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    if (!IsRunningOnServer())
    {
        if (mEnded)
        {
            executor->SetChannelingAction(nullptr);
        }
        else if (mElapsed > mCastingTime)
        {
            executor->SetChannelingAction(this);
        }
        return !mEnded;
    }
    // Opened here and not in Start. An action that has ended before its first update therefore
    // opens nothing, and Finish has nothing to undo.
    if (!mChanneling && !mEnded)
    {
        mChanneling = true;
        executor->SetChannelingAction(this);
        mModifier = new SoulTrapActionModifier();
        executor->AddActionModifier(mModifier);
        ++executor->mImmobilized;
        ++executor->mDisarmed;
    }
    // Losing the first target matters just while casting; later the channel goes on without it.
    // The check may end the action, which is why mEnded is tested again below.
    if (!mEnded && mElapsed <= mCastingTime)
    {
        CheckTargetLost();
    }
    Creature* target = mTarget.GetCreature();
    if (!mEnded && HasPassed(mCastingTime) && target != nullptr)
    {
        if (target->GetEffect("SoulTrap", nullptr) != nullptr)
        {
            if (ServerInterface* server = GetServer())
            {
                server->SendCombatText(executor, target, 0, "Resisted", false);
            }
            End(END_INTERRUPTED);
        }
        else
        {
            if (ServerInterface* server = GetServer())
            {
                server->SendActionCooldown(this, mDuration, mDuration);
            }
            Trap(target);
        }
    }
    if (!mEnded && mElapsed > mCastingTime)
    {
        for (size_t i = 0; i < mTrapped.size();)
        {
            // The index stays put after an erase because the next entry moves into its place. A
            // creature dropped here can be trapped again by Start, but the trap spent on it is not
            // given back.
            if (mTrapped[i]->GetEffect("SoulTrap", this) == nullptr)
            {
                mTrapped.erase(mTrapped.begin() + long(i));
            }
            else
            {
                ++i;
            }
        }
    }
    // Measured on the same mElapsed as the casting time, so casting is part of the duration: 0.5
    // of casting and a duration of 6 leave about 5.5 for the traps.
    if (!mEnded && mElapsed > mDuration)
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

SoulTrap::~SoulTrap() = default;

std::span<const LevelKey<SoulTrap::Level>> SoulTrap::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"damagePerSecondAndMeter", &Level::damagePerSecondAndMeter},
        {"percentMovementSpeedBonusPerMeter", &Level::percentMovementSpeedBonusPerMeter},
        {"duration", &Level::duration},
        {"maxTargets", &Level::maxTargets},
    };
    return kKeys;
}

void SoulTrap::SetLevel(int level)
{
    Skill::SetLevel(level);
    // Only the skill's own action is written; a copy cloned earlier keeps the values it was made
    // with.
    if (auto* action = BindAction<SoulTrapAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mDamagePerSecondAndMeter = values.damagePerSecondAndMeter;
        action->mPercentMovementSpeedBonusPerMeter = values.percentMovementSpeedBonusPerMeter;
        action->mDuration = values.duration;
        action->mMaxTargets = values.maxTargets;
    }
}
