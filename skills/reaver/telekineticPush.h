#pragma once

#include "creatures/action.h"
#include "skills/skillLevels.h"
#include "util/math/vector3.h"
#include "util/sharedObject.h"

#include <vector>

// A blast around the Reaver: every enemy in range takes damage that falls
// off with distance and is thrown outward for up to a second; those close
// by are knocked down.
class TelekineticPushAction : public Action
{
public:
    TelekineticPushAction();
    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;

    float mMinDamage;
    float mMaxDamage;
    float mKnockDownDuration;
    float mKnockDownRange;

    // One creature on its way out.
    struct Push
    {
        SmartPointer<Creature> creature;
        float speed = 0.0f;
        Vector3 direction;
        float timeLeft = 1.0f;
        float knockdown = 0.0f;
    };
    std::vector<Push> mPushes;

private:
    void Blast(Creature* executor);
    void MovePushed(float dt);
};

class TelekineticPush : public KeyedSkill<TelekineticPush>
{
public:
    ~TelekineticPush() override;
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        float minDamage = 0.0f;
        float maxDamage = 0.0f;
        float knockDownDuration = 0.0f;
        float knockDownRange = 0.0f;
    };
    Level mLevels[kMaxSkillLevels];
    static std::span<const LevelKey<Level>> LevelKeys();
    // The prototype; the owner's skill actions hold it while the level is
    // above 0.
    TelekineticPushAction* mAction = nullptr;
};
