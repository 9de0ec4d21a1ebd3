#pragma once

#include "creatures/actionModifier.h"

// Keeps its creature alive: a hit may still take its health down to 0, but
// never kills. The waiting rooms and the tutorial put one on their players.
class CantBeKilledActionModifier : public ActionModifier
{
public:
    explicit CantBeKilledActionModifier(const char* name) : ActionModifier(name) {}

    void OnAction(Creature* creature, int event, Action* action, void* data) override;
};
