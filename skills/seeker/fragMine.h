#pragma once

#include "creatures/actionModifier.h"
#include "skills/seeker/seekerTrap.h"
#include "skills/skillLevels.h"

class XMLNode;

struct FragMineLevel
{
    void Load(XMLNode& node);

    int maximumNumberOfMines = 0;
    float minDamage = 0.0f;
    float minDamageRange = 0.0f;
    float maxDamage = 0.0f;
    float maxDamageRange = 0.0f;
    float triggerRange = 0.0f;
    float triggerDelay = 0.0f;
};

class FragMineAction;

// On the mine creature: a mine that is hurt goes off after its delay.
class FragMineActionModifier : public ActionModifier
{
public:
    explicit FragMineActionModifier(FragMineAction* placing);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    // The placing clone, not counted: it takes this modifier away before it
    // goes.
    FragMineAction* mPlacing;
};

// A hidden mine on a ground point. The first enemy within the trigger range
// sets it off; it explodes after the trigger delay at its point, hurting
// everything near that is not of the Seeker's side, less the further away.
class FragMineAction : public SeekerTrapAction
{
public:
    FragMineAction();

    Action* Clone() override;
    bool Update(float dt) override;

    // Sets the mine off unless it is set off already.
    void Trigger();

    FragMineLevel mValues;
    // Seconds left until the explosion; -1 while not set off.
    float mTriggerTime;

protected:
    void SetUpTrap(Creature* trap) override;
    ActionModifier* MakeModifier() override;

private:
    void Explode(Creature* executor);
};

class FragMine : public KeyedSkill<FragMine>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        FragMineLevel mine;
    };
    Level mLevels[kMaxSkillLevels];
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    Action* mAction = nullptr;
};
