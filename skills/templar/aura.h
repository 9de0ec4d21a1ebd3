#pragma once

#include "creatures/action.h"
#include "creatures/actionModifier.h"
#include "util/sharedObject.h"

#include <vector>

struct Damage;

// The common shape of the Templar's auras: a self cast that lasts a fixed
// time after its casting, gives every living ally around (the Templar
// included) its effect every half second, and while it runs turns the
// damage the Templar deals into more for all of them. A Templar runs one
// aura at a time. The cooldown starts when the aura ends.
class AuraAction : public Action
{
public:
    // The names of the three auras, each of which ends the other two.
    static const char* const kAuraNames[3];

    explicit AuraAction(const char* name);
    // A clone dropped before its end (its creature left the world) takes its
    // hook off the Templar.
    ~AuraAction() override;

    bool Update(float dt) override;
    bool Start(Creature* executor, const ActionTarget& target) override;
    // Not while an aura of this name plays.
    bool CanUse(Creature* creature) override;

    // What the Templar's damage gives the creatures in the aura.
    void OnDamageDealt(float total);

    // The level values the three auras share.
    float mDuration;
    float mPercentOfActiveEffectForSelf;

    float mNextPulseTime;
    // Everyone the aura gave its effect to, each once, and the creatures the
    // last pulse found: both counted, so that a creature that leaves the
    // world meanwhile is never reached through a dead pointer.
    std::vector<SmartPointer<Creature>> mAffected;
    std::vector<SmartPointer<Creature>> mInside;
    // Owned; attached from the end of the casting to the end.
    ActionModifier* mModifier;

protected:
    void CopyAuraTo(AuraAction& clone) const;
    // Gives or raises the aura's effect on one creature.
    virtual void AddAffected(Creature* creature) = 0;
    // Raises what one creature gets from total damage dealt, already scaled
    // for the Templar itself (factor below 1 when it is the Templar).
    virtual void GiveFromDamage(Creature* creature, float total, float factor) = 0;
    virtual ActionModifier* CreateModifier() = 0;
    // "<Aura>Boost": what a creature shows when the Templar's damage reaches
    // it.
    virtual const char* GetBoostScriptName() const = 0;

private:
    void Pulse(Creature* executor);
    void Detach();
    void Finish(Creature* executor);
    bool mFinished;
};

// The hook on the Templar: damage it deals feeds its aura.
class AuraActionModifier : public ActionModifier
{
public:
    AuraActionModifier(const char* name, AuraAction* action) : ActionModifier(name), mAction(action) {}
    // The aura clears this before it lets the hook go.
    AuraAction* mAction;

protected:
    void Feed(int event, void* data);
};
