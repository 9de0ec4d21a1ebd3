#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "creatures/skill.h"
#include "util/sharedObject.h"

#include <vector>

// Ends the Witch's channel of the named skill when she starts anything else.
class ChannelActionModifier : public ActionModifier
{
public:
    ChannelActionModifier(const char* name, const char* channelName);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    const char* mChannelName;
};

// A channel between two creatures while the Witch stands still: the steal
// end loses a resource, the give end gains part of it. The Witch fills
// whichever end has no creature; using the skill again while it plays
// fills the free end instead of starting a second channel.
//
// Both ends are counted: a creature that leaves the world while it is an
// end stays readable until the channel lets it go.
class ChannelAction : public Action
{
public:
    ~ChannelAction() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;
    bool IsValidTarget(const ActionTarget& target) override;

    float mAmountStolen = 0.0f;
    float mPercentGiven = 0.0f;
    // Read and kept with the action; nothing uses them.
    float mAreaOfEffect = 0.0f;
    float mAreaPercent = 0.0f;
    float mStaminaDrain = 0.0f;
    float mDuration = 0.0f;

    // Owned from the first update to the end.
    ActionModifier* mModifier = nullptr;
    SmartPointer<Creature> mStealTarget;
    SmartPointer<Creature> mGiveTarget;
    // The creatures counted for the support score, once each.
    std::vector<SmartPointer<Creature>> mGivenTo;

protected:
    struct Names
    {
        const char* steal;
        const char* give;
        const char* modifier;
    };
    ChannelAction(const char* name, const Names& names, bool drainsMana);
    void CopyChannelTo(ChannelAction& clone) const;

private:
    void Transfer(float dt);
    // A lost end falls back to the Witch.
    void CheckEnds();
    void Finish();
    void RecordGiven(Creature* creature);
    bool IsLost(Creature* creature, bool stealEnd) const;

    Names mNames;
    // Drains mana (else health).
    bool mDrainsMana;
    bool mChanneling = false;
    bool mFinished = false;
};
