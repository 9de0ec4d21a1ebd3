#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "skills/skillLevels.h"
#include "util/math/vector3.h"

#include <vector>

class XMLNode;

// A barrage never fires more shells than its scatter pattern has points.
constexpr int kBombardPatternSize = 12;

struct BombardLevel
{
    void Load(XMLNode& node);

    int numberOfProjectiles = 0;
    float projectileSpeed = 0.0f;
    float minTravelTime = 0.0f;
    float targetAreaRadius = 0.0f;
    float interval = 0.0f;
    float playHitSecondsBefore = 0.0f;
    float minDamage = 0.0f;
    float minDamageRange = 0.0f;
    float minDazeEffect = 0.0f;
    float minDazeDuration = 0.0f;
    float maxDamage = 0.0f;
    float maxDamageRange = 0.0f;
    float maxDazeEffect = 0.0f;
    float maxDazeDuration = 0.0f;
};

// One shell in flight.
struct BombardShell
{
    float timeToImpact = 0.0f;
    Vector3 impactPosition;
    bool hitScriptPlayed = false;
};

// On the Seeker while it fires: any other action it starts ends the barrage
// (the shells already fired still land).
class BombardActionModifier : public ActionModifier
{
public:
    BombardActionModifier();
    void OnAction(Creature* creature, int event, Action* action, void* data) override;
};

// A barrage of shells on a ground point. After the casting time the Seeker,
// rooted where it stands, fires one shell every interval; each lands on a
// point of a fixed scatter pattern round the target that no other shell of
// the cast uses, and hurts and dazes less the further from its point. The
// clone keeps updating after the end until its last shell has landed.
class BombardAction : public Action
{
public:
    BombardAction();
    ~BombardAction() override;

    Action* Clone() override;
    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    bool CanUse(Creature* creature) override;

    BombardLevel mValues;
    std::vector<BombardShell> mShells;
    int mShotsFired;
    float mTimeToNextShot;
    // The idle script and the stun counter are still to be restored.
    bool mActive;
    BombardActionModifier* mActionModifier;
    // The pattern points not used yet, as offsets in units of the target
    // area's radius.
    std::vector<Vector3> mImpactPattern;

private:
    void UpdateShells(Creature* executor, float dt);
    void Explode(Creature* executor, const Vector3& point);
    void Fire(Creature* executor);
    // The number of shells this cast fires: what the level asks for, within
    // what the pattern holds.
    int ShellCount() const;
};

class Bombard : public KeyedSkill<Bombard>
{
public:
    void SetLevel(int level) override;

    struct Level
    {
        SkillLevel common;
        BombardLevel barrage;
    };
    Level mLevels[kMaxSkillLevels];
    // What the table of keys cannot say.
    void ReadLevelRest(XMLNode& element, Level& level, int index);
    Action* mAction = nullptr;
};
