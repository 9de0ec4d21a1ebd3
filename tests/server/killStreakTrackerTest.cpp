/*
 * Plays timed series of kills through a KillStreakTracker and checks the text and the world time
 * of each system line it sends. Every case has its own game, killer and tracker. A tick sets the
 * clock, records the kills now due, perhaps removes the killer, empties the captured messages and
 * only then updates the tracker, so the lines read afterwards belong to that tick.
 */
#include "server/killStreakTracker.h"

#include "creatures/creature.h"
#include "server/packetType.h"
#include "support/hostedGame.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// When each announcement went out, in world time.
struct Announcement
{
    std::string text;
    double time;
};

TEST(KillStreakTracker, AnnouncesAQuarterSecondAfterTheLastKillOfASeries)
{
    const struct
    {
        const char* what;
        std::vector<double> kills;
        // The killer leaves the world at this time (-1: never).
        double leaves;
        std::vector<Announcement> expected;
    } cases[] = {
        {"two kills 0.1 s apart", {1.0, 1.1}, -1, {{"%game.DoubleKill|killer=Killer%", 1.35}}},
        {"three kills within 0.25 s", {1.0, 1.1, 1.2}, -1, {{"%game.MultiKill|killer=Killer%", 1.45}}},
        {"a third kill after the double",
         {1.0, 1.1, 3.0},
         -1,
         {{"%game.DoubleKill|killer=Killer%", 1.35}, {"%game.MultiKill|killer=Killer%", 3.25}}},
        {"two kills further apart than the window", {1.0, 6.5}, -1, {}},
        {"one kill", {1.0}, -1, {}},
        {"the killer left before the announcement", {1.0, 1.1}, 1.2, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostedGame game;
        Creature* killer = new Creature(game.mWorld);
        // Six letters and the terminator.
        killer->mName = new char[7];
        strcpy(killer->mName, "Killer");
        game.mWorld->AddObject(killer);
        // The world keeps the creature alive from here on, so the pointer stays usable until
        // RemoveObject.
        killer->Release();
        const WorldId id = killer->mWorldId;

        KillStreakTracker tracker;
        std::vector<Announcement> seen;
        size_t kill = 0;
        const double dt = 0.05;
        // 300 ticks of 0.05 s make 15 s, which leaves 8.5 s after the latest kill, at 6.5, for its
        // series to run out.
        for (int tick = 1; tick <= 300; ++tick)
        {
            game.mWorld->mTime = tick * dt;
            // The small tolerance keeps a rounding error in tick * dt from pushing a kill to the
            // next tick.
            while (kill < c.kills.size() && c.kills[kill] <= game.mWorld->mTime + 1e-9)
            {
                tracker.RecordKill(float(game.mWorld->mTime), id);
                ++kill;
            }
            if (c.leaves >= 0 && game.mWorld->mTime >= c.leaves && killer != nullptr)
            {
                game.mWorld->RemoveObject(killer);
                // Cleared so that the removal happens once and the pointer is not used again.
                killer = nullptr;
            }
            // Without this, a line sent on an earlier tick would be counted again on every later
            // one.
            game.mNet.mSent.clear();
            tracker.Update(float(dt), game.mWorld);
            for (const std::string& line : game.SystemLinesTo(nullptr))
            {
                seen.push_back({line, game.mWorld->mTime});
            }
        }
        ASSERT_EQ(seen.size(), c.expected.size());
        for (size_t i = 0; i < seen.size(); ++i)
        {
            EXPECT_EQ(seen[i].text, c.expected[i].text);
            // Just over half a tick: an announcement one tick early or late is 0.05 s off and
            // fails.
            EXPECT_NEAR(seen[i].time, c.expected[i].time, 0.026);
        }
        // Every series ends: after the window nothing is kept.
        EXPECT_TRUE(tracker.mEntries.IsEmpty());
    }
}
} // namespace
