#pragma once

#include "creatures/action.h"
#include "skills/skillLevels.h"

// Swaps the places of the Witch and an enemy once the casting is over,
// breaking what the enemy was casting; an enemy that resists the
// interruption stays where it is, and so does she.
class DisplaceAction : public Action
{
public:
    DisplaceAction();
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;

private:
    void Finish();
    bool mFinished = false;
};

class Displace : public KeyedSkill<Displace>
{
public:
    ~Displace() override;
    void SetLevel(int level) override;

    SkillLevel mLevels[kMaxSkillLevels];
    // The prototype, held by the owner's skill actions while the level is
    // above 0.
    DisplaceAction* mAction = nullptr;
};
