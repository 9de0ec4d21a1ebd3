/*
 * Tests how the server adds and removes bots to fill and balance two teams, and whether such bots
 * can fight a game to its end. Each test hosts its own game, sets the server's limits, and calls
 * BalanceBots by hand with a chosen world time step. That step is what runs the bot timer down, so
 * the number of calls and the step together decide when a bot may come or go. The results are read
 * from the team lists, the server's bot list and the messages sent to everyone.
 */
#include "creatures/bonusModifier.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "server/packetType.h"
#include "server/server.h"
#include "support/flatTerrain.h"
#include "support/hostedGame.h"
#include "util/random.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
class Bots : public testing::Test
{
protected:
    // A fixed seed makes random choices, such as which bot is picked, repeat from run to run.
    void SetUp() override { SeedRand15(7); }

    // A balancing bot without a creature file: what the decision counts.
    Creature* AddPlainBot(HostedGame& game, const char* team)
    {
        // The bot must be in the team, the world and the server's bot list: the team sizes and the
        // removal of bots depend on different ones of these.
        Creature* bot = new Creature(game.mWorld);
        bot->mIsBot = true;
        bot->SetTeam(game.mWorld->GetTeam(team));
        game.mWorld->AddObject(bot);
        game.mServer.mBots.Add(bot);
        return bot;
    }
    static unsigned Living(HostedGame& game, const char* team, bool bots)
    {
        unsigned count = 0;
        for (Creature* member : game.mWorld->GetTeam(team)->GetMembers())
        {
            // A removal time of -1 means the creature is staying. One marked for removal can still
            // be in the team list, so it is left out here and a removal shows at once.
            count += member->mRemovedTime == -1.0f && (bots ? member->mIsBot : member->mIsPlayer) ? 1u : 0u;
        }
        return count;
    }
};

TEST_F(Bots, TheBalancingDecision)
{
    const struct
    {
        const char* what;
        unsigned useBotsUpTo, maxPlayers;
        unsigned lightHumans, lightBots, darkHumans, darkBots;
        // The expected difference in living bots after a single call, so each row shows at most
        // one bot coming or going. In the fourth row 2 humans and 1 bot exceed a maximum of 2
        // players no further than the humans do: 3 humans against 2, and the Light bot goes.
        int lightChange, darkChange;
    } cases[] = {
        {"bots switched off", 0, 32, 0, 1, 0, 1, 0, 0},
        {"no humans: a bot goes (Dark when equal)", 8, 32, 0, 1, 0, 1, 0, -1},
        {"no humans: from the larger team", 8, 32, 0, 2, 0, 1, -1, 0},
        {"more humans than the maximum", 8, 2, 2, 1, 1, 0, -1, 0},
        {"fewer than wanted: the smaller team gets one", 8, 32, 1, 0, 2, 0, +1, 0},
        {"full and balanced", 8, 32, 2, 2, 2, 2, 0, 0},
        {"full, Dark larger with a bot", 6, 32, 2, 0, 2, 2, 0, -1},
        {"full, Light larger with a bot", 6, 32, 2, 2, 2, 0, -1, 0},
        {"full, Dark larger without bots", 2, 32, 1, 0, 2, 0, +1, 0},
        {"full, Dark larger without bots, too many humans", 2, 2, 1, 0, 2, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostedGame game;
        game.mServer.mUseBotsUpTo = c.useBotsUpTo;
        game.mServer.mMaxPlayers = c.maxPlayers;
        for (unsigned i = 0; i < c.lightHumans; ++i)
        {
            game.AddPlayer("Light human", 0);
        }
        for (unsigned i = 0; i < c.darkHumans; ++i)
        {
            game.AddPlayer("Dark human", 1);
        }
        for (unsigned i = 0; i < c.lightBots; ++i)
        {
            AddPlainBot(game, "Light");
        }
        for (unsigned i = 0; i < c.darkBots; ++i)
        {
            AddPlainBot(game, "Dark");
        }
        // Guards the rows themselves: if a human landed in the wrong team, the changes below would
        // mean nothing.
        ASSERT_EQ(Living(game, "Light", false), c.lightHumans);
        ASSERT_EQ(Living(game, "Dark", false), c.darkHumans);
        game.mWorld->mTimeStep = 0.1f;
        game.mServer.BalanceBots();
        EXPECT_EQ(int(Living(game, "Light", true)) - int(c.lightBots), c.lightChange);
        EXPECT_EQ(int(Living(game, "Dark", true)) - int(c.darkBots), c.darkChange);
        const bool changed = c.lightChange != 0 || c.darkChange != 0;
        // The timer shows which path ran. A change sets it to 0.5, a decision without a change
        // leaves it at 0 - 0.1 = -0.1, and with bots switched off it isn't touched.
        EXPECT_FLOAT_EQ(game.mServer.mBotTimer, changed ? 0.5f : (c.useBotsUpTo == 0 ? 0.0f : -0.1f));
    }
}

TEST_F(Bots, TeamsFillOneBotPerHalfSecondToTheSmallerTeam)
{
    HostedGame game;
    game.mServer.mUseBotsUpTo = 8;
    for (int i = 0; i < 2; ++i)
    {
        game.AddPlayer("Light human", 0);
        game.AddPlayer("Dark human", 1);
    }
    game.mWorld->mTimeStep = 0.25f;
    unsigned previous = 0;
    for (int call = 0; call < 20; ++call)
    {
        game.mServer.BalanceBots();
        const unsigned bots = game.mServer.mBots.Size();
        // One bot on every second call of a quarter second, until 8 fighters.
        EXPECT_EQ(bots, std::min(4u, unsigned(call / 2 + 1))) << call;
        if (bots != previous)
        {
            // New bots are appended, so the last entry is the one this call added.
            Creature* added = game.mServer.mBots[bots - 1];
            EXPECT_EQ(added->mRating, 1000);
            EXPECT_NE(added->mCharacterId, 0);
            EXPECT_NE(added->mController, nullptr);
            EXPECT_STRNE(added->mId, "Prowler");
            // Added to the smaller team, never making the teams differ by two.
            const int light = int(Living(game, "Light", true) + Living(game, "Light", false));
            const int dark = int(Living(game, "Dark", true) + Living(game, "Dark", false));
            EXPECT_LE(std::abs(light - dark), 1);
            previous = bots;
        }
    }
    EXPECT_EQ(Living(game, "Light", true), 2u);
    EXPECT_EQ(Living(game, "Dark", true), 2u);
    // No description was picked twice, and every bot was announced.
    for (unsigned i = 0; i < game.mServer.mBots.Size(); ++i)
    {
        for (unsigned j = i + 1; j < game.mServer.mBots.Size(); ++j)
        {
            EXPECT_NE(game.mServer.mBots[i]->mCharacterId, game.mServer.mBots[j]->mCharacterId);
        }
    }
    // Four humans and four bots, each announced once to everyone.
    EXPECT_EQ(game.MessagesTo(nullptr, PACKET_PLAYER_JOINED).size(), 4u + 4u);
}

TEST_F(Bots, WithoutHumansTheBotsLeaveOneByOne)
{
    HostedGame game;
    game.mServer.mUseBotsUpTo = 8;
    game.AddPlayer("Human", 0);
    // A step as long as the timer's wait lets each call act, so seven calls bring the seven bots
    // that fill up 8 places beside one human.
    game.mWorld->mTimeStep = 0.5f;
    for (int call = 0; call < 7; ++call)
    {
        game.mServer.BalanceBots();
    }
    ASSERT_EQ(game.mServer.mBots.Size(), 7u);
    game.mServer.RemovePlayer(game.mServer.mPlayers[0]);
    for (unsigned left = 6;; --left)
    {
        game.mServer.BalanceBots();
        EXPECT_EQ(game.mServer.mBots.Size(), left);
        // Leaves before the unsigned counter could go below zero and wrap.
        if (left == 0)
        {
            break;
        }
    }
    game.mServer.BalanceBots();
    // Seven bots and the human who left. The extra call on an empty list must not add another
    // message.
    EXPECT_EQ(game.MessagesTo(nullptr, PACKET_DESTROY_CREATURE).size(), 7u + 1u);
}

TEST_F(Bots, CandidatesFollowTheRangesAndTheHandicap)
{
    const struct
    {
        const char* what;
        // A zero maximum leaves the range open above: the masters row asks for 5000 to 0 and still
        // gets the bot with 9000.
        int minExperience, maxExperience, minRating, maxRating;
        int handicap;
        bool added;
        int experience;
    } cases[] = {
        {"veterans only", 1000, 5000, 0, 0, 0, true, 2500}, {"masters: upper end open", 5000, 0, 0, 0, 0, true, 9000},
        {"novices by rating", 0, 0, 0, 1000, 0, true, 200}, {"nobody rated that high", 0, 0, 2000, 3000, 0, false, 0},
        {"handicap 20", 1000, 5000, 0, 0, 20, true, 2500},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostedGame game;
        game.mServer.mUseBotsUpTo = 4;
        game.mServer.mMinExperience = c.minExperience;
        game.mServer.mMaxExperience = c.maxExperience;
        game.mServer.mMinRating = c.minRating;
        game.mServer.mMaxRating = c.maxRating;
        game.mServer.mBotHandicap = c.handicap;
        game.AddPlayer("Human", 0);
        game.mWorld->mTimeStep = 0.1f;
        game.mServer.BalanceBots();
        // The timer waits whether a bot came or not.
        EXPECT_FLOAT_EQ(game.mServer.mBotTimer, 0.5f);
        ASSERT_EQ(game.mServer.mBots.Size(), c.added ? 1u : 0u);
        if (!c.added)
        {
            continue;
        }
        Creature* bot = game.mServer.mBots[0];
        EXPECT_EQ(bot->mExperience, c.experience);
        GenericBonusModifier* handicap = nullptr;
        for (BonusModifier* modifier : bot->mBonusModifiers)
        {
            handicap = dynamic_cast<GenericBonusModifier*>(modifier);
        }
        if (c.handicap == 0)
        {
            EXPECT_EQ(handicap, nullptr);
            continue;
        }
        ASSERT_NE(handicap, nullptr);
        for (float value :
             {handicap->mHealthBonusPercent, handicap->mDamageBonusPoisonPercent, handicap->mDamageBonusColdPercent,
              handicap->mDamageBonusFirePercent, handicap->mDamageBonusMagicPercent,
              handicap->mDamageBonusLightningPercent, handicap->mDamageBonusPhysicalPercent})
        {
            // A handicap of 20 comes out as -0.1, half of 20 percent, on health and on the six
            // damage kinds alike.
            EXPECT_FLOAT_EQ(value, -0.1f);
        }
    }
}

TEST_F(Bots, ABotsOnlyGameFightsUntilOneTeamIsDown)
{
    HostedGame game;
    // Ground to walk on: a bot closes in on its enemy instead of trading
    // only what reaches from where it was put.
    MakeFlatWalkableTerrain(*game.mWorld, 8, 8);
    // Bots of both teams close together, as the chat command makes them.
    const char* lines[] = {"/addBot(s) Reaver Light", "/addBot(s) Templar Light", "/addBot(s) Seeker Dark",
                           "/addBot(s) Witch Dark"};
    for (const char* line : lines)
    {
        ASSERT_TRUE(game.mServer.AddBotFromChatLine(line)) << line;
    }
    float x = 10.0f;
    for (Creature* creature : game.mWorld->mCreatures)
    {
        creature->SetPosition(Vector3(x, 0.0f, -10.0f));
        // Without this a bot could still be heading for the destination it had before it was
        // moved.
        creature->mDestination = creature->mPosition;
        x += 3.0f;
    }
    const auto standing = [&](const char* team)
    {
        unsigned count = 0;
        for (Creature* member : game.mWorld->GetTeam(team)->GetMembers())
        {
            // Counts by life and not by removal time, since a fallen bot can still be listed in
            // its team.
            count += member->IsAlive() ? 1u : 0u;
        }
        return count;
    };
    ASSERT_EQ(standing("Light"), 2u);
    ASSERT_EQ(standing("Dark"), 2u);
    int ticks = 0;
    // The limit of 20000 ticks of 0.05 is 1000 seconds of game time, so a fight that never ends
    // fails the test instead of hanging it.
    for (; ticks < 20000 && standing("Light") > 0 && standing("Dark") > 0; ++ticks)
    {
        game.mWorld->Update(0.05f);
        game.mServer.FlushMergePacket();
    }
    EXPECT_LT(ticks, 20000) << "both teams still stand";
    // Exactly one team may be standing; both falling in the same tick would fail too.
    EXPECT_NE(standing("Light") > 0, standing("Dark") > 0);
}
} // namespace
