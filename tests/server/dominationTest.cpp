/*
 * Checks the rules of Domination on a real server loaded with the "crossing" level, and checks
 * that a client's copy of the mode reads what that server sends. Match writes settings with short
 * times, loads the level, joins a player to each side and moves the game on in fixed ticks. Tests
 * either act through creatures or write the mode's fields directly, then look at fields, broadcast
 * texts, captured messages and the event log. The log is read last in a test, since reading it
 * stops it. Mirror rebuilds the server's objects under the same ids in a client world and feeds it
 * the captured bytes.
 */
#include "modeServer.h"

#include "creatures/bonusModifier.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/net/netPlayer.h"
#include "server/domination.h"
#include "server/packetType.h"
#include "util/mathHelpers.h"
#include "world/compoundObject.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

namespace
{
constexpr float kTick = 0.1f;

// The times are short enough to cross in a few ticks, and the tests' waits are built around them:
// a conquest takes 3 seconds, a respawn 2, and the levels come at 2, 4 and 6 seconds. The
// countdown of 0.5 seconds is why many tests first run for 1 second. A change here shifts those
// waits. Vulmek alone has blessings, a different one for each level, so that a test can tell which
// level is in force.
std::string Settings(float initialScore = 1000.0f, float startTime = 0.5f)
{
    return "<dominationSettings spawnGroupConquestTime=\"3\" inactivityKickTime=\"50\" initialScore=\"" +
           std::to_string(initialScore) + "\" roundTimeLimit=\"900\" respawnTime=\"2\" startTime=\"" +
           std::to_string(startTime) +
           "\"\n\tblessingLevel1Time=\"2\" blessingLevel2Time=\"4\" blessingLevel3Time=\"6\" pauseTime=\"5\"\n"
           "\tnextLevelDueToInactivityTime=\"30\">\n"
           "\t<blessing godId=\"Vulmek\"><level movementSpeedBonusPercent=\"4\" />"
           "<level movementSpeedBonusPercent=\"8\" /><level movementSpeedBonusPercent=\"12\" /></blessing>\n"
           "</dominationSettings>\n";
}

// The raw pointers are borrowed from server, and stay usable as long as it keeps the objects.
// light and dark stay null when the match is made without players.
struct Match
{
    explicit Match(float initialScore = 1000.0f, bool withPlayers = true)
    {
        // The settings have to be in place before Load, which starts the mode that uses them.
        server.WriteSystemFile("dominationSettings.xml", Settings(initialScore));
        EXPECT_TRUE(server.Load("crossing"));
        mode = dynamic_cast<Domination*>(server.Mode());
        if (withPlayers)
        {
            light = server.JoinPlayer("Light", "Aldric");
            dark = server.JoinPlayer("Dark", "Brenna");
        }
    }
    void RunFor(float seconds)
    {
        // The small margin absorbs the rounding error of adding 0.1 again and again. Without it a
        // sum that ends just below the target would cost one tick more, and tests that check both
        // sides of a time limit would drift. RunFor(kTick) gives exactly one tick.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kTick)
        {
            server.Tick(kTick);
        }
    }
    // Names are compared exactly, and an unknown one gives null.
    DominationOutpost* Outpost(const char* name) const
    {
        for (DominationOutpost* outpost : mode->mOutposts)
        {
            if (std::strcmp(outpost->GetName(), name) == 0)
            {
                return outpost;
            }
        }
        return nullptr;
    }
    // Walks the creature to the outpost's stone and lets it take hold.
    bool StartConquest(Creature* creature, DominationOutpost* outpost)
    {
        const Vector3 at = outpost->mObject->mPosition;
        // The creature is set down 1.5 units to the side, near the stone but not inside it. The
        // result is that of InteractWith, false when the outpost refuses.
        creature->SetPosition(Vector3(at.x + 1.5f, at.y, at.z));
        return creature->InteractWith(outpost->mObject);
    }
    bool Said(const std::string& text)
    {
        // The whole text has to match, including its fields, not just a part of it.
        const std::vector<std::string> texts = server.BroadcastTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The last text that went to one player alone.
    std::string LastTextTo(NetPlayer* player)
    {
        // Messages still waiting to be merged have not reached the capturing net server yet, so
        // they are flushed before the search.
        server.mServer.FlushMergePacket();
        std::string text;
        for (const CapturingNetServer::Sent& sent : server.mNet.Messages())
        {
            // The text starts after five leading bytes and is read up to its terminating zero. The
            // size test keeps that start inside the message. Later matches overwrite earlier ones,
            // so the last text wins, and a player who got none yields an empty string.
            if (sent.player == player && sent.bytes.size() > 5 && sent.bytes[0] == PACKET_SYSTEM_MESSAGE)
            {
                text = reinterpret_cast<const char*>(sent.bytes.data()) + 5;
            }
        }
        return text;
    }

    ModeServer server;
    Domination* mode = nullptr;
    Creature* light = nullptr;
    Creature* dark = nullptr;
};

// A client world holding stand-ins for the server's creatures and outposts
// under the server's ids, with its own copy of the mode.
struct Mirror
{
    // Messages name objects by id, so each copy needs the id of its original before the mode reads
    // anything. Every creature on the server must have a team here, since its name is read without
    // a test. The reference from new is released once the world has the object, which leaves the
    // world to keep it alive.
    explicit Mirror(Match& match) : world(World::kClient)
    {
        for (Creature* creature : match.server.GetWorld()->mCreatures)
        {
            Creature* copy = new Creature(&world);
            copy->mWorldId = creature->mWorldId;
            copy->SetTeam(world.GetTeam(creature->mTeam->GetName()));
            world.AddObject(copy);
            copy->Release();
        }
        for (DominationOutpost* outpost : match.mode->mOutposts)
        {
            CompoundObject* copy = new CompoundObject(&world);
            copy->mWorldId = outpost->mObject->mWorldId;
            copy->mPosition = outpost->mObject->mPosition;
            world.AddObject(copy);
            copy->Release();
        }
        mode = new Domination(&world);
        world.mGameMode = mode;
    }
    void Read(uint8_t subType, const std::vector<uint8_t>& payload)
    {
        // The payload is wrapped as it would arrive from the server, so the test runs the client's
        // real reading code. There is no sending player, hence the null.
        NetPacket packet = ModeServer::AsReceived(subType, payload);
        mode->HandlePacket(nullptr, &packet);
    }

    World world;
    Domination* mode = nullptr;
};
} // namespace

TEST(Domination, AnOutpostIsTakenAfterItsConquestTimeByOneConquerorAtATime)
{
    Match match;
    match.RunFor(1.0f);
    DominationOutpost* oshtar = match.Outpost("Oshtar");
    ASSERT_NE(oshtar, nullptr);
    // A creature of neither team's roll (a monster) takes nothing.
    Creature* stranger = new Creature(match.server.GetWorld());
    ASSERT_TRUE(stranger->Load("data/creatures/templar.xml"));
    match.server.GetWorld()->AddObject(stranger);
    stranger->Release();
    DominationOutpost* vulmek = match.Outpost("Vulmek");
    // The owner is written straight into the field, so the stranger is tried on an outpost that is
    // already held. Its attempt is judged by the list of conquerors, not by the returned value.
    vulmek->mOwner = &match.mode->mDark;
    match.StartConquest(stranger, vulmek);
    EXPECT_TRUE(vulmek->mConquerors.IsEmpty());
    ASSERT_TRUE(match.StartConquest(match.light, oshtar));
    ASSERT_EQ(oshtar->mConquerors.Size(), 1u);
    EXPECT_TRUE(oshtar->mObject->IsAnimationRunning("StartConquest"));
    // The conqueror stands still and can do nothing else.
    EXPECT_GT(match.light->mImmobilized, 0);
    EXPECT_GT(match.light->mIncapacitated, 0);
    // A second one is refused while the first holds on.
    EXPECT_FALSE(match.StartConquest(match.dark, oshtar));
    EXPECT_EQ(match.LastTextTo(match.server.PlayerOf(match.dark)), "%game.objectInUse%");

    // 2.8 seconds stop short of the 3 second conquest, and 0.3 more make 3.1, just past it. The
    // two checks around this step thus catch a conquest that comes too early as well as one that
    // comes too late.
    match.RunFor(2.8f);
    EXPECT_EQ(oshtar->mOwner, nullptr);
    match.RunFor(0.3f);
    EXPECT_EQ(oshtar->mOwner, &match.mode->mLight);
    EXPECT_TRUE(oshtar->mConquerors.IsEmpty());
    EXPECT_TRUE(oshtar->mObject->IsAnimationRunning("ConqueredByLight"));
    // A stopped script leaves with the object's next update.
    match.RunFor(kTick);
    EXPECT_FALSE(oshtar->mObject->IsAnimationRunning("StartConquest"));
    EXPECT_EQ(match.light->mImmobilized, 0);
    EXPECT_EQ(match.light->mIncapacitated, 0);
    EXPECT_TRUE(match.Said("%game.conqueredLight|by=Aldric|what=Oshtar%"));
    // The slot for the god and the lookup by name must lead to the same held entry.
    EXPECT_EQ(match.mode->mLight.mGodSlots[GOD_OSHTAR], match.mode->mLight.FindHeld("Oshtar"));
    // Light's own score pauses; it drains Dark's meanwhile.
    EXPECT_NE(match.mode->mLight.mPauseTimer, -1.0f);
    // Stopping the log ends the useful life of this match, so it comes after every check on the
    // running game.
    const std::string log = match.server.StopAndReadLog();
    EXPECT_NE(log.find("type=\"conquerSpawnPoint\" spawnPoint=\"Oshtar\" conqueredBy=\"0\""), std::string::npos);
}

TEST(Domination, HeldOutpostsDrainTheOtherScoreFasterTheMoreAreHeld)
{
    struct Case
    {
        unsigned held;
        float rate;
    };
    // Four outposts: 8, and from 8 on four times as fast.
    const Case cases[] = {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}, {3, 4.0f}, {4, 32.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.held);
        Match match;
        // -1 marks the countdown as over. With it set by hand, the single Update of one second
        // below is scored in full, and the loss equals the rate per second.
        match.mode->mStartTimer = -1.0f;
        unsigned given = 0;
        for (DominationOutpost* outpost : match.mode->mOutposts)
        {
            // Outposts that cannot be conquered are passed over, so that held counts just those
            // the table is about.
            if (outpost->mCanBeConquered && given < c.held)
            {
                outpost->mOwner = &match.mode->mLight;
                ++given;
            }
        }
        match.mode->Update(1.0f);
        EXPECT_FLOAT_EQ(match.mode->mDark.mScore, 1000.0f - c.rate);
        EXPECT_FLOAT_EQ(match.mode->mLight.mScore, 1000.0f);
        // The time is worked out from the score before this second's loss: with four outposts 1000
        // / 32 = 31.25 seconds, not 968 / 32 = 30.25. A side that drains nothing gets 100000 in
        // place of a division by zero.
        EXPECT_FLOAT_EQ(match.mode->mLight.mTimeToWin, c.rate > 0.0f ? (1000.0f - 0.0f) / c.rate : 100000.0f);
    }
    {
        SCOPED_TRACE("a pause stops only the own loss");
        Match match;
        match.mode->mStartTimer = -1.0f;
        match.Outpost("Oshtar")->mOwner = &match.mode->mLight;
        match.Outpost("Vulmek")->mOwner = &match.mode->mDark;
        // The pause outlasts the one second update, so none of Light's loss may come through. Each
        // side holds one outpost, and without the pause both would drop to 999.
        match.mode->mLight.mPauseTimer = 3.0f;
        match.mode->Update(1.0f);
        EXPECT_FLOAT_EQ(match.mode->mLight.mScore, 1000.0f);
        EXPECT_FLOAT_EQ(match.mode->mDark.mScore, 999.0f);
    }
}

TEST(Domination, TheFirstScoreBelowZeroLosesAndTheNextGameFollows)
{
    struct Case
    {
        float light, dark;
        bool lightWins;
    };
    // When both scores are below zero the higher one wins, so -3 against -1 goes to Dark. An exact
    // tie goes to Light.
    const Case cases[] = {{-1.0f, 5.0f, false}, {5.0f, -1.0f, true}, {-3.0f, -1.0f, false}, {-2.0f, -2.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.light) + " " + std::to_string(c.dark));
        Match match;
        match.mode->mLight.mScore = c.light;
        match.mode->mDark.mScore = c.dark;
        match.RunFor(kTick);
        EXPECT_FALSE(match.mode->mRunning);
        EXPECT_TRUE(match.Said(c.lightWins ? "%domination.winLight%" : "%domination.winDark%"));
        // The loser's negative score is set to zero once the game is decided.
        EXPECT_EQ((c.lightWins ? match.mode->mDark : match.mode->mLight).mScore, 0.0f);
        // Everyone is out of harm's way and nothing may be used until the
        // next game, 20 seconds on.
        EXPECT_GT(match.light->mInvulnerable, 0);
        EXPECT_FALSE(match.mode->CanUseAction(match.light, match.light->GetAction("Attack")));
        // The two waits lie on either side of the 20 seconds: the end must not be requested after
        // 19.8, but must be after 20.2.
        match.RunFor(19.8f);
        EXPECT_FALSE(match.server.EndRequested());
        match.RunFor(0.4f);
        EXPECT_TRUE(match.server.EndRequested());
        const std::string log = match.server.StopAndReadLog();
        EXPECT_NE(log.find(std::string("type=\"dominationWin\" team=\"") + (c.lightWins ? "Light" : "Dark")),
                  std::string::npos)
            << log;
    }
}

TEST(Domination, DeadPlayersWaitForTheirRespawnChoiceAndBotsComeBackAtOnce)
{
    Match match;
    Creature* bot = match.server.AddBot("templar.xml", "Dark", 901);
    ASSERT_NE(bot, nullptr);
    // This takes the match past its countdown before anyone dies.
    match.RunFor(1.0f);
    ModeServer::Strike(match.light, match.dark);
    ModeServer::Strike(bot, match.light);
    // Both deaths go into the same queue. What differs is the way out of it: a bot needs just the
    // 2 second respawn time, a player also needs a confirmed choice.
    EXPECT_EQ(match.mode->mRespawnQueue.Size(), 2u);
    match.RunFor(2.5f);
    // The bot is back; the player has not chosen where to come back.
    EXPECT_TRUE(bot->IsAlive());
    EXPECT_FALSE(match.light->IsAlive());
    EXPECT_EQ(match.mode->mRespawnQueue.Size(), 1u);

    // Message 54 as the window's button writes it, through the server's
    // message handling: the home banner of Light.
    DominationOutpost* home = match.Outpost("Banner of Light");
    ASSERT_NE(home, nullptr);
    const uint32_t id = home->mObject->mWorldId.GetValue();
    // Writes the id as four bytes, lowest first, so 0x0102 goes out as 02 01 00 00.
    auto choose = [&](uint32_t objectId)
    {
        match.server.SendModeMessage(
            match.light, Domination::kRespawnChoiceMessage,
            {uint8_t(objectId), uint8_t(objectId >> 8), uint8_t(objectId >> 16), uint8_t(objectId >> 24)});
    };
    // The other team's banner is no choice; one of nothing withdraws the
    // choice again; the player stays down.
    choose(match.Outpost("Banner of Dark")->mObject->mWorldId.GetValue());
    EXPECT_FALSE(match.mode->FindMember(match.light)->mRespawnConfirmed);
    // A valid choice is made and taken back before a tick can act on it. The second that follows
    // shows that the withdrawal holds, although the respawn time is long over.
    choose(id);
    choose(0);
    match.RunFor(1.0f);
    EXPECT_FALSE(match.light->IsAlive());
    choose(id);
    // One tick is enough now, because the respawn time ran out earlier and the choice was all that
    // held the player back.
    match.RunFor(kTick);
    EXPECT_TRUE(match.light->IsAlive());
    EXPECT_TRUE(match.mode->mRespawnQueue.IsEmpty());
    // It came back at one of the banner's points.
    EXPECT_LT(Distance(match.light->mPosition, home->mObject->mPosition), 6.0f);
    // A short choice is dropped without a change.
    match.server.SendModeMessage(match.light, Domination::kRespawnChoiceMessage, {1, 2});
    // Two bytes cannot hold an id, so the outpost chosen before must still be there.
    EXPECT_EQ(match.mode->FindMember(match.light)->mRespawnOutpost, home);
}

TEST(Domination, KillTextsCarryNamesThatCannotEndTheirField)
{
    Match match;
    // The name holds both characters that structure a text: the bar separates fields and the
    // percent sign closes the text. Each has to come out as an underscore, or the client would
    // split the name.
    Creature* odd = match.server.JoinPlayer("Light", "Ev|il%name");
    ASSERT_NE(odd, nullptr);
    match.RunFor(1.0f);
    ModeServer::Strike(odd, match.dark);
    EXPECT_TRUE(match.Said("%game.killed|killed=Ev_il_name|killer=Brenna%"));
    // A death without a killer uses a different text, with a single field.
    ModeServer::Strike(match.dark, nullptr);
    EXPECT_TRUE(match.Said("%game.died|died=Brenna%"));
}

// Quick kills by one player are announced a quarter of a second after the
// last of the series: two make a double kill, a third within the window a
// multi kill that ends the series.
TEST(Domination, QuickSuccessiveKillsAreAnnouncedAsDoubleAndMultiKills)
{
    Match match;
    Creature* killer = match.server.JoinPlayer("Light", "Ev|an");
    Creature* cora = match.server.JoinPlayer("Dark", "Cora");
    Creature* dara = match.server.JoinPlayer("Dark", "Dara");
    ASSERT_NE(killer, nullptr);
    ASSERT_NE(cora, nullptr);
    ASSERT_NE(dara, nullptr);
    match.RunFor(1.0f);
    // Counts exact repeats among all broadcasts so far, which lets the test prove that a text was
    // sent once and not again later.
    auto count = [&](const std::string& text)
    {
        const std::vector<std::string> texts = match.server.BroadcastTexts();
        return std::count(texts.begin(), texts.end(), text);
    };
    // The name cannot end the text's field.
    const std::string doubleKill = "%game.DoubleKill|killer=Ev_an%";
    const std::string multiKill = "%game.MultiKill|killer=Ev_an%";
    ModeServer::Strike(match.dark, killer);
    // The second kill follows a tenth of a second after the first, well inside the series.
    match.RunFor(kTick);
    ModeServer::Strike(cora, killer);
    EXPECT_EQ(count(doubleKill), 0) << "announced before the series paused";
    // 0.3 seconds exceed the quarter second of quiet that the announcement waits for.
    match.RunFor(0.3f);
    EXPECT_EQ(count(doubleKill), 1);
    EXPECT_EQ(count(multiKill), 0);
    // This kill comes 0.3 seconds after the second, when the double kill has already been
    // announced. It still joins the series, so the time allowed for another kill is longer than
    // the wait before an announcement.
    ModeServer::Strike(dara, killer);
    match.RunFor(0.3f);
    EXPECT_EQ(count(multiKill), 1);
    // A further second gives a repeated announcement time to show up. The counts must stand still
    // and the tracker must have dropped its entry.
    match.RunFor(1.0f);
    EXPECT_EQ(count(doubleKill), 1);
    EXPECT_EQ(count(multiKill), 1);
    EXPECT_TRUE(match.mode->mKillTracker.mEntries.IsEmpty());
}

TEST(Domination, IdlePlayersAreKickedAndAnEmptyGameEnds)
{
    {
        Match match;
        match.RunFor(1.0f);
        // 60 seconds are past the 50 second kick time, so the next tick acts on it without the
        // test having to wait that long.
        match.light->mInactivityTime = 60.0f;
        match.RunFor(kTick);
        NetPlayer* player = match.server.PlayerOf(match.light);
        bool told = false;
        for (const CapturingNetServer::Sent& sent : match.server.mNet.Messages())
        {
            // A disconnect message carries its reason from the third byte on, as text with a
            // terminating zero.
            told = told ||
                   (sent.player == player && sent.bytes[0] == PACKET_DISCONNECT &&
                    std::string(reinterpret_cast<const char*>(sent.bytes.data()) + 2) == "%game.kickedInactivity%");
        }
        EXPECT_TRUE(told);
        // The connection ends too, once: the idle one only.
        EXPECT_EQ(match.server.mNet.mDisconnected, std::vector<NetPlayer*>{player});
        // Further ticks must not disconnect the same player again.
        match.RunFor(1.0f);
        EXPECT_EQ(match.server.mNet.mDisconnected.size(), 1u);
    }
    {
        // Without human players the idle time adds up until the game ends.
        Match match(1000.0f, false);
        ASSERT_NE(match.server.AddBot("templar.xml", "Light", 901), nullptr);
        // The setting for an empty game is 30 seconds: 29 are not enough, 30.5 are. The bot on
        // Light does not count as a human, so it must not hold the end back.
        match.RunFor(29.0f);
        EXPECT_FALSE(match.server.EndRequested());
        match.RunFor(1.5f);
        EXPECT_TRUE(match.server.EndRequested());
    }
}

TEST(Domination, TheClientMirrorReadsEveryMessageTheServerWrites)
{
    Match match;
    match.RunFor(1.0f);
    // Light holds Vulmek long enough for the third level.
    DominationOutpost* vulmek = match.Outpost("Vulmek");
    ASSERT_TRUE(match.StartConquest(match.light, vulmek));
    // 3.2 seconds complete the conquest, and 6.5 more pass the 6 seconds at which the third level
    // is reached.
    match.RunFor(3.2f + 6.5f);
    ASSERT_EQ(vulmek->mOwner, &match.mode->mLight);
    ASSERT_EQ(match.mode->mLight.FindHeld("Vulmek")->mLevel, 3u);
    // Each level's blessing took the place of the one before on the team.
    EXPECT_TRUE(match.light->HasBonusModifier(match.mode->mSettings.GetBlessing("Vulmek", 3)));
    EXPECT_FALSE(match.light->HasBonusModifier(match.mode->mSettings.GetBlessing("Vulmek", 2)));
    EXPECT_FALSE(match.light->HasBonusModifier(match.mode->mSettings.GetBlessing("Vulmek", 1)));
    EXPECT_FALSE(match.dark->HasBonusModifier(match.mode->mSettings.GetBlessing("Vulmek", 3)));
    ModeServer::Strike(match.dark, match.light);
    // Both scores are put outside the range of 16 bits, one at each end. SendState follows at
    // once, with no tick between, because the next update would end the game over Dark's negative
    // score.
    match.mode->mLight.mScore = 70000.0f;
    match.mode->mDark.mScore = -5.0f;
    match.mode->SendState();

    Mirror mirror(match);
    const std::vector<uint8_t> state = match.server.ModeMessages(Domination::kStateMessage).back();
    const std::vector<uint8_t> outposts = match.server.ModeMessages(Domination::kOutpostsMessage).back();
    NetPlayer* player = match.server.PlayerOf(match.light);
    // The round time and the respawn point are looked up among the messages for Light's player. As
    // with the others, back() takes the newest one, which reflects the state just set up.
    const std::vector<uint8_t> limit = match.server.ModeMessages(Domination::kRoundTimeMessage, player).back();
    const std::vector<uint8_t> point = match.server.ModeMessages(Domination::kRespawnPointMessage, player).back();
    // The state carries Vulmek's level in its first level byte.
    EXPECT_EQ(state.at(2), 3u);

    mirror.Read(Domination::kStateMessage, state);
    mirror.Read(Domination::kOutpostsMessage, outposts);
    mirror.Read(Domination::kRoundTimeMessage, limit);
    mirror.Read(Domination::kRespawnPointMessage, point);
    Domination& client = *mirror.mode;
    // Scores clamp at the ends of 16 bits rather than wrap.
    EXPECT_EQ(client.mLight.mScore, 65535.0f);
    EXPECT_EQ(client.mDark.mScore, 0.0f);
    for (int god = 0; god < GOD_COUNT; ++god)
    {
        EXPECT_EQ(client.mLight.mGodLevels[god], god == GOD_VULMEK ? 3u : 0u) << DominationGodName(god);
        EXPECT_EQ(client.mDark.mGodLevels[god], 0u);
    }
    // The comparison is exact, so this value has to cross the wire without rounding, unlike the
    // scores.
    EXPECT_EQ(client.mLight.mTimeToWin, match.mode->mLight.mTimeToWin);
    ASSERT_EQ(client.mLight.mMembers.Size(), 1u);
    ASSERT_EQ(client.mDark.mMembers.Size(), 1u);
    EXPECT_EQ(client.mLight.mMembers[0]->mKills, 1u);
    EXPECT_EQ(client.mDark.mMembers[0]->mDeaths, 1u);
    ASSERT_EQ(client.mOutposts.Size(), match.mode->mOutposts.Size());
    // Outposts are compared by index, which requires the client to list them in the server's
    // order. Both owners are tested, so that an outpost held by nobody is covered as well.
    for (unsigned i = 0; i < client.mOutposts.Size(); ++i)
    {
        EXPECT_EQ(client.mOutposts[i]->mCanBeConquered, match.mode->mOutposts[i]->mCanBeConquered);
        EXPECT_EQ(client.mOutposts[i]->mOwner == &client.mLight,
                  match.mode->mOutposts[i]->mOwner == &match.mode->mLight);
        EXPECT_EQ(client.mOutposts[i]->mOwner == &client.mDark, match.mode->mOutposts[i]->mOwner == &match.mode->mDark);
    }
    EXPECT_EQ(client.mRoundTimeLimit, 900.0f);
    const DominationOutpost* home = match.Outpost("Banner of Light");
    EXPECT_EQ(client.mRespawnPointPosition.x, home->mObject->mPosition.x);
    EXPECT_EQ(client.mRespawnPointPosition.z, home->mObject->mPosition.z);

    // A copy cut inside a field changes nothing.
    for (const auto& [subType, bytes, entry, head] :
         {std::tuple<uint8_t, std::vector<uint8_t>, size_t, size_t>{Domination::kStateMessage, state, 8, 20},
          {Domination::kOutpostsMessage, outposts, 6, 0},
          {Domination::kRoundTimeMessage, limit, 4, 0},
          {Domination::kRespawnPointMessage, point, 12, 0}})
    {
        for (size_t size = 0; size < bytes.size(); ++size)
        {
            // entry is the length of one repeated entry and head the length of the fixed part
            // before them. A state cut to 28 bytes is 20 + 8, a whole message with one entry, and
            // would rightly be read, so such lengths are skipped. The last two messages hold no
            // list, so every shorter length of theirs is tried, the empty one included.
            if (size >= head && (size - head) % entry == 0 && subType != Domination::kRoundTimeMessage &&
                subType != Domination::kRespawnPointMessage)
            {
                continue;
            }
            mirror.Read(subType, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)));
        }
    }
    // These repeat values from the complete messages. A reader that stored fields before checking
    // the length would have spoilt at least some of them by now.
    EXPECT_EQ(client.mLight.mScore, 65535.0f);
    EXPECT_EQ(client.mLight.mGodLevels[GOD_VULMEK], 3u);
    EXPECT_EQ(client.mLight.mMembers.Size(), 1u);
    EXPECT_EQ(client.mOutposts.Size(), match.mode->mOutposts.Size());
    EXPECT_EQ(client.mRoundTimeLimit, 900.0f);
    EXPECT_EQ(client.mRespawnPointPosition.x, home->mObject->mPosition.x);

    // A player who changed sides moves to the other team's list.
    Creature* moved = static_cast<Creature*>(mirror.world.GetObject(match.light->mWorldId));
    // Just the creature's team changes, and the same bytes are read again. The list a member
    // belongs to therefore follows from the creature in the client's world, not from the message.
    moved->SetTeam(mirror.world.GetTeam("Dark"));
    mirror.Read(Domination::kStateMessage, state);
    EXPECT_EQ(client.mLight.mMembers.Size(), 0u);
    ASSERT_EQ(client.mDark.mMembers.Size(), 2u);
    // The moved member is appended behind the one that Dark already had, and its own team pointer
    // has to change along with the list.
    EXPECT_EQ(client.mDark.mMembers[1]->mTeam, &client.mDark);

    // An outpost the client has not got stops the reading there: the ones
    // after it keep what they had.
    std::vector<uint8_t> unknown{0xEE, 0xEE, 0xEE, 'O', 2, 1};
    // A real entry of six bytes is put behind the one with the unknown id.
    unknown.insert(unknown.end(), outposts.begin(), outposts.begin() + 6);
    std::vector<uint8_t> flipped = unknown;
    // Offset 6 + 4 is the fifth byte of the second entry. It is altered so that reading on past
    // the unknown id would show as a changed owner in the last check.
    flipped[6 + 4] = 2;
    mirror.Read(Domination::kOutpostsMessage, flipped);
    EXPECT_EQ(client.mOutposts.Size(), match.mode->mOutposts.Size());
    EXPECT_EQ(client.mOutposts[0]->mOwner == &client.mDark, match.mode->mOutposts[0]->mOwner == &match.mode->mDark);
}
