#pragma once

#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "skills/skillRules.h"

// "EmptyCharacterSlot": marks the stand-in creature of a character slot that
// holds no character; the front end shows such a slot while it runs.
class EmptyCharacterSlotEffect : public Effect
{
public:
    explicit EmptyCharacterSlotEffect(WorldObject* worldObject);
    bool Update(float dt) override;

    bool mShown = false;
};

// The passive of that stand-in creature.
class EmptyCharacterSlot : public KeyedSkill<EmptyCharacterSlot>
{
public:
    void SetLevel(int level) override;

    SkillLevel mLevels[kMaxSkillLevels];

private:
    // The mark is made at the first level change only.
    bool mMade = false;
};
