/*
 * Sends chat lines to a hosted server the way a client would and checks what they do to creatures,
 * connections, votes and the game mode. Administrator commands run through one shared routine that
 * sets up a game, delivers a line and copies the results into a plain record, so a table of lines
 * can be compared with and without rights. Password and kick-vote tests build their own games,
 * because they depend on several lines arriving in sequence. A recording game mode shows which
 * lines travel on past the server, and a captured log shows what was written down.
 */
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/protocolMessages.h"
#include "server/server.h"
#include "support/hostedGame.h"
#include "support/scratchGameFolder.h"
#include "util/random.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The text is packed as a chat packet and handed to the server as coming from this player, so
// parsing and rights checks run as they do for a real message.
void SayLine(HostedGame& game, NetPlayer* player, const std::string& line)
{
    NetPacket packet;
    TextMessage{line}.Write(packet, PACKET_CHAT_LINE);
    game.Deliver(player, packet);
}

// Matches whole lines, with their case; a line that merely contains the text does not count.
bool Has(const std::vector<std::string>& lines, const char* text)
{
    for (const std::string& line : lines)
    {
        if (line == text)
        {
            return true;
        }
    }
    return false;
}

// What a chat line did to the game.
struct Outcome
{
    bool adminDead = false;
    float adminMana = 0.0f;
    float adminStamina = 0.0f;
    bool victimGone = false;
    // Creatures in the world after the line: two for the administrator and the victim, three once
    // a bot was added.
    unsigned creatures = 0;
    bool newGame = false;
    int revived = 0;
    bool adminImmortal = false;
    unsigned heardByMode = 0;
};

class ChatCommands : public testing::Test
{
protected:
    // A fixed seed makes any random choice in the game repeat from run to run.
    void SetUp() override { SeedRand15(3); }

    // A game with an administrator (dead first when asked) and a victim in
    // one team, the line said by the administrator.
    static Outcome Run(const char* line, bool authenticated, bool adminDeadFirst)
    {
        // The game lives only for this call, so everything a test wants to know has to be copied
        // into the outcome before returning.
        HostedGame game;
        RecordingGameMode* mode = new RecordingGameMode(game.mWorld);
        game.mWorld->mGameMode = mode;
        NetPlayer* admin = game.AddPlayer("Admin", 0);
        NetPlayer* victim = game.AddPlayer("Victim", 0);
        // Rights are set directly on the record, which keeps the password exchange out of these
        // cases.
        game.mServer.FindPlayerRecord(admin)->mAuthenticated = authenticated;
        Creature* creature = game.CreatureOf(admin);
        // Starting at 60 of 100 leaves room both ways: -25 gives 35, while 500 must stop at the
        // maximum of 100 and -70 at 0.
        creature->mMana.current = 60.0f;
        creature->mMana.maximum = 100.0f;
        creature->mStamina.current = 60.0f;
        creature->mStamina.maximum = 100.0f;
        if (adminDeadFirst)
        {
            // Health and state are set together, so the creature is dead by either measure before
            // a revive is tried.
            creature->mHealth.current = 0.0f;
            creature->SetState(STATE_DEAD);
        }
        SayLine(game, admin, line);
        Outcome outcome;
        outcome.adminDead = !creature->IsAlive();
        outcome.adminMana = creature->mMana.current;
        outcome.adminStamina = creature->mStamina.current;
        outcome.victimGone = game.WasDisconnected(victim);
        outcome.creatures = game.mWorld->mCreatures.Size();
        outcome.newGame = game.mServer.mNewGameRequested;
        outcome.revived = mode->mRevived;
        // Immortality shows as an effect on the creature, so its presence is what is tested, not a
        // flag.
        outcome.adminImmortal = creature->GetEffect("Invulnerable", nullptr) != nullptr;
        outcome.heardByMode = unsigned(mode->mTexts.size());
        return outcome;
    }
};

TEST_F(ChatCommands, AdministrationCommandsNeedRights)
{
    // The rows also fix how lines are matched. Extra words spoil the suicide command but not the
    // revive or immortal ones, the kick command needs its exact case while the player's name does
    // not, and an amount that is no number leaves mana alone.
    const struct
    {
        const char* line;
        bool deadFirst;
        // The outcome with rights; without them nothing changes.
        bool dead;
        // Both start at 60, so 60 means untouched.
        float mana, stamina;
        bool victimGone;
        unsigned creatures;
        bool newGame;
        int revived;
        // Comes last so that rows without it are zero-initialised to false.
        bool immortal;
    } cases[] = {
        {"/suicide(s)", false, true, 60, 60, false, 2, false, 0},
        {"/suicide(s) now", false, false, 60, 60, false, 2, false, 0},
        {"/revive(s) me please", true, false, 100, 100, false, 2, false, 1},
        {"/mana(s) -25", false, false, 35, 60, false, 2, false, 0},
        {"/mana(s) 500", false, false, 100, 60, false, 2, false, 0},
        {"/mana(s) lots", false, false, 60, 60, false, 2, false, 0},
        {"/stamina(s) -70", false, false, 60, 0, false, 2, false, 0},
        {"/kick(s) victim", false, false, 60, 60, true, 2, false, 0},
        {"/KICK(s) Victim", false, false, 60, 60, false, 2, false, 0},
        {"/kick(s) Nobody", false, false, 60, 60, false, 2, false, 0},
        {"/addBot(s) Witch Dark", false, false, 60, 60, false, 3, false, 0},
        {"/nextLevel(s)", false, false, 60, 60, false, 2, true, 0},
        {"/immortal(s)", false, false, 60, 60, false, 2, false, 0, true},
        {"/immortal(s) for a while", false, false, 60, 60, false, 2, false, 0, true},
        {"hello there", false, false, 60, 60, false, 2, false, 0},
    };
    for (const auto& c : cases)
    {
        // Each line runs in two fresh games, so nothing done with rights can leak into the run
        // without them.
        for (const bool authenticated : {true, false})
        {
            SCOPED_TRACE(std::string(c.line) + (authenticated ? " (authenticated)" : " (not authenticated)"));
            const Outcome outcome = Run(c.line, authenticated, c.deadFirst);
            // Without rights the creature stays as it was prepared: in the revive row it began
            // dead and must still be dead.
            EXPECT_EQ(outcome.adminDead, authenticated ? c.dead : c.deadFirst);
            EXPECT_FLOAT_EQ(outcome.adminMana, authenticated ? c.mana : 60.0f);
            EXPECT_FLOAT_EQ(outcome.adminStamina, authenticated ? c.stamina : 60.0f);
            EXPECT_EQ(outcome.victimGone, authenticated && c.victimGone);
            EXPECT_EQ(outcome.creatures, authenticated ? c.creatures : 2u);
            EXPECT_EQ(outcome.newGame, authenticated && c.newGame);
            EXPECT_EQ(outcome.revived, authenticated ? c.revived : 0);
            EXPECT_EQ(outcome.adminImmortal, authenticated && c.immortal);
            // Every line goes on to the game mode as well.
            EXPECT_EQ(outcome.heardByMode, 1u);
        }
    }
}

// Unlike the successful bot line in the table above, which the mode also hears, this one must not
// reach it. The single creature left is the administrator's own.
TEST_F(ChatCommands, ABotLineThatFindsNoBotStaysWithTheServer)
{
    HostedGame game;
    RecordingGameMode* mode = new RecordingGameMode(game.mWorld);
    game.mWorld->mGameMode = mode;
    NetPlayer* admin = game.AddPlayer("Admin", 0);
    game.mServer.FindPlayerRecord(admin)->mAuthenticated = true;
    // A game folder without bot descriptions.
    MakeScratchGameFolder("data");
    SayLine(game, admin, "/addBot(s) Templar");
    EXPECT_TRUE(mode->mTexts.empty());
    EXPECT_EQ(game.mWorld->mCreatures.Size(), 1u);
}

TEST_F(ChatCommands, AuthenticationNeedsTheConfiguredPasswordAndIsNeverEchoed)
{
    const char* const kSecret = "Tr0ub4dor-correct";
    // Without a configured password an empty guess must fail, with or without the trailing space.
    // Partial and extended passwords test that the whole text is compared. Two wrong guesses still
    // leave room for the right one, but after three even the right one is refused.
    const struct
    {
        const char* what;
        const char* password;
        // Said in order by one player in one game, so failures add up; the result is checked after
        // the last.
        std::vector<std::string> lines;
        bool authenticated;
    } cases[] = {
        {"no password: an empty guess", nullptr, {"/authenticate(s)", "/authenticate(s) "}, false},
        {"the right password", kSecret, {std::string("/authenticate(s) ") + kSecret}, true},
        {"a prefix of it", kSecret, {"/authenticate(s) Tr0ub4dor"}, false},
        {"a longer text", kSecret, {std::string("/authenticate(s) ") + kSecret + "x"}, false},
        {"right after two failures",
         kSecret,
         {"/authenticate(s) a", "/authenticate(s) b", std::string("/authenticate(s) ") + kSecret},
         true},
        {"right after three failures",
         kSecret,
         {"/authenticate(s) a", "/authenticate(s) b", "/authenticate(s) c", std::string("/authenticate(s) ") + kSecret},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostedGame game;
        RecordingGameMode* mode = new RecordingGameMode(game.mWorld);
        game.mWorld->mGameMode = mode;
        game.mServer.SetAdminPassword(c.password);
        NetPlayer* player = game.AddPlayer("Player", 0);
        // Capturing starts before the first guess, so whatever the server logs about any of them
        // is searched below.
        CapturedLog log;
        for (const std::string& line : c.lines)
        {
            SayLine(game, player, line);
        }
        EXPECT_EQ(game.mServer.IsAuthenticated(player), c.authenticated);
        // The confirmation must appear exactly when the rights were granted, so a refused guess
        // may not produce it either.
        EXPECT_EQ(Has(game.SystemLinesTo(player), "%game.authenticated%"), c.authenticated);
        EXPECT_TRUE(mode->mTexts.empty()) << "the password went on to the game mode";
        EXPECT_EQ(log.All().find(kSecret), std::string::npos) << "the password was logged";
    }
}

// A team of n living players plus one, whose votes are counted against the
// last of them.
TEST_F(ChatCommands, KickVotesNeedTwoVotesOrHalfTheTeam)
{
    const struct
    {
        // Counts the target too: a size of 4 means three voters and the target.
        unsigned teamSize;
        // Half the team rounded down: 5 players need 2 votes, as 4 do, and 6 need 3.
        unsigned votesNeeded;
    } cases[] = {{4, 2}, {5, 2}, {6, 3}, {8, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.teamSize);
        HostedGame game;
        std::vector<NetPlayer*> team;
        for (unsigned i = 0; i + 1 < c.teamSize; ++i)
        {
            team.push_back(game.AddPlayer(("Voter" + std::to_string(i)).c_str(), 0));
        }
        NetPlayer* target = game.AddPlayer("Target", 0);
        // Read while the target is still connected, since the ban is checked after the kick.
        const uint32_t targetId = game.mServer.FindPlayerRecord(target)->mPlayerId;
        for (unsigned vote = 1; vote <= c.votesNeeded; ++vote)
        {
            // Checked before each vote, so a kick that comes one vote early fails here. With 6
            // players this looks after 0, 1 and 2 votes.
            EXPECT_FALSE(game.WasDisconnected(target)) << "after " << vote - 1 << " votes";
            // Even votes change the case of both command and name, and must count against the same
            // target as the odd ones.
            SayLine(game, team[vote - 1], vote % 2 == 0 ? "/KICKVOTE target" : "/kickVote Target");
            EXPECT_TRUE(Has(game.SystemLinesTo(team[vote - 1]), "%game.ui.kickVoteOk%"));
        }
        // Told why, then really gone, and kept out when it comes back.
        EXPECT_TRUE(game.WasDisconnected(target));
        const std::vector<std::vector<uint8_t>> told = game.MessagesTo(target, PACKET_DISCONNECT);
        // Stops the test here, because taking the last element of an empty list is undefined.
        ASSERT_FALSE(told.empty());
        // Byte 0 is the packet type, so the text starts at offset 2, after this zero byte.
        EXPECT_EQ(told.back()[1], 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(told.back().data()) + 2, "%game.ui.kickVotedOut%");
        EXPECT_TRUE(game.mServer.mBannedPlayerIds.Contains(targetId));
    }
}

TEST_F(ChatCommands, KickVoteRefusals)
{
    HostedGame game;
    NetPlayer* voter = game.AddPlayer("Voter", 0);
    game.AddPlayer("Friend", 0);
    game.AddPlayer("Enemy", 1);
    // The rows share one game and their order matters: the second is refused because the first
    // already voted for the same player, under a differently cased name.
    const struct
    {
        const char* line;
        const char* answer;
    } cases[] = {
        {"/kickVote Friend", "%game.ui.kickVoteOk%"},         {"/kickVote friend", "%game.ui.kickVoteAlreadyVoted%"},
        {"/kickVote Enemy", "%game.ui.kickVoteSameFaction%"}, {"/kickVote Stranger", "%game.ui.kickVoteNotFound%"},
        {"/kickVote ", "%game.ui.kickVoteNotFound%"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Drops the earlier answers, so the single line expected below belongs to this row.
        game.mNet.mSent.clear();
        SayLine(game, voter, c.line);
        const std::vector<std::string> lines = game.SystemLinesTo(voter);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.answer);
    }
    // Only the first row left a vote; the four refusals recorded nobody.
    EXPECT_EQ(game.mServer.mKickVoters.Size(), 1u);
    // One vote is below the minimum of two, so the friend stays connected.
    EXPECT_TRUE(game.mNet.mDisconnected.empty());
    // The game's end forgets the votes and the bans.
    game.mServer.StopGame();
    EXPECT_TRUE(game.mServer.mKickVoters.IsEmpty());
    EXPECT_TRUE(game.mServer.mKickVoteTargets.IsEmpty());
}
} // namespace
