#pragma once

#include "util/math/vector3.h"
#include "util/string.h"

#include <cstdint>

// How a piece of damage is treated on its way to the defender's health.
enum DamageKind
{
    // A weapon hit: blocked by shields, ends effects that end on hits, and the
    // defender's controller hears of it.
    DAMAGE_WEAPON = 0,
    // A skill's direct damage: as a weapon hit without block, effect endings
    // and controller notice.
    DAMAGE_DIRECT = 1,
    // Damage over time: no fixed attacker bonuses, no armor, and no endings,
    // reactions, texts or interruptions; only the health changes (and death).
    DAMAGE_PURE = 2,
};

// The kinds of damage as indexes into the per-kind tables below; the five
// elements come in the record's order, physical last.
enum DamageElement
{
    ELEMENT_FIRE = 0,
    ELEMENT_COLD = 1,
    ELEMENT_MAGIC = 2,
    ELEMENT_POISON = 3,
    ELEMENT_LIGHTNING = 4,
    ELEMENT_PHYSICAL = 5,
    ELEMENT_COUNT = 6,
};

// An amount of harm, by kind, and how to treat it. A plain value: copied
// whole and passed by value. The physical amount comes in three equal parts
// (a weapon's damage is split into thirds) so that absorption can take its
// share evenly.
struct Damage
{
    Damage();

    // Multiplies the eight amounts (five elements, three physical parts).
    void Scale(float factor);
    // A third of the amount to each physical part.
    void AddPhysical(float amount);
    // The sum of the eight amounts.
    float Total() const;
    // Every amount 0; penetration, flags and kind stay.
    void ClearAmounts();
    // One of the five elements (not physical).
    float& Element(int element);
    float Element(int element) const;

    float mFire;
    float mCold;
    float mMagic;
    float mPoison;
    float mLightning;
    // Fraction 0..1 of the defender's armor that is ignored.
    float mArmorPenetration;
    // Non-lethal damage stops at 0 health.
    bool mLethal;
    // Shown as a critical number.
    bool mCritical;
    Vector3 mPhysical;
    int mKind;
};

// An attacker's outgoing bonuses by kind: the damage grows by 1 + percent,
// then the fixed amount is added (physical: a third to each part).
struct DamageBonuses
{
    float mPercent[ELEMENT_COUNT] = {};
    float mFixed[ELEMENT_COUNT] = {};
};

// A defender's resistances by kind.
struct DamageResistances
{
    // Factor 1 + sensitivity, never below 1.
    float mSensitivity[ELEMENT_COUNT] = {};
    // Factor 1 - reduction, never below 0.
    float mReduction[ELEMENT_COUNT] = {};
    // An amount taken off (physical: a third from each part).
    float mAbsorption[ELEMENT_COUNT] = {};
};

// The attacker's percent bonuses, then (not for pure damage) its fixed ones.
void ApplyAttackerBonuses(Damage& damage, const DamageBonuses& bonuses);

// The defender's side: sensitivity, reduction, armor (0.5 % of the physical
// damage per point, less the penetrated share; pure damage ignores armor),
// absorption, and no amount left below 0.
void ApplyDefence(Damage& damage, const DamageResistances& resistances, float armor);

// A shield block that absorbs the given amount: all of the damage when the
// absorption covers it, else the damage scaled down by what it takes off.
void BlockDamage(Damage& damage, float absorb);

// Whether an attacker stands in front of the defender, where a shield can
// catch the blow: the horizontal direction to the attacker lies less than a
// right angle from the defender's forward direction. An attacker on the
// defender's own spot has no direction and is not blocked.
bool IsInBlockArc(const Vector3& defenderForward, const Vector3& defenderPosition, const Vector3& attackerPosition);

// The hit reaction to a blow of the given total: "DamagedLight" below 35.1,
// "Damaged" below 70, "DamagedSevere" above, "DamagedKillingBlow" for a
// lethal blow that takes all the health that is left. interrupts is set for
// blows of 100 and more.
const char* GetDamageReactionScript(float total, float health, bool lethal, bool* interrupts);

// The floating number of a blow: the total truncated toward zero, negated
// ("-42" for 42.7, "0" for nothing).
void FormatDamageNumber(float total, String& out);

// The share of a swing that lands, from attack and defence ratings: around
// the square root of their ratio, give or take a quarter, drawn from the
// program's generator; never below 0.25 nor above 1.
float RollDamageFactor(float attackRating, float defenceRating);

// The swing time of a weapon of the given attack speed (or unarmed) for a
// creature of the given attack speed total and attack speed bonus; the bonus
// factor stays between a quarter and four times.
float GetWeaponAttackTime(float attackSpeedTotal, float attackSpeedPercent, bool armed, float weaponAttackSpeed);

// A weapon's damage (or the unarmed damage): the base amount split into
// three physical parts, nothing when it is negative.
Damage MakeWeaponDamage(float base);
