#include "skills/witch/channelLife.h"

#include "skills/witch/witchRules.h"

ChannelLifeAction::ChannelLifeAction()
    : ChannelAction("ChannelLife", {"StealLife", "GiveLife", "ChannelLifeActionModifier"}, false)
{
}

Action* ChannelLifeAction::Clone()
{
    auto* clone = new ChannelLifeAction();
    CopyChannelTo(*clone);
    return clone;
}

ChannelLife::~ChannelLife() = default;

void ChannelLife::LoadLevel(XMLNode* levelElement, int index)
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
    level.duration = levelElement->GetAttributeFloat("duration");
}

void ChannelLife::SetLevel(int level)
{
    Skill::SetLevel(level);
    ChannelLifeAction* action = BindOwnAction(*this, mAction, mLevel > 0 ? &mLevels[mLevel - 1].common : nullptr);
    if (action == nullptr)
    {
        return;
    }
    const Level& values = mLevels[mLevel - 1];
    action->mAmountStolen = values.amountStolen;
    action->mPercentGiven = values.percentGiven;
    action->mAreaOfEffect = values.areaOfEffect;
    action->mAreaPercent = values.areaPercent;
    action->mDuration = values.duration;
}
