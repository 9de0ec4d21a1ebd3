#pragma once

#include "creatures/actionModifier.h"
#include "creatures/effect.h"
#include "util/math/vector3.h"

// Hurts the bleeding creature each time it starts an action, on behalf of the
// one who made it bleed.
class BleedActionModifier : public ActionModifier
{
public:
    BleedActionModifier(Action* source, float damagePerAction);
    void OnAction(Creature* creature, int event, Action* action, void* data) override;

    SmartPointer<Action> mSource;
    float mDamagePerAction;
};

// "Bleed": pure physical damage every tick, twice as much (and able to kill)
// in a tick in which the creature moved, and optionally a cut for every
// action it starts. The giver sets both amounts and the duration after
// making it.
class BleedEffect : public Effect
{
public:
    BleedEffect(Creature* creature, Action* source);
    ~BleedEffect() override;
    bool Update(float dt) override;
    // Gives the bleed another duration seconds from now and keeps the larger
    // of the old and new amounts, so that a weaker cut never eases a wound.
    void Refresh(float damagePerSecond, float damagePerAction, float duration);

    float mDamagePerSecond;
    float mDamagePerAction;
    // Made on the server at the first update with a damage per action.
    BleedActionModifier* mModifier;
    Vector3 mLastPosition;

private:
    void Undo();

    // The bleeding counter was raised and still owes lowering.
    bool mApplied;
};
