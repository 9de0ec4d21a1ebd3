#pragma once

#include "creatures/action.h"
#include "creatures/bonusModifier.h"
#include "creatures/creatureCallback.h"
#include "creatures/effect.h"
#include "skills/skillLevels.h"
#include "util/sharedObject.h"

#include <vector>

class CompoundObject;
class NetherGateAction;

// Weakens a creature that came through the gate: less physical damage
// dealt, more of every kind taken (magic twice over).
class NetherGateBonusModifier : public BonusModifier
{
public:
    NetherGateBonusModifier();
    void Apply(Creature* creature, AttributeBonuses* bonuses) override;

    float mReduction = 0.0f;
    float mSensitivity = 0.0f;
};

// "NetherGateExit": the weakness of a carried creature, fading linearly to
// nothing over its duration.
class NetherGateExitEffect : public Effect
{
public:
    NetherGateExitEffect(Creature* creature, Action* source);
    ~NetherGateExitEffect() override;
    bool Update(float dt) override;

    // The stronger values and the longer time win; the fade starts over.
    void Refresh(float reduction, float sensitivity, float duration);

    float mReduction = 0.0f;
    float mSensitivity = 0.0f;
    float mRefreshTimer = 0.0f;
    // Owned once made.
    NetherGateBonusModifier* mModifier = nullptr;

private:
    void UpdateModifier();
    void DropModifier();
};

// Hooks on every creature near either end of an open gate: one hears the
// creature start interacting with the gate, the other hears its "Interact"
// end (it broke off entering).
class NetherGateCreatureCallback : public CreatureCallback
{
public:
    NetherGateCreatureCallback(const char* name, int event, NetherGateAction* action);
    void Call(Creature* creature, void* data) override;

    // Not counted: the action takes the callback off every creature and
    // clears this before it releases it.
    NetherGateAction* mAction;
};

// Opens a gate in front of the Witch to the place where her ally stood when
// she began: whoever enters at one end is carried to the other, arriving
// dazed and weakened.
class NetherGateAction : public Action
{
public:
    NetherGateAction();
    ~NetherGateAction() override;
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool IsActiveOn(Creature* creature) override;
    bool CanUse(Creature* creature) override;

    // A creature near an end starts entering the gate.
    void Enter(Creature* creature);
    // A creature stops entering: it walked out or broke off.
    void CancelEntering(Creature* creature);

    float mTransportAreaRadius = 0.0f;
    float mDuration = 0.0f;
    float mEnterTime = 0.0f;
    float mPostTerminationDuration = 0.0f;
    float mDazedMovementSpeedPenaltyPercent = 0.0f;
    float mDazedAttackSpeedPenaltyPercent = 0.0f;
    float mDazedDuration = 0.0f;
    float mExitPercentDamageReduction = 0.0f;
    float mExitPercentDamageSensitivity = 0.0f;
    float mExitDuration = 0.0f;
    float mManaDrain = 0.0f;
    float mRiftDuration = 0.0f;
    float mRiftSize = 0.0f;

    struct GateEnd
    {
        float radius = 0.0f;
        Vector3 position;
    };
    GateEnd mNear;
    GateEnd mFar;
    Vector3 mSavedFarPosition;

    // Owned while the gate stands.
    CompoundObject* mGate = nullptr;
    NetherGateCreatureCallback* mInteractCallback = nullptr;
    NetherGateCreatureCallback* mButtonCallback = nullptr;

    // Creatures entering, with the seconds each has left (parallel).
    std::vector<SmartPointer<Creature>> mEntering;
    std::vector<float> mEnterTimeLeft;
    // Every creature carried, once each, for the support score.
    std::vector<SmartPointer<Creature>> mCarried;
    // Rebuilt each update: the creatures near either end.
    std::vector<SmartPointer<Creature>> mInArea;
    // The creatures holding both callbacks.
    std::vector<SmartPointer<Creature>> mOffered;
    // The creatures the gate was made usable for while it stands.
    std::vector<SmartPointer<Creature>> mGranted;

private:
    bool IsEntering(Creature* creature) const;
    void OpenGate(Creature* executor);
    void UpdateGate(Creature* executor, float dt);
    void Carry(Creature* creature);
    void Offer(Creature* creature);
    void Unoffer(Creature* creature);
    void Finish();
    bool mSaved = false;
    bool mOpen = false;
    bool mFinished = false;
};

class NetherGate : public KeyedSkill<NetherGate>
{
public:
    ~NetherGate() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float transportAreaRadius = 0.0f;
        float duration = 0.0f;
        float enterTime = 0.0f;
        float postTerminationDuration = 0.0f;
        float dazedMovementSpeedPenaltyPercent = 0.0f;
        float dazedAttackSpeedPenaltyPercent = 0.0f;
        float dazedDuration = 0.0f;
        float exitPercentDamageReduction = 0.0f;
        float exitPercentDamageSensitivity = 0.0f;
        float exitDuration = 0.0f;
        float manaDrain = 0.0f;
        float riftDuration = 0.0f;
        float riftSize = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    NetherGateAction* mAction = nullptr;
};
