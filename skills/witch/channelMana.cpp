#include "skills/witch/channelMana.h"

#include "skills/witch/witchRules.h"

ChannelManaAction::ChannelManaAction()
    : ChannelAction("ChannelMana", {"StealMana", "GiveMana", "ChannelManaActionModifier"}, true)
{
}

Action* ChannelManaAction::Clone()
{
    auto* clone = new ChannelManaAction();
    CopyChannelTo(*clone);
    return clone;
}

ChannelMana::~ChannelMana() = default;

void ChannelMana::LoadLevel(XMLNode* levelElement, int index)
{
    if (index < 0 || index >= kMaxSkillLevels)
    {
        return;
    }
    Level& level = mLevels[index];
    level.common.LoadCommon(*levelElement);
    level.amountStolen = levelElement->GetAttributeFloat("amountStolen");
    level.percentGiven = levelElement->GetAttributeFloat("percentGiven");
    level.areaOfEffect = levelElement->GetAttributeFloat("areaOfEffect");
    level.areaPercent = levelElement->GetAttributeFloat("areaPercent");
    level.staminaDrain = levelElement->GetAttributeFloat("staminaDrain");
    level.duration = levelElement->GetAttributeFloat("duration");
}

void ChannelMana::SetLevel(int level)
{
    Skill::SetLevel(level);
    ChannelManaAction* action = BindOwnAction(*this, mAction, mLevel > 0 ? &mLevels[mLevel - 1].common : nullptr);
    if (action == nullptr)
    {
        return;
    }
    const Level& values = mLevels[mLevel - 1];
    action->mAmountStolen = values.amountStolen;
    action->mPercentGiven = values.percentGiven;
    action->mAreaOfEffect = values.areaOfEffect;
    action->mAreaPercent = values.areaPercent;
    action->mStaminaDrain = values.staminaDrain;
    action->mDuration = values.duration;
}
