#pragma once

#include <cstring>

// The percent and fixed bonuses that every bonus modifier on a creature adds
// to; rebuilt from zero by each recalculation. Percentages are fractions
// (0.1 means +10 %). The field order is the record's layout.
struct AttributeBonuses
{
    float movementSpeedPercent;
    float attackRatingPercent;
    float attackRatingFixed;
    // Collected, but no rule reads them yet.
    float defenceRatingPercent;
    float defenceRatingFixed;
    float attackSpeedPercent;
    float castingSpeedPercent;
    float healthPercent;
    float healthFixed;
    float healthRegenerationPercent;
    float healthRegenerationFixed;
    float healthCostMultiplier;
    float manaPercent;
    float manaFixed;
    float manaRegenerationPercent;
    float manaRegenerationFixed;
    float manaCostMultiplier;
    float staminaPercent;
    float staminaFixed;
    float staminaRegenerationPercent;
    float staminaRegenerationFixed;
    float staminaCostMultiplier;
    // Outgoing damage by kind.
    float damagePoisonPercent;
    float damagePoisonFixed;
    float damageColdPercent;
    float damageColdFixed;
    float damageFirePercent;
    float damageFireFixed;
    float damageMagicPercent;
    float damageMagicFixed;
    float damageLightningPercent;
    float damageLightningFixed;
    float damagePhysicalPercent;
    float damagePhysicalFixed;
    float armorPercent;
    float armorFixed;
    // Incoming damage: a reduction is a fraction, an absorption an amount.
    float poisonReduction;
    float poisonAbsorption;
    float coldReduction;
    float coldAbsorption;
    float fireReduction;
    float fireAbsorption;
    float magicReduction;
    float magicAbsorption;
    float lightningReduction;
    float lightningAbsorption;
    float physicalReduction;
    float physicalAbsorption;
    // Incoming damage factor 1 + sensitivity, never below 1.
    float poisonSensitivity;
    float coldSensitivity;
    float fireSensitivity;
    float magicSensitivity;
    float lightningSensitivity;
    float physicalSensitivity;
    // Chances 0..1.
    float stunResistance;
    float interruptResistance;
    float blockChanceFixed;
    float blockChancePercent;
    float shieldAbsorbFixed;
    float shieldAbsorbPercent;

    AttributeBonuses() { Reset(); }

    // Every value 0, the three cost multipliers 1.
    void Reset()
    {
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        healthCostMultiplier = 1.0f;
        manaCostMultiplier = 1.0f;
        staminaCostMultiplier = 1.0f;
    }

    static constexpr unsigned kCount = 60;
};
static_assert(sizeof(AttributeBonuses) == AttributeBonuses::kCount * sizeof(float),
              "AttributeBonuses is a plain record of its 60 floats");
