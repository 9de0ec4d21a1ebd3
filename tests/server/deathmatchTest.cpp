#include "modeServer.h"

#include "app/language.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "creatures/effect.h"
#include "server/deathmatch.h"
#include "skills/skillFactories.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
constexpr float kTick = 0.1f;

// Short rounds so that the tables run in a few hundred ticks.
std::string Settings(int rounds, float instantJoin = 5.0f)
{
    return "<deathmatchSettings roundTimeLimit=\"10\" roundRestartTime=\"2\" instantJoinTime=\"" +
           std::to_string(instantJoin) + "\" numberOfRounds=\"" + std::to_string(rounds) + "\" />";
}

struct Match
{
    explicit Match(int rounds, float instantJoin = 5.0f)
    {
        server.WriteSystemFile("deathmatchSettings.xml", Settings(rounds, instantJoin));
        EXPECT_TRUE(server.Load("vale"));
        mode = dynamic_cast<Deathmatch*>(server.Mode());
        light = server.JoinPlayer("Light", "Aldric");
        dark = server.JoinPlayer("Dark", "Brenna");
    }
    void RunFor(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kTick)
        {
            server.Tick(kTick);
        }
    }
    std::vector<std::string> Texts() { return server.BroadcastTexts(); }
    bool Said(const std::string& text)
    {
        const std::vector<std::string> texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    ModeServer server;
    Deathmatch* mode = nullptr;
    Creature* light = nullptr;
    Creature* dark = nullptr;
};
} // namespace

TEST(Deathmatch, RoundsEndByTimeOrWhenATeamIsDown)
{
    struct Case
    {
        const char* name;
        // Who falls before the time runs out: "", "dark", "light", "both".
        const char* fallen;
        float runFor;
        const char* text;
        uint32_t lightRounds, darkRounds;
    };
    const Case cases[] = {
        {"time, both standing", "", 10.3f, "Round Time Limit Reached - We Have a Draw", 0, 0},
        {"dark down", "dark", 0.2f, "Light wins round 1", 1, 0},
        {"light down", "light", 0.2f, "Dark wins round 1", 0, 1},
        // The second death comes between rounds and decides nothing more.
        {"light down, then dark", "both", 0.2f, "Dark wins round 1", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Match match(3);
        ASSERT_NE(match.mode, nullptr);
        const std::string fallen = c.fallen;
        if (fallen == "light" || fallen == "both")
        {
            ModeServer::Strike(match.light, match.dark);
        }
        if (fallen == "dark" || fallen == "both")
        {
            ModeServer::Strike(match.dark, match.light);
        }
        match.RunFor(c.runFor);
        EXPECT_EQ(match.mode->mRoundsPlayed, 1u);
        EXPECT_FALSE(match.mode->mRoundRunning);
        EXPECT_TRUE(match.Said(c.text));
        EXPECT_EQ(match.mode->mLight.mRoundsWon, c.lightRounds);
        EXPECT_EQ(match.mode->mDark.mRoundsWon, c.darkRounds);
        // Between rounds nothing may be used; the next round puts everyone
        // back alive.
        EXPECT_FALSE(match.mode->CanUseAction(match.light, nullptr));
        match.RunFor(2.5f);
        EXPECT_TRUE(match.mode->mRoundRunning);
        EXPECT_TRUE(match.light->IsAlive());
        EXPECT_TRUE(match.dark->IsAlive());
        EXPECT_TRUE(match.Said("Round 2 starts"));
    }
}

TEST(Deathmatch, ATeamWithoutMembersIsDownSoBothAreDownAtOnceAndLightWins)
{
    // With the only Dark player gone, Light's own death leaves both teams
    // down: Dark is tested first, so Light takes the round.
    Match match(3);
    match.server.mServer.RemovePlayer(match.server.mServer.FindPlayerRecord(match.server.PlayerOf(match.dark)));
    ModeServer::Strike(match.light, nullptr);
    EXPECT_TRUE(match.Said("Aldric died"));
    EXPECT_TRUE(match.Said("Light wins round 1"));
    EXPECT_EQ(match.mode->mLight.mRoundsWon, 1u);
}

TEST(Deathmatch, TheGameEndsAfterItsRoundsWithAWinnerOrADraw)
{
    {
        SCOPED_TRACE("Light wins both rounds");
        Match match(2);
        ModeServer::Strike(match.dark, match.light);
        match.RunFor(2.5f);
        ModeServer::Strike(match.dark, match.light);
        EXPECT_TRUE(match.Said("Light wins game with 2 - 0"));
        EXPECT_FALSE(match.server.EndRequested());
        match.RunFor(2.5f);
        EXPECT_TRUE(match.server.EndRequested());
        const std::string log = match.server.StopAndReadLog();
        EXPECT_NE(log.find("type=\"playerDeath\" id=\"0\" killedBy=\"0\" using=\"\""), std::string::npos) << log;
    }
    {
        SCOPED_TRACE("two rounds ended by time");
        Match match(2);
        match.RunFor(10.3f + 2.5f + 10.3f);
        EXPECT_TRUE(match.Said("WE HAVE A DRAW"));
        // The last round's own result is not announced; the game's follows.
        const std::vector<std::string> texts = match.Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Round Time Limit Reached - We Have a Draw"), 1);
    }
    {
        SCOPED_TRACE("no number of rounds");
        Match match(0);
        match.RunFor(5 * 12.5f);
        EXPECT_GE(match.mode->mRoundsPlayed, 4u);
        EXPECT_FALSE(match.server.EndRequested());
        EXPECT_FALSE(match.Said("WE HAVE A DRAW"));
    }
}

TEST(Deathmatch, LateJoinersWaitForTheNextRound)
{
    Match match(3, 5.0f);
    Creature* early = match.server.JoinPlayer("Light", "Cedric");
    ASSERT_NE(early, nullptr);
    EXPECT_TRUE(early->IsAlive());
    match.RunFor(6.0f);
    Creature* late = match.server.JoinPlayer("Dark", "Dagna");
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->IsAlive());
    // Its own death while waiting is not the team's: the round runs on.
    EXPECT_TRUE(match.mode->mRoundRunning);
    match.RunFor(4.5f + 2.5f);
    EXPECT_EQ(match.mode->mRoundsPlayed, 1u);
    EXPECT_TRUE(late->IsAlive());
}

TEST(Deathmatch, KillingSpreesAreAnnouncedOnceAndEndedByTheirVictim)
{
    Match match(0);
    DeathmatchMember* killer = match.mode->FindMember(match.dark);
    ASSERT_NE(killer, nullptr);
    // Four Light players more, so that Light stands while its members fall.
    std::vector<Creature*> victims{match.light};
    for (const char* name : {"Cedric", "Dagna", "Edda", "Falk", "Gisla", "Hakon", "Ivo", "Jorun", "Kari"})
    {
        victims.push_back(match.server.JoinPlayer("Light", name));
    }
    Creature* last = match.server.JoinPlayer("Light", "Last");
    for (Creature* victim : victims)
    {
        ModeServer::Strike(victim, match.dark);
    }
    EXPECT_EQ(killer->mKills, 10u);
    EXPECT_EQ(killer->mKillStreak, 10u);
    const std::vector<std::string> texts = match.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Brenna is on a killing spree"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Brenna is dominating"), 1);
    // The spree's end: the killer falls to the last one standing.
    ModeServer::Strike(match.dark, last);
    EXPECT_TRUE(match.Said("Brenna killing spree was ended by Last"));
    EXPECT_EQ(killer->mKillStreak, 0u);
    EXPECT_EQ(killer->mDeaths, 1u);
}

// The kill line is read as it comes (it is not a text the clients expand):
// it names the skill that killed as the shipped texts call it.
TEST(Deathmatch, AKillLineNamesTheSkillThatKilled)
{
    Language::Unload();
    Match match(3);
    Action* blow = CreateAction("BlessedStrike");
    ASSERT_NE(blow, nullptr);
    blow->mExecutor = match.dark;
    while (Effect* protection = match.light->GetEffect("Invulnerable", nullptr))
        match.light->RemoveEffect(protection);
    Damage damage;
    damage.mKind = DAMAGE_PURE;
    damage.mMagic = 1.0e6f;
    damage.mLethal = true;
    match.light->TakeDamage(damage, match.dark, blow, nullptr);
    blow->Release();
    EXPECT_TRUE(match.Said("Aldric was killed by Brenna using Blessed Strike"));
    Language::Unload();
}

TEST(Deathmatch, ScoreMessageReachesTheClientsCopy)
{
    Match match(3);
    ModeServer::Strike(match.dark, match.light);
    const std::vector<std::vector<uint8_t>> scores = match.server.ModeMessages(Deathmatch::kScoreMessage);
    ASSERT_FALSE(scores.empty());
    const std::vector<uint8_t>& last = scores.back();

    // The client world holds the two creatures under the server's ids.
    World client(World::kClient);
    for (Creature* creature : {match.light, match.dark})
    {
        Creature* copy = new Creature(&client);
        copy->mWorldId = creature->mWorldId;
        copy->SetTeam(client.GetTeam(creature == match.light ? "Light" : "Dark"));
        client.AddObject(copy);
        copy->Release();
    }
    Deathmatch mirror(&client);
    NetPacket packet = ModeServer::AsReceived(Deathmatch::kScoreMessage, last);
    mirror.HandlePacket(nullptr, &packet);
    EXPECT_EQ(mirror.mLight.mRoundsWon, 1u);
    EXPECT_EQ(mirror.mDark.mRoundsWon, 0u);
    ASSERT_EQ(mirror.mLight.mMembers.Size(), 1u);
    ASSERT_EQ(mirror.mDark.mMembers.Size(), 1u);
    EXPECT_EQ(mirror.mLight.mMembers[0]->mKills, 1u);
    EXPECT_EQ(mirror.mDark.mMembers[0]->mDeaths, 1u);

    // A player who changed sides moves to the other team's list, with its
    // counts, rather than staying listed, and scored, under the old team.
    Creature* moved = static_cast<Creature*>(client.GetObject(match.light->mWorldId));
    moved->SetTeam(client.GetTeam("Dark"));
    packet = ModeServer::AsReceived(Deathmatch::kScoreMessage, last);
    mirror.HandlePacket(nullptr, &packet);
    EXPECT_EQ(mirror.mLight.mMembers.Size(), 0u);
    ASSERT_EQ(mirror.mDark.mMembers.Size(), 2u);
    EXPECT_EQ(mirror.FindMember(moved)->mTeam, &mirror.mDark);
    EXPECT_EQ(mirror.FindMember(moved)->mKills, 1u);
    moved->SetTeam(client.GetTeam("Light"));
    packet = ModeServer::AsReceived(Deathmatch::kScoreMessage, last);
    mirror.HandlePacket(nullptr, &packet);
    ASSERT_EQ(mirror.mLight.mMembers.Size(), 1u);

    // A copy cut inside a field changes nothing. (One cut between member
    // entries reads as a message with fewer members: there is no count.)
    for (size_t size = 0; size < last.size(); ++size)
    {
        if (size >= 7 && (size - 7) % 8 == 0)
        {
            continue;
        }
        std::vector<uint8_t> cut(last.begin(), last.begin() + long(size));
        NetPacket shortPacket = ModeServer::AsReceived(Deathmatch::kScoreMessage, cut);
        mirror.HandlePacket(nullptr, &shortPacket);
        ASSERT_EQ(mirror.mLight.mMembers.Size(), 1u) << size;
        EXPECT_EQ(mirror.mLight.mRoundsWon, 1u) << size;
        EXPECT_EQ(mirror.mLight.mMembers[0]->mKills, 1u) << size;
    }
}

TEST(Deathmatch, ASpawnedPlayerIsProtectedForFiveSeconds)
{
    Match match(3);
    Creature* fresh = match.server.JoinPlayer("Light", "Cedric");
    ASSERT_NE(fresh, nullptr);
    Effect* protection = fresh->GetEffect("Invulnerable", nullptr);
    ASSERT_NE(protection, nullptr) << "a player who joins a running round spawns protected";
    EXPECT_FLOAT_EQ(protection->mDuration, 5.0f);
    EXPECT_GT(fresh->mInvulnerable, 0);

    Damage blow;
    blow.mKind = DAMAGE_PURE;
    blow.mMagic = 1.0e6f;
    blow.mLethal = true;
    fresh->TakeDamage(blow, match.dark, nullptr, nullptr);
    EXPECT_TRUE(fresh->IsAlive()) << "a blow in the first seconds does nothing";

    match.RunFor(5.5f);
    EXPECT_EQ(fresh->GetEffect("Invulnerable", nullptr), nullptr);
    EXPECT_EQ(fresh->mInvulnerable, 0);
}
