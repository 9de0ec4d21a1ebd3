#pragma once

#include "skills/witch/channelAction.h"

// Drains mana from the steal end and gives the give end mana at part of the
// rate, however much the steal end had.
class ChannelManaAction : public ChannelAction
{
public:
    ChannelManaAction();
    Action* Clone() override;
};

class ChannelMana : public Skill
{
public:
    ~ChannelMana() override;
    void LoadLevel(XMLNode* levelElement, int index) override;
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
    ChannelManaAction* mAction = nullptr;
};
