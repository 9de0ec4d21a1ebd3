#pragma once

#include "creatures/creatureController.h"
#include "util/array.h"
#include "util/math/vector3.h"
#include "util/sharedObject.h"

class WorldObject;

enum BotOrder
{
    // Follow the ally (the goal) and fight near it.
    BOT_SUPPORT = 0,
    // Chase and fight the enemy (the goal).
    BOT_ATTACK = 1,
    // Stay near the defended point and fight what comes near.
    BOT_DEFEND = 2,
    // Walk to the compound object (the goal) and use it.
    BOT_INTERACT_WITH = 3,
    // Look for enemies and objectives.
    BOT_IDLE = 4,
};

// The character classes a bot can play; its creature file's name says which.
enum BotClass
{
    BOT_CLASS_NONE = -1,
    BOT_CLASS_TEMPLAR = 0,
    BOT_CLASS_REAVER,
    BOT_CLASS_WITCH,
    BOT_CLASS_SHADOWBLADE,
    BOT_CLASS_SEEKER,
};

// The game server's bots: a character of one class that follows the order
// the game mode gives it, uses its supporting skills, fights its target with
// a weighted random pick among the attacks that suit the distance, and walks.
// Skills the creature lacks are simply never used, so a bot of any creature
// still plays with its plain attack.
class BotController : public CreatureController
{
public:
    static constexpr int kSkillSlots = 9;

    explicit BotController(Creature* creature);
    ~BotController() override;

    void Update(float dt) override;
    void OnAttacked(Action* action) override;

    // The orders. Each resets the aggressiveness to 1.
    void SetAttack(Creature* enemy);
    // timeout -1: no limit.
    void SetSupport(Creature* ally, float timeout);
    void SetDefend(float radius, float x, float y, float z, float timeout);
    void SetInteractWith(CompoundObject* object);
    void SetIdle();
    // Clamped to [0, 1]; 0 makes the bot ignore attacks and idle searches.
    void SetAggressiveness(float aggressiveness);

    // The class found in a creature file name (without regard to case; the
    // words are tried in a fixed order and the first one found wins).
    static BotClass ClassFromFileName(const char* fileName);
    // The skill names of a class's block, in slot order.
    static const char* const* SkillNames(BotClass botClass);
    // The class's block, or null for another class.
    Action** GetSkills() const;

    float RandomDelay();
    bool UseOnCreature(Action* action, Creature* creature);
    bool UseAtPosition(Action* action, const Vector3& position);
    void MoveToRandomPointNear(float radius, const Vector3& point);
    void SearchForTarget(float radius);
    // The nearest living enemy the bot can see and target closer than the
    // radius, or null.
    Creature* FindNearestEnemy(float radius);
    void FindObjective();
    bool UseSupportSkills();
    // Fills mCandidates for the target at distance d (skills used on the bot
    // itself on the way are used at once).
    void CollectAttackCandidates(Creature* target, float distance);

    int mOrder;
    SmartPointer<WorldObject> mGoal;
    float mWanderTimer;
    float mDefendTimeout;
    float mSupportTimeout;
    float mDefendRadius;
    Vector3 mDefendPoint;
    float mAttackDelay;
    float mAggressiveness;
    float mIdleTimer;
    float mMinDelay;
    float mMaxDelay;
    float mSearchDelay;
    float mSupportDelay;
    // Not counted; refilled at every attack choice.
    Array<Action*> mCandidates;
    // Not counted; the creatures near the bot while it looks for a target.
    Array<Creature*> mNearby;
    // Owned blocks of kSkillSlots actions; only the bot's class has one.
    Action** mReaverSkills;
    Action** mSeekerSkills;
    Action** mShadowbladeSkills;
    Action** mTemplarSkills;
    Action** mWitchSkills;
    BotClass mClass;

private:
    // The parts of a tick, in the order the tick runs them.
    void DropLostTarget();
    void FollowAttackOrder();
    void FollowIdleOrder(float dt);
    void FollowDefendOrder(float dt);
    void FollowSupportOrder(float dt);
    void FollowInteractOrder();
    // Picks an attack for the target and uses it or walks into its reach;
    // true when it did (the bot then does not walk its waypoints this tick).
    bool AttackTarget();
};
