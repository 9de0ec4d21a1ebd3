/*
 * Sets up the health form of the channel: the false passed to the base selects the damage and
 * healing branch of its transfer. SetLevel writes the level's values into the bound action, and
 * Clone carries them into the action that plays.
 */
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

std::span<const LevelKey<ChannelLife::Level>> ChannelLife::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"amountStolen", &Level::amountStolen}, {"percentGiven", &Level::percentGiven},
        {"areaOfEffect", &Level::areaOfEffect}, {"areaPercent", &Level::areaPercent},
        {"duration", &Level::duration},
    };
    return kKeys;
}

void ChannelLife::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<ChannelLifeAction>(mAction))
    {
        // A clone holds its own copies, so a channel already playing as a clone keeps the values
        // it started with.
        const auto& values = GetCurrentLevel();
        action->mAmountStolen = values.amountStolen;
        action->mPercentGiven = values.percentGiven;
        action->mAreaOfEffect = values.areaOfEffect;
        action->mAreaPercent = values.areaPercent;
        action->mDuration = values.duration;
    }
}
