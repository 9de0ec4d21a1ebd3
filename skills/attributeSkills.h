#pragma once

#include "creatures/attributeBonuses.h"
#include "creatures/bonusModifier.h"
#include "creatures/skill.h"
#include "skills/skillRules.h"

// Adds a level's two values to two of the fixed attribute bonuses (the
// second may be none).
class AttributeBonusModifier : public BonusModifier
{
public:
    using Bonus = float AttributeBonuses::*;
    AttributeBonusModifier(const char* name, Bonus first, Bonus second);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    Bonus mFirst;
    Bonus mSecond;
    float mFirstValue = 0.0f;
    float mSecondValue = 0.0f;
};

// The passive skills that raise two attributes by their level: one modifier
// made at the first level change, attached while the level is above 0.
class AttributeSkill : public Skill
{
public:
    struct Keys
    {
        const char* first;
        // Null when the skill has one value only.
        const char* second;
        const char* modifierName;
        AttributeBonusModifier::Bonus firstBonus;
        AttributeBonusModifier::Bonus secondBonus;
    };
    explicit AttributeSkill(const Keys& keys);
    ~AttributeSkill() override;
    void LoadLevel(XMLNode* levelElement, int index) override;
    void SetLevel(int level) override;

    struct Level
    {
        float first = 0.0f;
        float second = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    AttributeBonusModifier* mModifier = nullptr;

private:
    const Keys& mKeys;
};

// Health and its regeneration.
class Constitution : public AttributeSkill
{
public:
    Constitution();
};

// Stamina.
class Endurance : public AttributeSkill
{
public:
    Endurance();
};

// Stamina and its regeneration (there is no strength attribute of its own).
class Strength : public AttributeSkill
{
public:
    Strength();
};

// Mana and its regeneration.
class Wisdom : public AttributeSkill
{
public:
    Wisdom();
};
