#pragma once

#include "util/sharedObject.h"

class Creature;
class XMLNode;
struct AttributeBonuses;

// A hook that adds to a creature's attribute bonuses at every recalculation.
// Skills, compound-object auras and game modes attach them; the creature
// holds one reference per attachment. The virtual order after SharedObject's
// two slots is Apply.
class BonusModifier : public SharedObject
{
public:
    // The name is the class's fixed text; it is not copied.
    explicit BonusModifier(const char* name);
    ~BonusModifier() override;

    // Adds this modifier's share to the bonuses being rebuilt.
    virtual void Apply(Creature* creature, AttributeBonuses* bonuses) = 0;

    const char* GetName() const { return mName; }

    const char* mName;
};

// A bonus modifier whose values come from XML attributes: auras and the game
// modes' settings write them in their own elements.
class GenericBonusModifier : public BonusModifier
{
public:
    GenericBonusModifier();

    // Missing attributes read as 0.
    void Load(XMLNode& node);
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mMovementSpeedBonusPercent = 0.0f;
    float mAttackRatingBonusPercent = 0.0f;
    float mAttackRatingBonusFixed = 0.0f;
    float mDefenceRatingBonusPercent = 0.0f;
    float mDefenceRatingBonusFixed = 0.0f;
    float mAttackSpeedBonusPercent = 0.0f;
    float mCastingSpeedBonusPercent = 0.0f;
    // Loaded and kept; the attribute rules have no strength, agility,
    // constitution or wisdom to add them to.
    float mStrengthBonusPercent = 0.0f;
    float mStrengthBonusFixed = 0.0f;
    float mAgilityBonusPercent = 0.0f;
    float mAgilityBonusFixed = 0.0f;
    float mConstitutionBonusPercent = 0.0f;
    float mConstitutionBonusFixed = 0.0f;
    float mWisdomBonusPercent = 0.0f;
    float mWisdomBonusFixed = 0.0f;
    float mHealthBonusPercent = 0.0f;
    float mHealthBonusFixed = 0.0f;
    float mHealthRegenerationBonusPercent = 0.0f;
    float mManaBonusPercent = 0.0f;
    float mManaBonusFixed = 0.0f;
    float mManaRegenerationBonusPercent = 0.0f;
    float mStaminaBonusPercent = 0.0f;
    float mStaminaBonusFixed = 0.0f;
    float mStaminaRegenerationBonusPercent = 0.0f;
    float mDamageBonusPoisonPercent = 0.0f;
    float mDamageBonusPoisonFixed = 0.0f;
    float mDamageBonusColdPercent = 0.0f;
    float mDamageBonusColdFixed = 0.0f;
    float mDamageBonusFirePercent = 0.0f;
    float mDamageBonusFireFixed = 0.0f;
    float mDamageBonusMagicPercent = 0.0f;
    float mDamageBonusMagicFixed = 0.0f;
    float mDamageBonusPhysicalPercent = 0.0f;
    float mDamageBonusPhysicalFixed = 0.0f;
    float mDamageBonusLightningPercent = 0.0f;
    float mDamageBonusLightningFixed = 0.0f;
    float mArmorBonusPercent = 0.0f;
    float mArmorBonusFixed = 0.0f;
};
