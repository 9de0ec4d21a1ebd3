/*
 * Runs a test server in its lobby and lounge modes and checks what players may do there and what
 * clients are told. The server tests load a level, join players, act, then read the mode's own
 * fields or the captured outgoing messages. Counting messages depends on order: a mark is taken
 * before the action, and only messages after it are counted. The last test feeds bytes the server
 * really sent into a mode built on a client world, so writer and reader are checked against each
 * other.
 */
#include "modeServer.h"

#include "creatures/creature.h"
#include "creatures/team.h"
#include "server/cantBeKilledActionModifier.h"
#include "server/gameMode.h"
#include "server/lobby.h"
#include "server/lounge.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr float kTick = 0.1f;

// How many messages of a type went out since a mark.
size_t CountSent(ModeServer& server, uint8_t type, size_t from)
{
    // Flushed first so that messages still waiting to be merged are in the captured list before it
    // is copied.
    server.mServer.FlushMergePacket();
    const std::vector<CapturingNetServer::Sent> sent = server.mNet.Messages();
    size_t count = 0;
    for (size_t i = from; i < sent.size(); ++i)
    {
        // The first byte of a message is its type; an empty message has none, so it is ruled out
        // before the index.
        count += !sent[i].bytes.empty() && sent[i].bytes[0] == type ? 1 : 0;
    }
    return count;
}

size_t Mark(ModeServer& server)
{
    // Without this flush, messages queued before the mark would go out later and be counted as
    // new.
    server.mServer.FlushMergePacket();
    return server.mNet.Messages().size();
}

void Leave(ModeServer& server, Creature* creature)
{
    PlayerRecord* record = server.mServer.FindPlayerRecord(server.PlayerOf(creature));
    server.mServer.RemovePlayer(record);
}
} // namespace

TEST(Lobby, EveryoneReadyStartsTheCountdownAndItsEndEndsTheGame)
{
    ModeServer server;
    ASSERT_TRUE(server.Load("lobby"));
    Lobby* lobby = dynamic_cast<Lobby*>(server.Mode());
    ASSERT_NE(lobby, nullptr);
    // An empty lobby never counts down.
    for (int i = 0; i < 10; ++i)
    {
        server.Tick(kTick);
    }
    // -1 stands for no countdown running, which keeps it distinct from a countdown that has
    // reached 0.
    EXPECT_EQ(lobby->mCountdown, -1.0f);

    Creature* alone = server.JoinPlayer("Light");
    ASSERT_NE(alone, nullptr);
    EXPECT_FALSE(server.ModeMessages(Lobby::kPlayerListMessage).empty());
    // Another option, or the right one from nobody in the lobby, does nothing.
    server.ChooseOption(alone, "lobby.okToStartX");
    EXPECT_EQ(lobby->mCountdown, -1.0f);
    server.ChooseOption(alone, "lobby.okToStart");
    EXPECT_EQ(lobby->mCountdown, Lobby::kCountdownSeconds);
    EXPECT_TRUE(lobby->mCountingDown);
    // A repeated choice changes nothing.
    const size_t mark = Mark(server);
    // The tick moves the countdown off its full value, so a repeated choice that restarted it
    // would show up below.
    server.Tick(kTick);
    server.ChooseOption(alone, "lobby.okToStart");
    EXPECT_EQ(CountSent(server, PACKET_REMOVE_TIMER, mark), 0u);
    EXPECT_FLOAT_EQ(lobby->mCountdown, Lobby::kCountdownSeconds - kTick);

    // The end is asked for on the first tick that takes the countdown below 0.
    float before = lobby->mCountdown;
    int ticks = 0;
    // Tick returns false once the game has ended, and by then mCountdown is back at -1. So the
    // value after each earlier tick is kept: if the last was 0.05, one more tick of 0.1 takes it
    // below 0. The limit of 300 ticks, 30 seconds, stops a countdown that never ends.
    while (server.Tick(kTick))
    {
        before = lobby->mCountdown;
        ASSERT_LT(++ticks, 300);
    }
    EXPECT_GE(before, 0.0f);
    EXPECT_LT(before - kTick, 0.0f);
    EXPECT_EQ(lobby->mCountdown, -1.0f);
}

TEST(Lobby, AJoinCancelsTheCountdownAndALeaveStartsItAfresh)
{
    ModeServer server;
    ASSERT_TRUE(server.Load("lobby"));
    Lobby* lobby = dynamic_cast<Lobby*>(server.Mode());
    Creature* first = server.JoinPlayer("Light", "Aldric");
    Creature* second = server.JoinPlayer("Dark", "Brenna");
    server.ChooseOption(first, "lobby.okToStart");
    server.ChooseOption(second, "lobby.okToStart");
    ASSERT_EQ(lobby->mCountdown, Lobby::kCountdownSeconds);
    server.Tick(kTick);

    // A newcomer is not ready yet: the countdown stops and every player's
    // timer goes.
    size_t mark = Mark(server);
    Creature* third = server.JoinPlayer("Light", "Cedric");
    EXPECT_EQ(lobby->mCountdown, -1.0f);
    EXPECT_FALSE(lobby->mCountingDown);
    // One removal for each of the two players already counting down; more are allowed.
    EXPECT_GE(CountSent(server, PACKET_REMOVE_TIMER, mark), 2u);

    // It leaves again before choosing: the others are all ready, so the
    // countdown starts again from the beginning.
    mark = Mark(server);
    Leave(server, third);
    EXPECT_EQ(lobby->mCountdown, Lobby::kCountdownSeconds);
    EXPECT_GE(CountSent(server, PACKET_ADD_TIMER, mark), 2u);

    // A ready player leaving during the countdown cancels it; the one who
    // stays is ready, so it starts again for them.
    server.Tick(kTick);
    mark = Mark(server);
    Leave(server, second);
    EXPECT_GE(CountSent(server, PACKET_REMOVE_TIMER, mark), 1u);
    // A tick has passed since the last start, so a countdown that merely went on would be kTick
    // short of the full value.
    EXPECT_EQ(lobby->mCountdown, Lobby::kCountdownSeconds);
    // And when the last one leaves, nothing counts down any more.
    Leave(server, first);
    EXPECT_EQ(lobby->mCountdown, -1.0f);
}

TEST(Lobby, PlayersFightButCannotBeKilledAndNothingIsInterrupted)
{
    ModeServer server;
    ASSERT_TRUE(server.Load("lobby"));
    Creature* first = server.JoinPlayer("Light", "Aldric");
    Creature* second = server.JoinPlayer("Dark", "Brenna");
    EXPECT_TRUE(server.Mode()->CanUseAction(first, first->GetAction("Attack")));
    ModeServer::Strike(second, first);
    EXPECT_TRUE(second->IsAlive());
    // The blow takes health all the way to 0, so it is the lobby's protection that keeps the
    // creature alive, not a weak hit.
    EXPECT_EQ(second->mHealth.current, 0.0f);
    EXPECT_FALSE(server.Mode()->CancelInteraction(second));
    // Leaving takes the protection off.
    Leave(server, second);
    EXPECT_FALSE(second->HasActionModifier(dynamic_cast<Lobby*>(server.Mode())->mCantBeKilledModifier));
}

TEST(Lounge, EveryActionIsRefusedAndTheClientForgetsIt)
{
    ModeServer server;
    ASSERT_TRUE(server.Load("lounge"));
    Creature* player = server.JoinPlayer("Light");
    ASSERT_NE(player, nullptr);
    // Marked before the question is asked, because CanUseAction itself sends the message that is
    // counted.
    const size_t mark = Mark(server);
    EXPECT_FALSE(server.Mode()->CanUseAction(player, player->GetAction("Attack")));
    EXPECT_EQ(CountSent(server, PACKET_UNQUEUE_ACTION, mark), 1u);
    EXPECT_TRUE(server.Mode()->StartInteraction(player, nullptr));
    EXPECT_FALSE(server.Mode()->CancelInteraction(player));
}

TEST(WaitingRoom, ClientListsMirrorTheServersAndIgnoreCutMessages)
{
    for (const char* level : {"lobby", "lounge"})
    {
        SCOPED_TRACE(level);
        ModeServer server;
        ASSERT_TRUE(server.Load(level));
        // Compared as std::string because == on two char pointers would compare addresses, not
        // text.
        const bool isLobby = std::string(level) == "lobby";
        const uint8_t subType = isLobby ? Lobby::kPlayerListMessage : Lounge::kPlayerListMessage;
        Creature* first = server.JoinPlayer("Light", "Aldric");
        Creature* second = server.JoinPlayer("Dark", "Brenna");
        ASSERT_TRUE(first && second);
        if (isLobby)
        {
            // Only the second player chooses, so the two ready flags differ and a mix-up between
            // entries would be noticed.
            server.ChooseOption(second, "lobby.okToStart");
        }
        // The newest list is the one that holds both players and the choice just made.
        const std::vector<uint8_t> list = server.ModeMessages(subType).back();

        World client(World::kClient);
        for (Creature* creature : {first, second})
        {
            Creature* copy = new Creature(&client);
            // List entries name creatures by world id, so each copy needs the id its original has
            // on the server.
            copy->mWorldId = creature->mWorldId;
            copy->SetTeam(client.GetTeam(creature->mTeam->GetName()));
            client.AddObject(copy);
            copy->Release();
        }
        GameMode* mirror = CreateGameMode(level, &client);
        ASSERT_NE(mirror, nullptr);
        WaitingRoom* room = dynamic_cast<WaitingRoom*>(mirror);
        // An id the client does not hold is skipped.
        std::vector<uint8_t> withStranger = list;
        // A lounge entry is these four bytes; a lobby entry has a fifth, the ready flag, added
        // below.
        withStranger.insert(withStranger.end(), {9, 9, 9, 'C'});
        if (isLobby)
        {
            withStranger.push_back(1);
        }
        NetPacket packet = ModeServer::AsReceived(subType, withStranger);
        mirror->HandlePacket(nullptr, &packet);
        ASSERT_EQ(room->mLight.mPlayers.Size(), 1u);
        ASSERT_EQ(room->mDark.mPlayers.Size(), 1u);
        EXPECT_EQ(room->mLight.mPlayers[0]->mCreatureId, first->mWorldId.GetValue());
        EXPECT_EQ(room->mDark.mPlayers[0]->mOkToStart, isLobby);
        EXPECT_FALSE(room->mLight.mPlayers[0]->mOkToStart);

        const size_t entry = isLobby ? 5 : 4;
        // Tries each cut that ends inside an entry. Two lobby entries take 10 bytes, so sizes 1 to
        // 9 are sent except 5, which is a whole list of one player and would rightly drop the
        // other.
        for (size_t size = 1; size < list.size(); ++size)
        {
            if (size % entry == 0)
            {
                continue;
            }
            NetPacket cut =
                ModeServer::AsReceived(subType, std::vector<uint8_t>(list.begin(), list.begin() + long(size)));
            mirror->HandlePacket(nullptr, &cut);
        }
        // A cut at 7 bytes still holds the first entry whole, yet the message must be ignored
        // altogether, or the Dark player would be lost.
        EXPECT_EQ(room->mLight.mPlayers.Size(), 1u);
        EXPECT_EQ(room->mDark.mPlayers.Size(), 1u);
        // A list without the Dark player drops its record.
        NetPacket fewer =
            ModeServer::AsReceived(subType, std::vector<uint8_t>(list.begin(), list.begin() + long(entry)));
        mirror->HandlePacket(nullptr, &fewer);
        EXPECT_EQ(room->mDark.mPlayers.Size(), 0u);
        // The mode was built on the client world, so it is deleted while that world still exists.
        delete mirror;
    }
}
