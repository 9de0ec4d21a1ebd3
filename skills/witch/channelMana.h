#pragma once

#include "skills/skillLevels.h"
#include "skills/witch/channelAction.h"

// Drains mana from the steal end and gives the give end mana at part of the
// rate, however much the steal end had.
class ChannelManaAction : public ChannelAction
{
public:
    ChannelManaAction();
    Action* Clone() override;
};

class ChannelMana : public KeyedSkill<ChannelMana>
{
public:
    ~ChannelMana() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float amountStolen = 0.0f;
        float percentGiven = 0.0f;
        float areaOfEffect = 0.0f;
        float areaPercent = 0.0f;
        float staminaDrain = 0.0f;
        float duration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    ChannelManaAction* mAction = nullptr;
};
