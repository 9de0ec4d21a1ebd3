/*
 * Gives a creature a blade with a number of charges that turns part of its attack damage into
 * magic damage, quickens its attacks and raises its mana costs. GrantSeraphimBlade creates the
 * effect or tops up the one in place, and AddCharges stores the level's figures in it. On the
 * server the first Update attaches two modifiers built from those figures, and starting an attack
 * spends a charge. When no charge is left the effect finishes, and Update takes the modifiers off.
 * A client only swaps the weapon's look.
 */
#include "skills/templar/seraphimBlade.h"

#include "creatures/attack.h"
#include "creatures/attributeBonuses.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "skills/skillRules.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <cstring>

void SeraphimBladeLevel::Load(XMLNode& element)
{
    damageBonus = element.GetAttributeFloat("seraphimBladeDamageBonus");
    attackSpeedBonus = element.GetAttributeFloat("seraphimBladePercentAttackSpeedBonus");
    armorNegation = element.GetAttributeFloat("seraphimBladePercentArmorNegation");
    manaCostAmplification = element.GetAttributeFloat("seraphimBladePercentManaCostAmplification");
    const int most = element.GetAttributeInt("seraphimBladeMaxNumberOfUses");
    const int extra = element.GetAttributeInt("seraphimBladeNumberOfExtraUses");
    // A negative count would wrap to a huge one when made unsigned, so it becomes zero first.
    maxUses = most > 0 ? uint32_t(most) : 0u;
    extraUses = extra > 0 ? uint32_t(extra) : 0u;
}

// Pools the bonus with all physical damage, moves the negated share to magic and spreads the rest
// evenly over the three physical parts, whatever their mix was. Bonus 10, physical 20, 30 and 0
// and negation 0.4 make a total of 60: each part becomes 12 and magic gains 24. The sum stays 60,
// and magic damage already there is kept.
void ConvertSeraphimDamage(Damage& damage, float bonus, float negation)
{
    const float total = bonus + damage.mPhysical.x + damage.mPhysical.y + damage.mPhysical.z;
    const float part = total * (1.0f - negation) / 3.0f;
    damage.mPhysical = Vector3(part, part, part);
    damage.mMagic += total * negation;
}

SeraphimBladeActionModifier::SeraphimBladeActionModifier(float damageBonus, float armorNegation,
                                                         SeraphimBladeEffect* effect)
    : ActionModifier("SeraphimBladeActionModifier"), mDamageBonus(damageBonus), mArmorNegation(armorNegation),
      mEffect(effect)
{
}

// Two moments of an attack matter: its start costs a charge, whether or not it lands, and its hit
// has the damage converted.
void SeraphimBladeActionModifier::OnAction(Creature*, int event, Action* action, void*)
{
    if (action == nullptr || mEffect == nullptr)
    {
        return;
    }
    if (event == MODIFIER_ACTION_STARTED && String::TextEqualsNoCase(action->GetName(), "Attack"))
    {
        if (mEffect->mCharges > 0)
        {
            --mEffect->mCharges;
        }
        if (mEffect->mCharges == 0)
        {
            // Sets just the flag and leaves the detaching to the effect's Update, so this modifier
            // is not removed from the creature in the middle of its own callback.
            mEffect->mFinished = true;
        }
    }
    else if (event == MODIFIER_ATTACK_HIT && std::strcmp(action->GetName(), "Attack") == 0)
    {
        // The name test above is what allows the cast to Attack.
        ConvertSeraphimDamage(static_cast<Attack*>(action)->mDamage, mDamageBonus, mArmorNegation);
    }
}

SeraphimBladeBonusModifer::SeraphimBladeBonusModifer(float manaCostAmplification, float attackSpeedBonus)
    : BonusModifier("SeraphimBladeBonusModifer"), mManaCostAmplification(manaCostAmplification),
      mAttackSpeedBonus(attackSpeedBonus)
{
}

void SeraphimBladeBonusModifer::Apply(Creature*, AttributeBonuses* bonuses)
{
    bonuses->manaCostMultiplier += mManaCostAmplification;
    bonuses->attackSpeedPercent += mAttackSpeedBonus;
}

// No modifiers are made here, since the figures are still zero; they arrive with AddCharges.
SeraphimBladeEffect::SeraphimBladeEffect(Creature* creature)
    : Effect("SeraphimBlade", creature, nullptr), mCharges(0), mDamageBonus(0.0f), mAttackSpeedBonus(0.0f),
      mArmorNegation(0.0f), mManaCostAmplification(0.0f), mShown(false), mActionModifier(nullptr),
      mBonusModifier(nullptr)
{
}

SeraphimBladeEffect::~SeraphimBladeEffect()
{
    // Dropped without its last update (its creature left the world): the
    // modifiers must not stay behind pointing at it.
    Detach();
}

void SeraphimBladeEffect::Detach()
{
    Creature* creature = mCreature.Get();
    DropModifier(creature, mBonusModifier);
    if (mActionModifier != nullptr)
    {
        // The creature or a running callback may hold the modifier a little longer; without the
        // back pointer, OnAction returns at once instead of reaching a destroyed effect.
        mActionModifier->mEffect = nullptr;
        if (creature != nullptr && creature->HasActionModifier(mActionModifier))
        {
            creature->RemoveActionModifier(mActionModifier);
        }
        mActionModifier->Release();
        mActionModifier = nullptr;
    }
}

void SeraphimBladeEffect::AddCharges(const SeraphimBladeLevel& level)
{
    // With 4 charges, 3 extra and a limit of 5 the result is 5. The limit is the new grant's, so a
    // grant with a lower one can also cut the charges down.
    mCharges += level.extraUses;
    if (mCharges > level.maxUses)
    {
        mCharges = level.maxUses;
    }
    // The latest grant's figures replace the old ones, even when they are weaker. Modifiers
    // already attached hold copies and are brought into line below.
    mDamageBonus = level.damageBonus;
    mAttackSpeedBonus = level.attackSpeedBonus;
    mArmorNegation = level.armorNegation;
    mManaCostAmplification = level.manaCostAmplification;
    if (mActionModifier != nullptr)
    {
        mActionModifier->mDamageBonus = mDamageBonus;
        mActionModifier->mArmorNegation = mArmorNegation;
    }
    if (mBonusModifier != nullptr)
    {
        mBonusModifier->mManaCostAmplification = mManaCostAmplification;
        mBonusModifier->mAttackSpeedBonus = mAttackSpeedBonus;
    }
}

// Applies the same conversion from the effect's own figures, without the modifier and without
// spending a charge.
void SeraphimBladeEffect::ConvertDamage(Damage& damage) const
{
    ConvertSeraphimDamage(damage, mDamageBonus, mArmorNegation);
}

void SeraphimBladeEffect::ShowBlade(const char* itemId, bool shown)
{
    Creature* creature = mCreature.Get();
    if (Item* item = creature->GetItem(itemId))
    {
        creature->EquipItem("weaponLeft0", item);
        creature->AttachWeapons(false);
    }
    // Set even if the creature lacks the item, so the search is not repeated on every update.
    mShown = shown;
}

bool SeraphimBladeEffect::Update(float)
{
    Creature* creature = mCreature.Get();
    if (creature == nullptr)
    {
        return false;
    }
    // Here mShown tells which look the weapon has, so each swap happens once; on the server the
    // same flag tells whether the animation script is running.
    if (!IsRunningOnServer())
    {
        if (!mShown && !mFinished)
        {
            ShowBlade("DivineBladeActive", true);
        }
        else if (mFinished && mShown)
        {
            ShowBlade("DivineBlade", false);
        }
        return !mFinished;
    }
    if (mCharges == 0)
    {
        mFinished = true;
    }
    if (!mFinished)
    {
        if (!mShown)
        {
            creature->PlayAnimationScriptByName("SeraphimBlade", 1.0f);
            mShown = true;
        }
        // Created on demand, after the charges are known to be above zero, and left alone on later
        // updates.
        if (mActionModifier == nullptr)
        {
            mActionModifier = new SeraphimBladeActionModifier(mDamageBonus, mArmorNegation, this);
            creature->AddActionModifier(mActionModifier);
        }
        if (mBonusModifier == nullptr)
        {
            mBonusModifier = new SeraphimBladeBonusModifer(mManaCostAmplification, mAttackSpeedBonus);
            creature->AddBonusModifier(mBonusModifier);
        }
        return true;
    }
    Detach();
    if (mShown)
    {
        mShown = false;
        creature->StopAnimationScript("SeraphimBlade");
    }
    return false;
}

SeraphimBladeEffect* FindSeraphimBlade(Creature* creature)
{
    Effect* effect = creature != nullptr ? creature->GetEffect("SeraphimBlade", nullptr) : nullptr;
    // Only this class carries the name.
    return static_cast<SeraphimBladeEffect*>(effect);
}

// Does nothing for a missing or dead creature or for a level without extra uses.
void GrantSeraphimBlade(const SeraphimBladeLevel& level, Creature* creature)
{
    if (creature == nullptr || !creature->IsAlive() || level.extraUses == 0)
    {
        return;
    }
    if (SeraphimBladeEffect* blade = FindSeraphimBlade(creature))
    {
        blade->AddCharges(level);
        return;
    }
    auto* blade = new SeraphimBladeEffect(creature);
    // Must come before AddEffect: an update that finds no charges would finish the blade at once.
    blade->AddCharges(level);
    creature->AddEffect(blade);
    blade->Release();
}
