#pragma once

class Action;
class Creature;

// What decides for a creature: once per tick the creature's update hands
// control to the controller it owns, which chooses a target, uses actions
// and walks through the creature's movement primitives. The base decides
// nothing.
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
