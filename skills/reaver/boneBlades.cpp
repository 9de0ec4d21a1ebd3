/*
 * Gives the executor a limited number of empowered blows with empty hands. Start moves away from
 * an armed weapon set; when casting is over, Update loads the charges, attaches a modifier and
 * replaces the base attack speed. The modifier watches attacks: a hit spends a charge through
 * UseCharge, and damage dealt starts or strengthens a bleed. Running out of charges or holding a
 * weapon ends the action, and the last Update restores the speed and switches the weapon set
 * again.
 */
#include "skills/reaver/boneBlades.h"

#include "creatures/attack.h"
#include "creatures/creature.h"
#include "skills/bleedEffect.h"
#include "skills/namedEffect.h"
#include "skills/reaver/reaverRules.h"
#include "skills/skillRules.h"
#include "util/string.h"
#include "world/serverInterface.h"

#include <algorithm>

namespace
{
// The blows the blades take part in.
bool IsBladeBlow(const Action* action)
{
    const char* name = action != nullptr ? action->GetName() : nullptr;
    return name != nullptr &&
           (String::TextEqualsNoCase(name, "Attack") || String::TextEqualsNoCase(name, "FocusAttack") ||
            String::TextEqualsNoCase(name, "Whirlwind") || String::TextEqualsNoCase(name, "Flurry"));
}

// Limits the value before the conversion, since a float outside the range of uint16_t has no
// defined result: -1 gives 0.
uint16_t ToCharges(float value)
{
    return value <= 0.0f ? 0 : (value >= 65535.0f ? 65535 : uint16_t(value));
}
} // namespace

BoneBladesAction::BoneBladesAction()
    : Action("BoneBlades"), mCharges(0), mSavedAttackSpeed(0.0f), mModifier(nullptr), mCleanedUp(false)
{
    mTargetKind = TARGET_SELF;
    mEndsOnDeath = true;
    mCooldownOnEnd = true;
    mCooldownOnUse = false;
}

BoneBladesAction::~BoneBladesAction()
{
    // A clone dropped without its last update still takes its hook back.
    TakeBladesIn();
}

// Without a level this returns a default one that lives as long as the program, so callers can
// keep the reference and need no null test.
const BoneBladesAction::Level& BoneBladesAction::GetLevelValues() const
{
    static const Level kNone;
    return mLevel != nullptr ? *static_cast<const Level*>(mLevel) : kNone;
}

// No level numbers are copied here because they are read through GetLevelValues; the fields of
// this class hold only the state of one use and start fresh.
Action* BoneBladesAction::Clone()
{
    auto* clone = new BoneBladesAction();
    CopyTo(*clone);
    return clone;
}

bool BoneBladesAction::IsActiveOn(Creature* creature)
{
    return IsPlayingOn(this, creature);
}

bool BoneBladesAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

void BoneBladesAction::SwitchWeaponSet()
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return;
    }
    // Anything other than 0 counts as set 1, so 1 - set below can only give 0 or 1.
    const int set = executor->mActiveWeaponSet == 0 ? 0 : 1;
    const bool armed =
        executor->mSlots[SLOT_WEAPON_LEFT_0 + set] != nullptr || executor->mSlots[SLOT_WEAPON_RIGHT_0 + set] != nullptr;
    // While the action runs, a set with both hands empty is kept. Once mEnded is set the switch
    // happens whatever the hands hold: starting with weapons in set 0 moves to set 1, and the end
    // moves back to 0.
    if (!mEnded && !armed)
    {
        return;
    }
    executor->mActiveWeaponSet = 1 - set;
    executor->AttachWeapons(false);
    if (ServerInterface* server = GetServer())
    {
        server->SendWeaponSet(executor, uint32_t(executor->mActiveWeaponSet));
    }
}

bool BoneBladesAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    SwitchWeaponSet();
    const Level& level = GetLevelValues();
    if (ServerInterface* server = GetServer())
    {
        // The full count is shown from the start, although mCharges is loaded only when casting is
        // over.
        server->SendActionCharges(this, ToCharges(float(level.numberOfUses)), ToCharges(float(level.numberOfUses)));
    }
    executor->PlayAnimationScriptByName("BoneBlades", 1.0f);
    return true;
}

void BoneBladesAction::TakeBladesIn()
{
    // The modifier and the saved attack speed are set together. Without this test, an action that
    // never got past casting would write its initial 0 into the creature's base attack speed.
    if (mModifier == nullptr)
    {
        return;
    }
    Creature* executor = GetExecutor();
    if (executor != nullptr)
    {
        executor->RemoveActionModifier(mModifier);
        executor->mBaseAttributes[ATTRIBUTE_ATTACK_SPEED] = mSavedAttackSpeed;
        executor->RecalculateAttributes();
    }
    // Anything that still holds the modifier finds no action behind it and ignores further
    // attacks.
    mModifier->mAction = nullptr;
    mModifier->Release();
    mModifier = nullptr;
}

bool BoneBladesAction::Update(float)
{
    Creature* executor = GetExecutor();
    if (!IsRunningOnServer() || executor == nullptr)
    {
        return !mEnded;
    }
    // A second pass through the closing steps would switch the weapon set once more.
    if (mCleanedUp)
    {
        return false;
    }
    const Level& level = GetLevelValues();
    if (!mEnded && HasPassed(mCastingTime))
    {
        mCharges = level.numberOfUses;
        auto* marker = new NamedEffect("BoneBlades", executor, true);
        marker->mSource = this;
        executor->AddEffect(marker);
        marker->Release();
        mModifier = new BoneBladesActionModifier(level.damage, this);
        executor->AddActionModifier(mModifier);
        // The old speed must be saved before the next line replaces it. The base value itself is
        // changed, so TakeBladesIn has to write it back.
        mSavedAttackSpeed = executor->mBaseAttributes[ATTRIBUTE_ATTACK_SPEED];
        executor->mBaseAttributes[ATTRIBUTE_ATTACK_SPEED] = level.attackSpeed;
        executor->RecalculateAttributes();
    }
    // Also tested during casting, so a weapon in the first active slot ends the action before the
    // blades are out.
    if (!mEnded && executor->GetActiveWeapons().first != nullptr)
    {
        End(END_DONE);
    }
    if (!mEnded)
    {
        return true;
    }
    mCleanedUp = true;
    if (Effect* marker = executor->GetEffect("BoneBlades", this))
    {
        marker->mFinished = true;
    }
    TakeBladesIn();
    executor->PlayAnimationScriptByName("BoneBladesOnTerminate", 1.0f);
    executor->StopAnimationScript("BoneBlades");
    if (ServerInterface* server = GetServer())
    {
        server->SendActionEnded(executor, this);
        server->SendActionCharges(this, 0, 0);
    }
    // Comes after the end is set, so the switch is made even from an empty-handed set.
    SwitchWeaponSet();
    return false;
}

void BoneBladesAction::UseCharge(Creature* struck)
{
    if (mEnded)
    {
        return;
    }
    // With 3 uses the count goes 2, 1, 0, and the third blow ends the action. That last step sends
    // no count here; Update reports 0 when it closes.
    --mCharges;
    if (mCharges <= 0)
    {
        End(END_DONE);
        return;
    }
    // The charge is spent in any case, but the new count is sent only when the blow had a living
    // target.
    if (struck != nullptr && struck->IsAlive())
    {
        if (ServerInterface* server = GetServer())
        {
            server->SendActionCharges(this, ToCharges(float(mCharges)),
                                      ToCharges(float(GetLevelValues().numberOfUses)));
        }
    }
}

BoneBladesActionModifier::BoneBladesActionModifier(float damage, BoneBladesAction* action)
    : ActionModifier("BoneBladesActionModifier"), mDamage(damage), mAction(action)
{
}

void BoneBladesActionModifier::OnAction(Creature*, int event, Action* action, void*)
{
    // The type test makes the cast to Attack below valid; the name test then narrows it to the
    // blows that count.
    if (mAction == nullptr || action == nullptr || !action->IsA("Attack") || !IsBladeBlow(action))
    {
        return;
    }
    auto* attack = static_cast<Attack*>(action);
    Creature* struck = attack->mTarget.GetCreature();
    if (event == MODIFIER_ATTACK_HIT)
    {
        // Only the plain attack has its damage set from the blades. The other three blows keep
        // their own but still cost a charge.
        if (String::TextEqualsNoCase(action->GetName(), "Attack"))
        {
            SetPhysicalThirds(attack->GetDamage(), mDamage);
        }
        mAction->UseCharge(struck);
        return;
    }
    // The modifier stays attached until the next Update, so the blow that spent the last charge
    // can still cause a bleed when its damage is reported.
    if (event != MODIFIER_DAMAGE_DEALT || struck == nullptr || !struck->IsAlive())
    {
        return;
    }
    const BoneBladesAction::Level& level = mAction->GetLevelValues();
    // Looked up by source, so only the bleed of this action grows. With a start of 10, an increase
    // of 5 and a maximum of 18, successive blows give 10, 15 and 18.
    if (auto* bleed = static_cast<BleedEffect*>(struck->GetEffect("Bleed", mAction)))
    {
        bleed->Refresh(std::min(bleed->mDamagePerSecond + level.bleedIncreasePerAttack, level.bleedMax), 0.0f,
                       level.bleedDuration);
        return;
    }
    RefreshBleed(struck, mAction, false, level.bleedStart, 0.0f, level.bleedDuration);
}

// The rows fill the action's own Level type, and the action reads it directly, so a new number
// needs no copying in SetLevel or Clone.
std::span<const LevelKey<BoneBladesAction::Level>> BoneBlades::LevelKeys()
{
    static constexpr LevelKey<BoneBladesAction::Level> kKeys[] = {
        {"numberOfUses", &BoneBladesAction::Level::numberOfUses},
        {"damage", &BoneBladesAction::Level::damage},
        {"attackSpeed", &BoneBladesAction::Level::attackSpeed},
        {"bleedStart", &BoneBladesAction::Level::bleedStart},
        {"bleedIncreasePerAttack", &BoneBladesAction::Level::bleedIncreasePerAttack},
        {"bleedMax", &BoneBladesAction::Level::bleedMax},
        {"bleedDuration", &BoneBladesAction::Level::bleedDuration},
    };
    return kKeys;
}

// Only binds the action; its numbers are looked up through its level pointer when they are needed.
void BoneBlades::SetLevel(int level)
{
    Skill::SetLevel(level);
    BindAction<BoneBladesAction>(mAction);
}
