/*
 * Sets up the mana form of the channel: the true passed to the base makes it move mana, drop a
 * steal end that runs dry and count the drained creature for support. Level values reach the bound
 * action through SetLevel and a playing clone through Clone.
 */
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

std::span<const LevelKey<ChannelMana::Level>> ChannelMana::LevelKeys()
{
    static constexpr LevelKey<Level> kKeys[] = {
        {"amountStolen", &Level::amountStolen}, {"percentGiven", &Level::percentGiven},
        {"areaOfEffect", &Level::areaOfEffect}, {"areaPercent", &Level::areaPercent},
        {"staminaDrain", &Level::staminaDrain}, {"duration", &Level::duration},
    };
    return kKeys;
}

void ChannelMana::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<ChannelManaAction>(mAction))
    {
        const auto& values = GetCurrentLevel();
        action->mAmountStolen = values.amountStolen;
        // This is a fraction of the stolen rate: at 20 stolen per second, 0.25 gives 5 per second.
        action->mPercentGiven = values.percentGiven;
        action->mAreaOfEffect = values.areaOfEffect;
        action->mAreaPercent = values.areaPercent;
        action->mStaminaDrain = values.staminaDrain;
        action->mDuration = values.duration;
    }
}
