#pragma once

#include "creatures/actionTarget.h"

class Action;
class CompoundObject;
class Creature;
struct BoundingBox;
struct Matrix;

// What decides for a creature: once per tick the creature's update hands
// control to the controller it owns, which chooses a target, uses actions
// and walks through the creature's movement primitives. The base decides
// nothing; the kinds a creature file can name come from CreateController
// (creatures/controllerFactory.h).
//
// The virtual order: destructor, Update, an unused one-argument hook,
// OnAttacked.
class CreatureController
{
public:
    explicit CreatureController(Creature* creature) : mCreature(creature) {}
    virtual ~CreatureController() = default;
    CreatureController(const CreatureController&) = delete;
    CreatureController& operator=(const CreatureController&) = delete;

    virtual void Update(float) {}
    virtual void OnHook(void*) {}
    // A weapon hit by an action landed on the creature.
    virtual void OnAttacked(Action*) {}

    // Not counted; the creature owns the controller.
    Creature* mCreature;
};

// Uses the action when the target is in range and the creature's lock allows
// it, else walks towards the target. True while the creature is busy with the
// action (in range, or held by a movement lock): the caller should not walk
// this tick. Without an action only the movement lock is answered.
bool UseOrApproach(Creature* creature, Action* action, const ActionTarget& target);
// Disarmed or incapacitated.
bool CannotAttack(Creature* creature);
// True when the two oriented boxes touch or overlap (separating axes; faces
// that touch exactly count as overlapping). The rotation rows of each matrix
// turn the box's axes; its translation row moves the box's centre.
bool OrientedBoxesOverlap(const BoundingBox& boxA, const Matrix& matrixA, const BoundingBox& boxB,
                          const Matrix& matrixB);
// Walks towards the object's interactive parts and answers whether the
// creature stands inside one part's interaction box.
bool ApproachInteractiveParts(Creature* creature, CompoundObject* object);

// One step of walking after the decision. The waypoints form follows the
// planned path and stops the creature at its destination; the direct form
// walks straight to the destination.
void MoveAlongWaypoints(Creature* creature, float dt);
void MoveDirectly(Creature* creature, float dt);
