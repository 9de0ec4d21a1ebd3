#pragma once

#include "creatures/actionModifier.h"
#include "creatures/effect.h"
#include "skills/seeker/seekerTrap.h"
#include "skills/skillLevels.h"
#include "util/math/vector3.h"

class XMLNode;

struct MithralJawsLevel
{
    void Load(XMLNode& node);

    int maximumNumberOfJaws = 0;
    float damageOnSnap = 0.0f;
    float damageOnBreak = 0.0f;
    float triggerRange = 0.0f;
    float heldDuration = 0.0f;
    float heldBreakableDuration = 0.0f;
};

class MithralJawsAction;

// On the jaws creature: jaws that are hurt spring where they are.
class MithralJawsActionModifier : public ActionModifier
{
public:
    explicit MithralJawsActionModifier(MithralJawsAction* placing);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    // The placing clone, not counted: it takes this modifier away before it
    // goes.
    MithralJawsAction* mPlacing;
};

// "MithralJaws" on the caught creature: it cannot move for the held time,
// and pulling away from where it was caught before the effect is over costs
// it the break damage.
class MithralJawsEffect : public Effect
{
public:
    MithralJawsEffect(Creature* creature, Action* source);
    bool Update(float dt) override;

    float mBreakDamage;
    float mHeldDuration;
    Vector3 mAnchor;
    SmartPointer<Creature> mJaws;
    // The movement-block counter is raised.
    bool mHolding;
};

// Hidden jaws on a ground point. The first enemy within the trigger range
// springs them: they show themselves on it, and the first enemy creature
// within that range of the point is caught, hurt and held. Sprung jaws are
// spent, whether they caught anyone or not.
class MithralJawsAction : public SeekerTrapAction
{
public:
    MithralJawsAction();

    Action* Clone() override;
    bool Update(float dt) override;

    MithralJawsLevel mValues;
    bool mSnapped;

protected:
    void SetUpTrap(Creature* trap) override;
    ActionModifier* MakeModifier() override;
    void LetTrapVanish(Creature* trap) override;

private:
    void Spring(Creature* executor, Creature* victim);
    void Catch(Creature* executor, Creature* victim);
};

class MithralJaws : public KeyedSkill<MithralJaws>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        MithralJawsLevel jaws;
    };
    Level mLevels[kMaxSkillLevels];
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    Action* mAction = nullptr;
};
