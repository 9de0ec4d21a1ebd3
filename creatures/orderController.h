#pragma once

#include "creatures/creatureController.h"

// The game server's controller of a connected player's creature: it carries
// out the order and the target the player set through the client. It keeps
// no state of its own; the order and the target live in the creature, and
// the order ends when its action starts.
class OrderController : public CreatureController
{
public:
    explicit OrderController(Creature* creature) : CreatureController(creature) {}

    void Update(float dt) override;
};
