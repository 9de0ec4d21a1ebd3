#pragma once

#include "creatures/action.h"
#include "util/sharedObject.h"

class ActionModifier;
class Creature;
class World;

// Traps closer than this to a trap of the same team are refused.
constexpr float kTrapSpacing = 4.1f;

// Whether a creature is one of the Seeker's traps: only inanimate creatures
// of the two trap ids count.
bool IsSeekerTrap(Creature* creature);

// Whether a trap's trigger scan may fire on a creature: an enemy of the
// trap's owner that is alive and not a Prowler's pet.
bool CanTriggerTrap(Creature* owner, Creature* creature);

// The placing of a trap creature on a ground point, shared by the Seeker's
// two traps. The placing clone stays playing on the server for the whole life
// of its trap and runs it; the prototype counts the traps standing, and
// placing one beyond the level's maximum takes away the oldest.
class SeekerTrapAction : public Action
{
public:
    // The script played on the Seeker is the action's name.
    SeekerTrapAction(const char* name, const char* trapFile);
    ~SeekerTrapAction() override;

    bool Start(Creature* executor, const ActionTarget& target) override;

    // Counted while the trap stands.
    SmartPointer<Creature> mTrap;
    // On the prototype only: traps of this skill placed and not yet removed.
    int mPlacedCount;
    // The level's maximum of traps standing at once.
    int mMaximum;
    ActionModifier* mActionModifier;
    const char* mTrapFile;

protected:
    // The client's clone lasts only for the casting.
    bool UpdateOnClient();
    // Places the trap once the casting is over. False when the trap file
    // failed to load: the cast is spent and the update ends at once.
    bool PlaceWhenCast(Creature* executor);
    // Runs the end step in the update in which the action is seen ended.
    void CleanUpWhenEnded(Creature* executor);
    // The first creature within range of the trap's point that may set it
    // off, held counted; null when there is none.
    SmartPointer<Creature> FindTrigger(World& world, Creature* executor, float range);

    // Set up what differs between the traps.
    virtual void SetUpTrap(Creature* trap) = 0;
    virtual ActionModifier* MakeModifier() = 0;
    // Gives the trap its last second, unless it has a lifetime already.
    virtual void LetTrapVanish(Creature* trap);

private:
    void DetachModifier();
    SeekerTrapAction* Prototype() const;
    void SendCharges();
};
