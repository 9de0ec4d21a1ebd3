#pragma once

#include "creatures/actionTarget.h"
#include "util/sharedObject.h"
#include "util/string.h"

class Creature;
class Icon;
class ServerInterface;
class Skill;
class SkillLevel;

// Why an action ended.
enum ActionEndReason
{
    // Finished normally, or cancelled without refund.
    END_DONE = 0,
    // The executor left the world, or the world is being destroyed.
    END_REMOVED = 1,
    // Interrupted early: the executor gets a partial refund at the end of the
    // world update.
    END_INTERRUPTED = 2,
};

// What a start on the server does to the executor's target.
enum ActionTargetChange
{
    TARGET_CHANGE_NONE = 0,
    // Clear the target, attack flag on.
    TARGET_CHANGE_CLEAR_ATTACK = 1,
    // Keep the target, attack flag off / on.
    TARGET_CHANGE_KEEP = 2,
    TARGET_CHANGE_KEEP_ATTACK = 3,
    // The action's target creature (else its object) becomes the target
    // (not for area actions), attack flag off / on.
    TARGET_CHANGE_TARGET = 4,
    TARGET_CHANGE_TARGET_ATTACK = 5,
};

// The base of everything a creature does by choice. A creature keeps one
// prototype of each action it can use; using it starts the prototype and
// plays a clone of it until the clone ends. The prototype carries the
// cooldown; a clone reports back to it through mClonedFrom.
//
// The same classes run on the server, where an action decides, and on the
// clients, where it mirrors what the server started and ended.
//
// The virtual order after SharedObject's two slots: IsA, GetIcon, Clone, Update,
// Start, IsActiveOn, CanUse, IsAvailableTo, IsValidTarget, IsInRange,
// GetRange, IsInterruptedBy.
class Action : public SharedObject
{
public:
    // The name is the class's fixed text; it must outlive the action.
    explicit Action(const char* name);
    // Ends an action still running (callbacks are told), releases the
    // target and the executor.
    ~Action() override;

    // Exact, case-sensitive; every subclass also answers its own name.
    virtual bool IsA(const char* typeName) const;
    // The action's cell of the icon sheet, made on the first call.
    virtual Icon* GetIcon();
    // A new object of the same class filled by CopyTo.
    virtual Action* Clone() = 0;
    // Counts the remaining cooldown down; false once it falls below 0.
    virtual bool Update(float dt);
    virtual bool Start(Creature* executor, const ActionTarget& target);
    virtual bool IsActiveOn(Creature* creature);
    virtual bool CanUse(Creature* creature);
    virtual bool IsAvailableTo(Creature* creature);
    virtual bool IsValidTarget(const ActionTarget& target);
    virtual bool IsInRange(const ActionTarget& target);
    virtual float GetRange();
    // A subclass may refuse interruptions by some sources.
    virtual bool IsInterruptedBy(const char* sourceName);

    // Copies every shared value into the clone (not the per-use times, the
    // end state, the class's cooldown rules or the icon), counts the
    // executor and the target, and makes this action the clone's prototype.
    void CopyTo(Action& clone) const;
    // The rule shared by every CanUse.
    bool CanUseBase(Creature* creature);
    // The part of every Start: the target is taken (an area stays where a
    // creature stood), the costs are paid and the locks set. Always true.
    bool StartBase(Creature* executor, const ActionTarget& target);
    // The first end tells the executor's callbacks; an interruption queues a
    // refund, and a later end with another reason withdraws it.
    void End(int reason);
    // Gives an interrupted clone's executor back 75 % of the costs and leaves
    // its prototype a quarter of the cooldown.
    void PartiallyRefundCooldownAndPools();
    // Ends the action when its target creature died, left or can no longer
    // be seen.
    void CheckTargetLost();
    // Credits the executor with supporting play in the game log.
    void ReportSupport(int score);

    ServerInterface* GetServer() const;
    bool IsRunningOnServer() const;
    bool IsRunningOnClient() const;

    const char* GetName() const { return mName; }
    bool HasEnded() const { return mEnded; }
    Creature* GetExecutor() const { return mExecutor.Get(); }
    Action* GetPrototype() const { return mClonedFrom; }
    // A moment T was passed in this tick.
    bool HasPassed(float moment) const { return mPreviousElapsed <= moment && moment < mElapsed; }

    const char* mName;
    // Prototype (server): the number of starts; clone: its instance number.
    int mInstanceId;
    String mDisplayName;
    float mCastingTime;
    float mExecutionTime;
    float mElapsed;
    float mPreviousElapsed;
    float mCooldown;
    float mRemainingCooldown;
    float mShownCooldown;
    float mManaCost;
    float mStaminaCost;
    float mHealthCost;
    float mMinRange;
    float mRange;
    float mFacingTolerance;
    int mTargetKind;
    int mTargetChange;
    bool mEnded;
    bool mEndsOnHarmlessHit;
    bool mEndsOnDeath;
    bool mEndsOnDamage;
    bool mEndsOnOtherAction;
    bool mInterruptibleAfterCasting;
    int mEndReason;
    // The class's own rules: set by each constructor, never copied.
    bool mCooldownOnUse;
    bool mCooldownOnEnd;
    SmartPointer<Creature> mExecutor;
    ActionTarget mTarget;
    // Owned; made on request.
    Icon* mIcon;
    // Counted: the skill may drop its action while a clone of it plays, and
    // the clone still reports its cooldown and refunds to it.
    SmartPointer<Action> mClonedFrom;
    Skill* mSkill;
    SkillLevel* mLevel;
};

// Seconds within which an interrupted action is refunded whatever its
// casting time.
constexpr float kRefundWindow = 2.0f;
