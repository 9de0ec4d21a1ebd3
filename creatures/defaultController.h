#pragma once

#include "creatures/creatureController.h"
#include "util/array.h"

class Creature;

// The monsters' AI: about once per second it looks for the nearest enemy it
// can see within 16 units and attacks it until the target dies, leaves or
// can no longer be seen. While it has a valid target it does not search.
class DefaultController : public CreatureController
{
public:
    static constexpr float kSearchInterval = 1.0f;
    static constexpr float kSearchRadius = 16.0f;

    explicit DefaultController(Creature* creature) : CreatureController(creature), mSearchTimer(0.0f) {}

    void Update(float dt) override;
    // An attacker that can be targeted becomes the target; an untargetable
    // one (a trap) is not chased.
    void OnAttacked(Action* action) override;

    // The nearest enemy it can see and target within the search radius, or
    // null.
    Creature* FindNearestEnemy();

    // Seconds since the last search.
    float mSearchTimer;
    // Not counted; the creatures near it while it searches.
    Array<Creature*> mNearby;
};
