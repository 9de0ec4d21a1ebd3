/*
 * Keeps count of the live bonus modifiers and carries a generic modifier's values from XML
 * attributes into a creature's bonus record. One table drives both steps: Load walks it to fill
 * the modifier's floats by key, and Apply walks it to add those floats to the record. A new
 * modifier holds zeros, so Apply has no effect until Load has run. Apply does not change the
 * modifier and can therefore run at every recalculation.
 */
#include "creatures/bonusModifier.h"

#include "creatures/attributeBonuses.h"
#include "util/xmlDocument.h"
#include "world/liveCounts.h"

#include <cstddef>

BonusModifier::BonusModifier(const char* name) : mName(name)
{
    // Counting in the base class covers derived modifiers without code of their own.
    ++gLiveBonusModifiers;
}

BonusModifier::~BonusModifier()
{
    --gLiveBonusModifiers;
}

namespace
{
// Each key with the value it fills and the bonus it adds to (none for the
// values that are only kept).
struct GenericBonusKey
{
    const char* key;
    float GenericBonusModifier::*value;
    // Null marks a value that Load fills and Apply passes over.
    float AttributeBonuses::*bonus;
};

using G = GenericBonusModifier;
using B = AttributeBonuses;

// A new value needs its field in GenericBonusModifier, a row here and a higher count below. Fields
// of the record without a row, such as the reductions and sensitivities, are not touched by this
// class.
const GenericBonusKey kGenericBonusKeys[] = {
    {"movementSpeedBonusPercent", &G::mMovementSpeedBonusPercent, &B::movementSpeedPercent},
    {"attackRatingBonusPercent", &G::mAttackRatingBonusPercent, &B::attackRatingPercent},
    {"attackRatingBonusFixed", &G::mAttackRatingBonusFixed, &B::attackRatingFixed},
    {"defenceRatingBonusPercent", &G::mDefenceRatingBonusPercent, &B::defenceRatingPercent},
    {"defenceRatingBonusFixed", &G::mDefenceRatingBonusFixed, &B::defenceRatingFixed},
    {"attackSpeedBonusPercent", &G::mAttackSpeedBonusPercent, &B::attackSpeedPercent},
    {"castingSpeedBonusPercent", &G::mCastingSpeedBonusPercent, &B::castingSpeedPercent},
    {"strengthBonusPercent", &G::mStrengthBonusPercent, nullptr},
    {"strengthBonusFixed", &G::mStrengthBonusFixed, nullptr},
    {"agilityBonusPercent", &G::mAgilityBonusPercent, nullptr},
    {"agilityBonusFixed", &G::mAgilityBonusFixed, nullptr},
    {"constitutionBonusPercent", &G::mConstitutionBonusPercent, nullptr},
    {"constitutionBonusFixed", &G::mConstitutionBonusFixed, nullptr},
    {"wisdomBonusPercent", &G::mWisdomBonusPercent, nullptr},
    {"wisdomBonusFixed", &G::mWisdomBonusFixed, nullptr},
    {"healthBonusPercent", &G::mHealthBonusPercent, &B::healthPercent},
    {"healthBonusFixed", &G::mHealthBonusFixed, &B::healthFixed},
    {"healthRegenerationBonusPercent", &G::mHealthRegenerationBonusPercent, &B::healthRegenerationPercent},
    {"manaBonusPercent", &G::mManaBonusPercent, &B::manaPercent},
    {"manaBonusFixed", &G::mManaBonusFixed, &B::manaFixed},
    {"manaRegenerationBonusPercent", &G::mManaRegenerationBonusPercent, &B::manaRegenerationPercent},
    {"staminaBonusPercent", &G::mStaminaBonusPercent, &B::staminaPercent},
    {"staminaBonusFixed", &G::mStaminaBonusFixed, &B::staminaFixed},
    {"staminaRegenerationBonusPercent", &G::mStaminaRegenerationBonusPercent, &B::staminaRegenerationPercent},
    {"damageBonusPoisonPercent", &G::mDamageBonusPoisonPercent, &B::damagePoisonPercent},
    {"damageBonusPoisonFixed", &G::mDamageBonusPoisonFixed, &B::damagePoisonFixed},
    {"damageBonusColdPercent", &G::mDamageBonusColdPercent, &B::damageColdPercent},
    {"damageBonusColdFixed", &G::mDamageBonusColdFixed, &B::damageColdFixed},
    {"damageBonusFirePercent", &G::mDamageBonusFirePercent, &B::damageFirePercent},
    {"damageBonusFireFixed", &G::mDamageBonusFireFixed, &B::damageFireFixed},
    {"damageBonusMagicPercent", &G::mDamageBonusMagicPercent, &B::damageMagicPercent},
    {"damageBonusMagicFixed", &G::mDamageBonusMagicFixed, &B::damageMagicFixed},
    {"damageBonusPhysicalPercent", &G::mDamageBonusPhysicalPercent, &B::damagePhysicalPercent},
    {"damageBonusPhysicalFixed", &G::mDamageBonusPhysicalFixed, &B::damagePhysicalFixed},
    {"damageBonusLightningPercent", &G::mDamageBonusLightningPercent, &B::damageLightningPercent},
    {"damageBonusLightningFixed", &G::mDamageBonusLightningFixed, &B::damageLightningFixed},
    {"armorBonusPercent", &G::mArmorBonusPercent, &B::armorPercent},
    {"armorBonusFixed", &G::mArmorBonusFixed, &B::armorFixed},
};
// Catches a row added or dropped by accident, but not a row that pairs the wrong fields.
static_assert(sizeof(kGenericBonusKeys) / sizeof(kGenericBonusKeys[0]) == 38, "38 bonus keys");
} // namespace

GenericBonusModifier::GenericBonusModifier() : BonusModifier("GenericBonusModifier") {}

void GenericBonusModifier::Load(XMLNode& node)
{
    for (const GenericBonusKey& entry : kGenericBonusKeys)
    {
        // Assigns instead of adding, so a second Load replaces the values, and a key absent from
        // the new node sets its value back to 0.
        this->*entry.value = node.GetAttributeFloat(entry.key);
    }
}

void GenericBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    for (const GenericBonusKey& entry : kGenericBonusKeys)
    {
        if (entry.bonus != nullptr)
        {
            // Modifiers stack by sum, whatever their order: two with 0.1 movement speed give 0.2,
            // not 0.21. The record must start from Reset, or earlier shares would count twice.
            bonuses->*entry.bonus += this->*entry.value;
        }
    }
}
