#pragma once

#include "creatures/action.h"

// The use of an interactive object or relic: the clone lives for its casting
// time, then the server tells the clients it ended.
class Interact : public Action
{
public:
    Interact();

    // "Interact" or "Action", exactly.
    bool IsA(const char* typeName) const override;
    Action* Clone() override;
    bool Update(float dt) override;
    // Not while the executor is interacting already.
    bool CanUse(Creature* creature) override;
    // The executor's radius plus the action's range.
    float GetRange() override;
};
