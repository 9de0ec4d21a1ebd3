#pragma once

#include "skills/skillLevels.h"
#include "skills/witch/channelAction.h"

// Drains health from the steal end as magic damage and heals the give end
// by part of what was dealt.
class ChannelLifeAction : public ChannelAction
{
public:
    ChannelLifeAction();
    Action* Clone() override;
};

class ChannelLife : public KeyedSkill<ChannelLife>
{
public:
    ~ChannelLife() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float amountStolen = 0.0f;
        float percentGiven = 0.0f;
        float areaOfEffect = 0.0f;
        float areaPercent = 0.0f;
        float duration = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    ChannelLifeAction* mAction = nullptr;
};
