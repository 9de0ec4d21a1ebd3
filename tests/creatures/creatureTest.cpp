/*
 * Runs four kinds of dead creature through world updates and checks that of these just the plain
 * monster on a server disappears, about 31 s after its death.
 */
#include "creatures/creature.h"

#include "world/world.h"

#include <gtest/gtest.h>

TEST(CreatureRemoval, DeadMonstersLeaveTheServerAfterTheirCountdownPlayersStay)
{
    struct Case
    {
        const char* what;
        int mode;
        bool isPlayer;
        bool isBot;
        bool leaves;
    };
    const Case cases[] = {
        {"monster on the server", World::kServer, false, false, true},
        {"player on the server", World::kServer, true, false, false},
        {"bot on the server", World::kServer, false, true, false},
        {"monster on a client", World::kClient, false, false, false},
    };
    for (const Case& c : cases)
    {
        World world(c.mode);
        auto* creature = new Creature(&world);
        creature->mIsPlayer = c.isPlayer;
        creature->mIsBot = c.isBot;
        world.AddObject(creature);
        // The world keeps its own reference, so the one from new is given back. The loop below
        // looks at mCreatures and not at this pointer, which may be freed by then.
        creature->Release();
        world.Update(0.0f);

        creature->SetState(STATE_DEAD);
        int ticks = 0;
        // 400 ticks of 0.1 s make 40 s, which outlasts the countdown and stops the loop for the
        // creatures that stay.
        while (!world.mCreatures.IsEmpty() && ticks < 400)
        {
            world.Update(0.1f);
            ++ticks;
        }
        EXPECT_EQ(world.mCreatures.IsEmpty(), c.leaves) << c.what;
        if (c.leaves)
        {
            // 30 s of countdown, then one more second before the removal.
            EXPECT_NEAR(world.mTime, 31.1, 0.25) << c.what;
        }
    }
}
