/*
 * Turns a skill's level into fixed bonuses for its owner. LoadLevel fills a table of values from
 * the skill's XML, SetLevel copies the current level's pair into one modifier attached to the
 * owner, and Apply adds that pair to the bonuses it is handed. The four skills at the end differ
 * only in their Keys.
 */
#include "skills/attributeSkills.h"

#include "creatures/creature.h"

AttributeBonusModifier::AttributeBonusModifier(const char* name, Bonus first, Bonus second)
    : BonusModifier(name), mFirst(first), mSecond(second)
{
}

void AttributeBonusModifier::Apply(Creature*, AttributeBonuses* bonuses)
{
    // The targets are pointers to members, so one class serves different fields of
    // AttributeBonuses; a null second one means a single bonus.
    bonuses->*mFirst += mFirstValue;
    if (mSecond != nullptr)
    {
        bonuses->*mSecond += mSecondValue;
    }
}

AttributeSkill::AttributeSkill(const Keys& keys) : mKeys(keys) {}

AttributeSkill::~AttributeSkill()
{
    if (mModifier != nullptr)
    {
        mModifier->Release();
    }
}

void AttributeSkill::LoadLevel(XMLNode* levelElement, int index)
{
    if (index < 0 || index >= kMaxSkillLevels)
    {
        return;
    }
    mLevels[index].first = levelElement->GetAttributeFloat(mKeys.first);
    mLevels[index].second = mKeys.second != nullptr ? levelElement->GetAttributeFloat(mKeys.second) : 0.0f;
}

void AttributeSkill::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (mModifier == nullptr)
    {
        mModifier = new AttributeBonusModifier(mKeys.modifierName, mKeys.firstBonus, mKeys.secondBonus);
    }
    if (mOwner == nullptr)
    {
        return;
    }
    if (mLevel > 0)
    {
        // Levels count from 1 and the table from 0, so level 3 reads what LoadLevel stored at
        // index 2.
        mModifier->mFirstValue = mLevels[mLevel - 1].first;
        mModifier->mSecondValue = mLevels[mLevel - 1].second;
        // An attached modifier only takes the new values; they count from
        // the creature's next recalculation.
        if (!mOwner->HasBonusModifier(mModifier))
        {
            mOwner->AddBonusModifier(mModifier);
        }
        return;
    }
    // At level 0 the modifier leaves the owner but is kept for a later level; the destructor
    // releases it.
    mOwner->RemoveBonusModifier(mModifier);
}

namespace
{
using B = AttributeBonuses;
const AttributeSkill::Keys kConstitution = {"healthBonus", "healthRegenerationBonus", "ConstitutionBonusModifier",
                                            &B::healthFixed, &B::healthRegenerationFixed};
// With no second key LoadLevel stores 0 without reading the XML, and with no second bonus Apply
// skips that value.
const AttributeSkill::Keys kEndurance = {"staminaBonus", nullptr, "EnduranceBonusModifier", &B::staminaFixed, nullptr};
const AttributeSkill::Keys kStrength = {"staminaBonus", "staminaRegenerationBonus", "StrengthBonusModifier",
                                        &B::staminaFixed, &B::staminaRegenerationFixed};
const AttributeSkill::Keys kWisdom = {"manaBonus", "manaRegenerationBonus", "WisdomBonusModifier", &B::manaFixed,
                                      &B::manaRegenerationFixed};
} // namespace

Constitution::Constitution() : AttributeSkill(kConstitution) {}
Endurance::Endurance() : AttributeSkill(kEndurance) {}
Strength::Strength() : AttributeSkill(kStrength) {}
Wisdom::Wisdom() : AttributeSkill(kWisdom) {}
