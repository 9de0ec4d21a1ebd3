/*
 * Gives the executor a timed speed bonus and heals it by a share of its weapon damage. SetLevel
 * copies the level's numbers into the prototype action, and Clone carries them to the copy. On the
 * server Update attaches a marker effect and two modifiers after the casting time, and takes them
 * off when the duration runs out or something else ends the action. WearOff is shared by Update
 * and the destructor, so it acts only once.
 */
#include "skills/reaver/metabolism.h"

#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/namedEffect.h"
#include "skills/skillRules.h"
#include "world/serverInterface.h"

MetabolismAction::MetabolismAction()
    : Action("Metabolism"), mPercentDamageGivenToHealth(0.0f), mAttackSpeedBonus(0.0f), mMovementSpeedBonus(0.0f),
      mDuration(0.0f), mBonusModifier(nullptr), mActionModifier(nullptr), mWornOff(false)
{
    mTargetKind = TARGET_SELF;
    mEndsOnDeath = true;
    mCooldownOnEnd = true;
    mCooldownOnUse = false;
}

MetabolismAction::~MetabolismAction()
{
    WearOff();
}

Action* MetabolismAction::Clone()
{
    auto* clone = new MetabolismAction();
    CopyTo(*clone);
    // The action reads these fields rather than its level, so a clone without them would give no
    // bonus. The modifiers are not copied, as each action attaches its own.
    clone->mPercentDamageGivenToHealth = mPercentDamageGivenToHealth;
    clone->mAttackSpeedBonus = mAttackSpeedBonus;
    clone->mMovementSpeedBonus = mMovementSpeedBonus;
    clone->mDuration = mDuration;
    return clone;
}

bool MetabolismAction::IsActiveOn(Creature* creature)
{
    return IsPlayingOn(this, creature);
}

bool MetabolismAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

bool MetabolismAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    executor->PlayAnimationScriptByName("Metabolism", 1.0f);
    // The casting does not hold the Reaver in place.
    executor->mMovementLock = 0.0f;
    return true;
}

void MetabolismAction::WearOff()
{
    // Update and the destructor both come here; the flag keeps the second call from dropping the
    // modifiers again.
    if (mWornOff)
    {
        return;
    }
    mWornOff = true;
    Creature* executor = GetExecutor();
    DropModifier(executor, mBonusModifier);
    DropModifier(executor, mActionModifier);
}

bool MetabolismAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return !mEnded;
    }
    // Once worn off, the action must not attach or report anything again.
    if (mWornOff)
    {
        return false;
    }
    ServerInterface* server = GetServer();
    if (!mEnded && HasPassed(mCastingTime))
    {
        auto* marker = new NamedEffect("Metabolism", executor, true);
        // With this action as source, the marker can be found again at the end, so no pointer to
        // it is kept and the creating reference is released at once.
        marker->mSource = this;
        executor->AddEffect(marker);
        marker->Release();
        mBonusModifier = new MetabolismBonusModifier(mAttackSpeedBonus, mMovementSpeedBonus);
        executor->AddBonusModifier(mBonusModifier);
        mActionModifier = new MetabolismActionModifier(mPercentDamageGivenToHealth);
        executor->AddActionModifier(mActionModifier);
        if (server != nullptr)
        {
            server->SendActionCooldown(this, mDuration, mDuration);
        }
    }
    // The duration counts from the end of the casting: 0.5 of casting and a duration of 10 end it
    // at 10.5. A duration of 0 sets no time limit, and the action lasts until something else ends
    // it.
    if (!mEnded && mDuration != 0.0f && mCastingTime + mDuration <= mElapsed)
    {
        End(END_DONE);
    }
    if (!mEnded)
    {
        return true;
    }
    if (Effect* marker = executor->GetEffect("Metabolism", this))
    {
        // The marker is only flagged as finished here, not taken off the creature directly.
        marker->mFinished = true;
    }
    WearOff();
    executor->StopAnimationScript("Metabolism");
    if (server != nullptr)
    {
        server->SendActionEnded(executor, this);
        server->SendActionCooldown(this, 0.0f, 0.0f);
    }
    return false;
}

MetabolismBonusModifier::MetabolismBonusModifier(float attackSpeed, float movementSpeed)
    : BonusModifier("MetabolismBonusModifier"), mAttackSpeed(attackSpeed), mMovementSpeed(movementSpeed)
{
}

void MetabolismBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    // Added to the running sums, so what other modifiers have contributed stays.
    bonuses->movementSpeedPercent += mMovementSpeed;
    bonuses->attackSpeedPercent += mAttackSpeed;
}

MetabolismActionModifier::MetabolismActionModifier(float share)
    : ActionModifier("MetabolismActionModifier"), mShare(share)
{
}

void MetabolismActionModifier::OnAction(Creature* creature, int event, Action* action, void* data)
{
    // The event is tested before the cast below, because data is read as a Damage only for damage
    // that was dealt.
    if (event != MODIFIER_DAMAGE_DEALT || creature == nullptr || action == nullptr || data == nullptr ||
        !action->IsA("Attack"))
    {
        return;
    }
    const auto* dealt = static_cast<const Damage*>(data);
    if (dealt->mKind != DAMAGE_WEAPON)
    {
        return;
    }
    // The eight amounts; the armor penetration is no damage.
    const float heal = dealt->Total() * mShare;
    if (heal > 0.0f)
    {
        creature->PlayAnimationScriptByName("MetabolismEffect", 1.0f);
    }
    // The share is a plain factor, not a number out of 100: 40 damage at 0.25 heals 10. At 95 of
    // 100 health the result is cut to 100, and a negative sum is raised to 0.
    float health = creature->mHealth.current + heal;
    if (health > creature->mHealth.maximum)
    {
        health = creature->mHealth.maximum;
    }
    if (health < 0.0f)
    {
        health = 0.0f;
    }
    creature->mHealth.current = health;
}

// The prototype exists only while it is one of the owner's skill actions, and
// that list holds its one reference.
Metabolism::~Metabolism() = default;

std::span<const LevelKey<Metabolism::Level>> Metabolism::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"percentDamageGivenToHealth", &Level::percentDamageGivenToHealth},
        {"attackSpeedBonus", &Level::attackSpeedBonus},
        {"movementSpeedBonus", &Level::movementSpeedBonus},
        {"duration", &Level::duration},
    };
    return kKeys;
}

void Metabolism::SetLevel(int level)
{
    Skill::SetLevel(level);
    // Skill::SetLevel comes first so that GetCurrentLevel answers for the new level. Clones made
    // earlier keep the numbers they were copied with.
    if (auto* action = BindAction<MetabolismAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mPercentDamageGivenToHealth = values.percentDamageGivenToHealth;
        action->mAttackSpeedBonus = values.attackSpeedBonus;
        action->mMovementSpeedBonus = values.movementSpeedBonus;
        action->mDuration = values.duration;
    }
}
