#pragma once

#include "creatures/actionModifier.h"
#include "creatures/bonusModifier.h"
#include "creatures/effect.h"

#include <cstdint>

class Creature;
class XMLNode;
struct Damage;

// The blade values a level of a skill that charges the seraphim blade holds.
struct SeraphimBladeLevel
{
    // Missing attributes read as 0 (a count below 0 as 0).
    void Load(XMLNode& element);

    float damageBonus = 0.0f;
    float attackSpeedBonus = 0.0f;
    float armorNegation = 0.0f;
    float manaCostAmplification = 0.0f;
    uint32_t maxUses = 0;
    uint32_t extraUses = 0;
};

// Adds bonus to the physical damage and turns the negated share of it into
// magic damage, which armor does not stop: each physical part becomes a third
// of (bonus + physical) x (1 - negation), the magic amount grows by
// (bonus + physical) x negation.
void ConvertSeraphimDamage(Damage& damage, float bonus, float negation);

class SeraphimBladeEffect;

// Spends a charge on every plain swing the creature starts and strengthens
// the blows that land.
class SeraphimBladeActionModifier : public ActionModifier
{
public:
    SeraphimBladeActionModifier(float damageBonus, float armorNegation, SeraphimBladeEffect* effect);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    float mDamageBonus;
    float mArmorNegation;
    // The effect owns this modifier and clears the pointer before it goes.
    SeraphimBladeEffect* mEffect;
};

// Faster swings that cost more mana.
class SeraphimBladeBonusModifer : public BonusModifier
{
public:
    SeraphimBladeBonusModifer(float manaCostAmplification, float attackSpeedBonus);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mManaCostAmplification;
    float mAttackSpeedBonus;
};

// "SeraphimBlade": charges that strengthen the creature's plain swings, one
// charge per swing. On a client it only swaps the left-hand item to the
// glowing blade while it lasts.
class SeraphimBladeEffect : public Effect
{
public:
    explicit SeraphimBladeEffect(Creature* creature);
    ~SeraphimBladeEffect() override;
    bool Update(float dt) override;

    // Adds the level's charges up to its most and takes its strengths.
    void AddCharges(const SeraphimBladeLevel& level);
    void ConvertDamage(Damage& damage) const;

    uint32_t mCharges;
    float mDamageBonus;
    float mAttackSpeedBonus;
    float mArmorNegation;
    float mManaCostAmplification;
    // Server: the script plays; client: the blade is shown.
    bool mShown;
    // Owned; attached from the first server update until the end.
    SeraphimBladeActionModifier* mActionModifier;
    SeraphimBladeBonusModifer* mBonusModifier;

private:
    void Detach();
    void ShowBlade(const char* itemId, bool shown);
};

// Gives the creature the level's charges: a blade it carries grows, else it
// gets a new one. A dead or leaving creature and a level without extra uses
// get nothing.
void GrantSeraphimBlade(const SeraphimBladeLevel& level, Creature* creature);

// The creature's blade, or null.
SeraphimBladeEffect* FindSeraphimBlade(Creature* creature);
