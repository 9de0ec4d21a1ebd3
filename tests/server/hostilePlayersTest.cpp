#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "creatures/item.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/protocolMessages.h"
#include "server/server.h"
#include "support/hostedGame.h"
#include "util/random.h"
#include "util/string.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// What a hostile client can do to a hosted game through the messages it
// sends: floods that must cost only the flooder, guesses at the
// administrator's password, forged equipment and lines that would fill the
// host's log.
namespace
{
void Say(HostedGame& game, NetPlayer* player, unsigned char type, const std::string& text)
{
    NetPacket packet;
    IdTextMessage{game.IdOf(player), text}.Write(packet, type);
    game.Deliver(player, packet);
}

void ChatLine(HostedGame& game, NetPlayer* player, const std::string& line)
{
    NetPacket packet;
    TextMessage{line}.Write(packet, PACKET_CHAT_LINE);
    game.Deliver(player, packet);
}

unsigned CountLines(const CapturedLog& log, const std::string& text)
{
    unsigned count = 0;
    for (const std::string& line : log.mLines)
    {
        count += line.find(text) != std::string::npos ? 1u : 0u;
    }
    return count;
}

size_t CountSent(HostedGame& game, NetPlayer* player, int type)
{
    return game.MessagesTo(player, type).size();
}

Armor* GiveArmor(Creature* creature, const char* id, int slot)
{
    Armor* piece = new Armor();
    piece->mId = StringDuplicate(id);
    piece->mSlot = slot;
    creature->mItems.Add(piece);
    return piece;
}

Weapon* GiveWeapon(Creature* creature, const char* id, const char* twoHand)
{
    Weapon* weapon = new Weapon();
    weapon->mId = StringDuplicate(id);
    weapon->mTwoHand = StringDuplicate(twoHand);
    creature->mItems.Add(weapon);
    return weapon;
}

void Join(HostedGame& game, NetPlayer* player, uint32_t playerId)
{
    NetPacket join(PACKET_JOIN);
    join.WriteUInt32(playerId);
    join.WriteUInt32(0);
    join.WriteString("key1");
    game.Deliver(player, join);
}

class HostilePlayers : public testing::Test
{
protected:
    void SetUp() override
    {
        SeedRand15(5);
        mMode = new RecordingGameMode(mGame.mWorld);
        mGame.mWorld->mGameMode = mMode;
        mGame.mServer.mClock = [this] { return mNow; };
    }

    HostedGame mGame;
    RecordingGameMode* mMode = nullptr;
    double mNow = 1000.0;
};

// One kind of message a client may send, and what the game shows of it.
struct Kind
{
    const char* name;
    std::function<void(HostedGame&, NetPlayer*)> send;
    // How many of them the server acted on so far.
    std::function<size_t(HostedGame&, RecordingGameMode*, NetPlayer* sender, NetPlayer* other)> handled;
};

// The equipment messages put on and take off a helm in turn; this counts
// the changes the server made.
size_t gHelmChanges = 0;

std::vector<Kind> Kinds()
{
    return {
        {"say", [](HostedGame& g, NetPlayer* p) { Say(g, p, PACKET_SAY, "hello"); },
         [](HostedGame& g, RecordingGameMode*, NetPlayer*, NetPlayer* o) { return CountSent(g, o, PACKET_SAY); }},
        {"team say", [](HostedGame& g, NetPlayer* p) { Say(g, p, PACKET_TEAM_SAY, "hello"); },
         [](HostedGame& g, RecordingGameMode*, NetPlayer*, NetPlayer* o) { return CountSent(g, o, PACKET_TEAM_SAY); }},
        {"whisper", [](HostedGame& g, NetPlayer* p) { Say(g, p, PACKET_WHISPER, "Other hello"); },
         [](HostedGame& g, RecordingGameMode*, NetPlayer*, NetPlayer* o) { return CountSent(g, o, PACKET_WHISPER); }},
        {"chat line", [](HostedGame& g, NetPlayer* p) { ChatLine(g, p, "gg"); },
         [](HostedGame&, RecordingGameMode* m, NetPlayer*, NetPlayer*) { return m->mTexts.size(); }},
        {"map ping",
         [](HostedGame& g, NetPlayer* p)
         {
             NetPacket packet;
             MapPingMessage{g.IdOf(p), Vector3(10.0f, 0.0f, -10.0f), 1}.Write(packet);
             g.Deliver(p, packet);
         },
         [](HostedGame& g, RecordingGameMode*, NetPlayer*, NetPlayer* o) { return CountSent(g, o, PACKET_MAP_PING); }},
        {"mode message",
         [](HostedGame& g, NetPlayer* p)
         {
             NetPacket packet;
             GameModeHeader{7}.Write(packet);
             packet.WriteString("x");
             g.Deliver(p, packet);
         },
         [](HostedGame&, RecordingGameMode* m, NetPlayer*, NetPlayer*) { return m->mTypes.size(); }},
        {"kick vote", [](HostedGame& g, NetPlayer* p) { ChatLine(g, p, "/kickVote Nobody"); },
         [](HostedGame& g, RecordingGameMode*, NetPlayer* s, NetPlayer*)
         {
             size_t n = 0;
             for (const std::string& line : g.SystemLinesTo(s))
             {
                 n += line == "%game.ui.kickVoteNotFound%" ? 1u : 0u;
             }
             return n;
         }},
        {"equipment",
         [](HostedGame& g, NetPlayer* p)
         {
             Creature* creature = g.CreatureOf(p);
             if (creature->GetItem("helm") == nullptr)
             {
                 GiveArmor(creature, "helm", ARMOR_HEAD);
             }
             Item* before = creature->mSlots[SLOT_HEAD];
             NetPacket packet(PACKET_SET_EQUIPMENT);
             packet.WriteUInt32(g.IdOf(p));
             for (int i = 0; i < 9; ++i)
             {
                 packet.WriteString(i == 3 && before == nullptr ? "helm" : "");
             }
             g.Deliver(p, packet);
             gHelmChanges += creature->mSlots[SLOT_HEAD] != before ? 1u : 0u;
         },
         [](HostedGame&, RecordingGameMode*, NetPlayer*, NetPlayer*) { return gHelmChanges; }},
    };
}

// A flood of any kind is cut to the kind's burst, costs the flooder its
// connection and writes a line or two; a player within the kind's rate
// loses nothing over a long while, and the other player is never touched.
TEST_F(HostilePlayers, EveryKindOfMessageHasABudgetThatOnlyAFloodMeets)
{
    for (const Kind& kind : Kinds())
    {
        SCOPED_TRACE(kind.name);
        for (const bool flood : {false, true})
        {
            SCOPED_TRACE(flood ? "flood" : "honest");
            HostedGame game;
            RecordingGameMode* mode = new RecordingGameMode(game.mWorld);
            game.mWorld->mGameMode = mode;
            game.mServer.mClock = [] { return 50.0; };
            NetPlayer* sender = game.AddPlayer("Sender", 0);
            NetPlayer* other = game.AddPlayer("Other", 0);
            gHelmChanges = 0;
            const size_t before = kind.handled(game, mode, sender, other);
            CapturedLog log;
            unsigned sent = 0;
            if (flood)
            {
                // A thousand at once, the way a flooding client sends them.
                for (; sent < 1000; ++sent)
                {
                    kind.send(game, sender);
                }
            }
            else
            {
                // A few at once, then one every two seconds for four minutes
                // of play: within every kind's rate.
                for (; sent < 4; ++sent)
                {
                    kind.send(game, sender);
                }
                for (int step = 1; step <= 120; ++step, ++sent)
                {
                    game.mWorld->mTime = double(step) * 2.0;
                    kind.send(game, sender);
                }
            }
            const size_t handled = kind.handled(game, mode, sender, other) - before;
            if (flood)
            {
                EXPECT_GE(handled, 1u);
                EXPECT_LE(handled, 30u) << "a burst is a few dozen at most";
                EXPECT_TRUE(game.WasDisconnected(sender));
                EXPECT_LE(CountLines(log, "share"), 3u);
            }
            else
            {
                EXPECT_EQ(handled, size_t(sent));
                EXPECT_FALSE(game.WasDisconnected(sender));
                EXPECT_EQ(CountLines(log, "share"), 0u);
            }
            EXPECT_FALSE(game.WasDisconnected(other));
        }
    }
}

// Beyond what one tick reads from a connection the rest of that tick's
// messages are dropped, at the cost of one strike: the next tick reads
// again, and a spike of lag that brings many honest messages at once does not
// cost the connection.
TEST_F(HostilePlayers, OneTickReadsABoundedNumberOfMessagesFromOneConnection)
{
    NetPlayer* player = mGame.AddPlayer("Player", 0);
    const uint32_t id = mGame.IdOf(player);
    SetQueuedActionTargetMessage aim;
    aim.mId = id;
    aim.mKind = TARGET_SELF;
    aim.mTarget = id;
    const auto echoes = [&] { return CountSent(mGame, player, PACKET_SET_QUEUED_ACTION_TARGET); };
    for (int tick = 0; tick < 3; ++tick)
    {
        SCOPED_TRACE(tick);
        ++mGame.mServer.mTickNumber;
        const size_t before = echoes();
        for (unsigned i = 0; i < ClientBudget::kMessagesPerTick * 3; ++i)
        {
            NetPacket packet;
            aim.Write(packet);
            mGame.Deliver(player, packet);
        }
        EXPECT_EQ(echoes() - before, size_t(ClientBudget::kMessagesPerTick));
    }
    EXPECT_FALSE(mGame.WasDisconnected(player));
}

// However many small messages go to everyone, each batch stays one
// datagram's worth and every message is in one of them, in order.
TEST_F(HostilePlayers, AMergeBatchHoldsABoundedAmount)
{
    NetPlayer* player = mGame.AddPlayer("Player", 0);
    mGame.mServer.FlushMergePacket();
    mGame.mNet.mSent.clear();
    for (unsigned i = 0; i < 2000; ++i)
    {
        NetPacket message(PACKET_SYSTEM_MESSAGE);
        message.WriteUInt32(i);
        message.WriteString("a line of text");
        mGame.mServer.Broadcast(&message);
    }
    mGame.mServer.FlushMergePacket();
    EXPECT_GT(mGame.mNet.mSent.size(), 1u);
    for (const CapturingNetServer::Sent& sent : mGame.mNet.mSent)
    {
        EXPECT_LE(sent.bytes.size(), size_t(Server::kMaxMergeBatchSize));
    }
    const std::vector<std::vector<uint8_t>> lines = mGame.MessagesTo(player, PACKET_SYSTEM_MESSAGE);
    ASSERT_EQ(lines.size(), 2000u);
    for (unsigned i = 0; i < 2000; ++i)
    {
        EXPECT_EQ(unsigned(lines[i][1]) | (unsigned(lines[i][2]) << 8), i);
    }
}

// Chat commands are a right of accepted players: a connection that has
// joined but whose character is not checked out (or was refused) cannot
// authenticate, nor act as an administrator.
TEST_F(HostilePlayers, OnlyAcceptedPlayersUseChatCommands)
{
    mGame.mServer.SetAdminPassword("open-sesame");
    NetPlayer* victim = mGame.AddPlayer("Victim", 0);
    NetPlayer* joining = mGame.NewClient();
    Join(mGame, joining, 77);
    ASSERT_NE(mGame.mServer.FindPlayerRecord(joining), nullptr);

    ChatLine(mGame, joining, "/authenticate(s) open-sesame");
    ChatLine(mGame, joining, "/kick(s) Victim");
    EXPECT_FALSE(mGame.mServer.IsAuthenticated(joining));
    EXPECT_FALSE(mGame.WasDisconnected(victim));
    EXPECT_TRUE(mMode->mTexts.empty()) << "the lines went on to the game mode";

    // Once accepted, the same connection may.
    PlayerRecord* record = mGame.mServer.FindPlayerRecord(joining);
    mGame.mServer.OnCharacterCheckout(
        record, "<success><character name=\"Admin\" className=\"Templar\" experience=\"1\" rating=\"1\" /></success>");
    NetPacket loaded(PACKET_LEVEL_LOADED);
    mGame.Deliver(joining, loaded);
    ChatLine(mGame, joining, "/authenticate(s) open-sesame");
    EXPECT_TRUE(mGame.mServer.IsAuthenticated(joining));
}

// Failures count against the address, whatever player id the client claims
// and however often it connects again; past the free ones each costs a
// longer wait, and a new game forgets none of it.
TEST_F(HostilePlayers, PasswordGuessesAreLimitedPerAddressAcrossConnectionsAndGames)
{
    mGame.mServer.SetAdminPassword("open-sesame");
    const unsigned char address[4] = {10, 9, 8, 7};
    const auto connect = [&]
    {
        NetPlayer* player = mGame.AddPlayer("Guesser", 0, "Templar", mGame.NewClientAt(address));
        EXPECT_NE(mGame.CreatureOf(player), nullptr);
        return player;
    };
    const auto authenticates = [&](NetPlayer* player, const char* guess)
    {
        ChatLine(mGame, player, std::string("/authenticate(s) ") + guess);
        return mGame.mServer.IsAuthenticated(player);
    };
    // Three wrong guesses on three connections with three player ids.
    for (int i = 0; i < 3; ++i)
    {
        NetPlayer* player = connect();
        EXPECT_FALSE(authenticates(player, "wrong"));
        mGame.mServer.OnDisconnect(player);
    }
    // The right one is not even heard now, nor in the next game.
    EXPECT_FALSE(authenticates(connect(), "open-sesame"));
    mGame.mServer.StopGame();
    mGame.mWorld = new World(World::kServer);
    mGame.mWorld->SetServer(&mGame.mServer);
    mGame.mServer.mWorld = mGame.mWorld;
    EXPECT_FALSE(authenticates(connect(), "open-sesame"));
    // Past the wait it is; a wrong guess then makes the next wait longer.
    mNow += 5.5;
    NetPlayer* player = connect();
    EXPECT_FALSE(authenticates(player, "wrong again"));
    mNow += 5.5;
    EXPECT_FALSE(authenticates(player, "open-sesame")) << "the wait doubled";
    mNow += 5.0;
    EXPECT_TRUE(authenticates(player, "open-sesame"));
    // Another address was never held back.
    const unsigned char elsewhere[4] = {10, 9, 8, 6};
    NetPlayer* other = mGame.AddPlayer("Other", 0, "Templar", mGame.NewClientAt(elsewhere));
    EXPECT_TRUE(authenticates(other, "open-sesame"));
}

// Many addresses guessing together hold the whole server back for a while.
TEST_F(HostilePlayers, PasswordGuessesAreLimitedAcrossTheServer)
{
    mGame.mServer.SetAdminPassword("open-sesame");
    for (unsigned i = 0; i <= AuthenticationGuard::kFreeFailuresOnServer; ++i)
    {
        NetPlayer* player = mGame.AddPlayer("Guesser", 0);
        ChatLine(mGame, player, "/authenticate(s) wrong");
    }
    NetPlayer* admin = mGame.AddPlayer("Admin", 0);
    ChatLine(mGame, admin, "/authenticate(s) open-sesame");
    EXPECT_FALSE(mGame.mServer.IsAuthenticated(admin));
    mNow += 1.5;
    ChatLine(mGame, admin, "/authenticate(s) open-sesame");
    EXPECT_TRUE(mGame.mServer.IsAuthenticated(admin));
}

// The server takes from a client's equipment message only the creature's
// own items, each where its kind belongs and each carried piece once.
TEST_F(HostilePlayers, EquipmentIsCheckedSlotBySlotAgainstWhatTheCreatureCarries)
{
    NetPlayer* player = mGame.AddPlayer("Player", 0);
    Creature* creature = mGame.CreatureOf(player);
    Armor* helm = GiveArmor(creature, "helm", ARMOR_HEAD);
    Armor* mail = GiveArmor(creature, "mail", ARMOR_TORSO);
    Armor* boots = GiveArmor(creature, "boots", ARMOR_BOOTS);
    Weapon* sword = GiveWeapon(creature, "bronzeSword", "no");
    Weapon* dagger = GiveWeapon(creature, "dagger", "no");
    Weapon* secondDagger = GiveWeapon(creature, "dagger", "no");
    Weapon* greatsword = GiveWeapon(creature, "bronzeGreatsword", "yes");

    // The message's order: spare, boots, bracers, head, torso, left 0,
    // right 0, left 1, right 1.
    const struct
    {
        const char* what;
        std::vector<const char*> ids;
        std::vector<Item*> slots; // boots, bracers, head, torso, l0, r0, l1, r1
        unsigned refused;
    } cases[] = {
        {"each piece in its own slot",
         {"", "boots", "", "helm", "mail", "dagger", "bronzeSword", "", "bronzeGreatsword"},
         {boots, nullptr, helm, mail, dagger, sword, greatsword, greatsword},
         0},
        {"armor in another body slot",
         {"", "helm", "mail", "boots", "helm", "", "", "", ""},
         {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
         4},
        {"one piece in two slots, and armor in a hand",
         {"", "", "", "helm", "", "bronzeSword", "bronzeSword", "bronzeSword", "helm"},
         {nullptr, nullptr, helm, nullptr, sword, nullptr, nullptr, nullptr},
         3},
        {"two pieces of one id fill two slots, a third is not carried",
         {"", "", "", "", "", "dagger", "dagger", "dagger", ""},
         {nullptr, nullptr, nullptr, nullptr, dagger, secondDagger, nullptr, nullptr},
         1},
        {"the spare slot, and what the creature does not carry",
         {"mail", "", "", "crown", "", "", "", "axe", ""},
         {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
         3},
    };
    const int order[8] = {SLOT_BOOTS,         SLOT_BRACERS,        SLOT_HEAD,          SLOT_TORSO,
                          SLOT_WEAPON_LEFT_0, SLOT_WEAPON_RIGHT_0, SLOT_WEAPON_LEFT_1, SLOT_WEAPON_RIGHT_1};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mGame.mWorld->mTime += 10.0;
        CapturedLog log;
        NetPacket packet(PACKET_SET_EQUIPMENT);
        packet.WriteUInt32(mGame.IdOf(player));
        for (const char* id : c.ids)
        {
            packet.WriteString(id);
        }
        mGame.Deliver(player, packet);
        EXPECT_EQ(creature->mSpareSlot, nullptr);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(creature->mSlots[order[i]], c.slots[i]) << i;
        }
        EXPECT_EQ(CountLines(log, "do not fit"), c.refused > 0 ? 1u : 0u);
        if (c.refused > 0)
        {
            EXPECT_TRUE(log.Contains("named " + std::to_string(c.refused) + " items"));
        }
    }
    EXPECT_FALSE(mGame.WasDisconnected(player));
}

// What clients do that the server refuses writes at most a few dozen lines
// a second, however the messages are paced: forged equipment at the rate
// its budget allows, gestures the creature is still making, lines from a
// client that has not been accepted.
TEST_F(HostilePlayers, RefusedClientMessagesWriteABoundedLog)
{
    NetPlayer* player = mGame.AddPlayer("Player", 0);
    NetPlayer* joining = mGame.NewClient();
    Join(mGame, joining, 77);
    CapturedLog log;
    for (int i = 0; i < 400; ++i)
    {
        mGame.mWorld->mTime += 1.0;
        NetPacket packet(PACKET_SET_EQUIPMENT);
        packet.WriteUInt32(mGame.IdOf(player));
        for (const char* id : {"", "nothing", "", "", "", "", "", "", ""})
        {
            packet.WriteString(id);
        }
        mGame.Deliver(player, packet);
        Say(mGame, player, PACKET_EMOTE, "Wave");
        ChatLine(mGame, joining, "/authenticate(s) guess");
    }
    EXPECT_FALSE(mGame.WasDisconnected(player));
    // One second of the test's clock: the limit's lines and no more.
    EXPECT_LE(log.mLines.size(), 33u) << log.All();
    EXPECT_FALSE(log.Contains("No AnimationScript"));
    EXPECT_FALSE(log.Contains("already playing"));
}

// Every class's creature has the gestures a client may ask for, and makes
// them.
TEST_F(HostilePlayers, EveryClassMakesTheGestures)
{
    for (const char* className : {"Templar", "Witch", "Shadowblade", "Reaver", "Seeker", "Prowler"})
    {
        SCOPED_TRACE(className);
        NetPlayer* player = mGame.AddPlayer(className, 0, className);
        ASSERT_NE(mGame.CreatureOf(player), nullptr);
        for (const char* emote : {"Wave", "Point", "Cheer"})
        {
            CapturedLog log;
            const size_t before = CountSent(mGame, player, PACKET_PLAY_ANIMATION_SCRIPT);
            mGame.mWorld->mTime += 10.0;
            Say(mGame, player, PACKET_EMOTE, emote);
            EXPECT_EQ(CountSent(mGame, player, PACKET_PLAY_ANIMATION_SCRIPT), before + 1) << emote;
            EXPECT_EQ(log.All(), "") << emote;
        }
    }
}

// A player's name is its own text: its bars and percent signs must not end
// the parameter or the key of the leaving line.
TEST_F(HostilePlayers, TheLeavingLineEscapesTheName)
{
    NetPlayer* player = mGame.AddPlayer("A|b%c", 0);
    NetPlayer* other = mGame.AddPlayer("Other", 0);
    mGame.mServer.OnDisconnect(player);
    const std::vector<std::string> lines = mGame.SystemLinesTo(other);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "%game.leave|name=A_b_c%");
}

// A connection dropped for what it sent stays dropped for as long as it
// lasts, and only it: another connection, even one from the same address
// and port in the memory the first one had, is a different one.
TEST_F(HostilePlayers, ADroppedConnectionIsKnownByItsSerialNotItsPlace)
{
    const unsigned char address[4] = {10, 1, 1, 1};
    NetPlayer* first = mGame.AddPlayer("First", 0, "Templar", mGame.NewClientAt(address));
    NetPacket bad(PACKET_SAY);
    bad.WriteUInt32(mGame.IdOf(first));
    mGame.Deliver(first, bad); // no text: malformed
    ASSERT_TRUE(mGame.WasDisconnected(first));
    EXPECT_TRUE(mGame.mServer.mDroppedSenders.Contains(first));

    NetPlayer* again = new NetPlayer(address, first->GetPort());
    EXPECT_NE(again->GetSerial(), first->GetSerial());
    EXPECT_FALSE(mGame.mServer.mDroppedSenders.Contains(again));
    again->Release();
    mGame.mServer.OnDisconnect(first);
    EXPECT_FALSE(mGame.mServer.mDroppedSenders.Contains(first));
}
} // namespace
