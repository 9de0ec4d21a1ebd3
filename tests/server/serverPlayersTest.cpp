/*
 * Drives a Server through its packet handler, its ticks and direct calls, and checks the player
 * records, creatures, sent messages and master queries that result. The fixture wires the server
 * to a transport that keeps sent messages and to a request queue whose master server answers from
 * memory, so no socket is needed. Clients join through packets built in memory, while checkout
 * answers either go straight to OnCharacterCheckout or travel through the queue. On the queue path
 * the order is fixed: a Tick queues requests, PassMasterRequests sends them and collects answers,
 * and the next Tick runs the callbacks. Other cases cover team strength, new game replies, query
 * text and the exact bytes of a creature message.
 */
#include "server/server.h"

#include "creatures/creature.h"
#include "creatures/team.h"
#include "masterserver/masterServerConnection.h"
#include "platform/net/netPlayer.h"
#include "platform/storage/storage.h"
#include "server/masterRequest.h"
#include "server/masterRequestQueue.h"
#include "server/masterServerCommands.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "support/capturingNetServer.h"
#include "support/testPaths.h"
#include "util/thread.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The name, class, experience and rating here are repeated in the checks on mCharacterXml and
// mRating, so a change must be made in both places.
const char* kCharacterReply =
    "<success><character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" /></success>";

// A master server that answers every request at once with one text, and
// keeps the queries it was sent.
class AnsweringMaster : public MasterServerConnection
{
public:
    // Nothing is computed here: being busy is itself what makes the answer ready, because IsDone
    // and HasFailed derive from mBusy and mFail. A request is therefore finished by the next poll,
    // and stays finished until a reset or cancel clears mBusy.
    bool SendRequest(const char* query, const MasterServerFormFields*) override
    {
        mQueries.push_back(query);
        mBusy = true;
        return true;
    }
    bool IsBusy() override { return mBusy; }
    const String& GetResponse() override { return mReply; }
    const String& GetErrorText() override { return mError; }
    // While a request is in flight, exactly one of IsDone and HasFailed is true, chosen by mFail;
    // when idle both are false.
    bool IsDone() override { return mBusy && !mFail; }
    bool HasFailed() override { return mBusy && mFail; }
    void Reset() override { mBusy = false; }
    void ResetAll() override { mBusy = false; }
    void Cancel() override { mBusy = false; }

    std::vector<std::string> mQueries;
    String mReply{kCharacterReply};
    String mError;
    bool mBusy = false;
    // Every request fails on the way instead.
    bool mFail = false;
};

// A server hosting an empty server world on a capturing transport, with the
// shipped creature files readable.
class ServerPlayers : public testing::Test
{
protected:
    void SetUp() override
    {
        // The root is copied into a std::string because the storage is shared by the whole process
        // and must get it back in TearDown.
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        mServer.mNet = &mNet;
        mServer.mMasterRequests = &mQueue;
        // A server id other than 0 makes this a hosted game; tests of a local game set it to 0
        // themselves.
        mServer.mServerId = 1;
        mServer.mSessionKey.Set("srv1");
        mWorld = new World(World::kServer);
        mWorld->SetServer(&mServer);
        mServer.mWorld = mWorld;
        mNet.Start(32, 0);
    }
    void TearDown() override
    {
        // StopGame comes first, while the transport, the queue and the client objects that it may
        // still use exist. It also leaves mServer.mWorld null, so the fixture does not delete the
        // world itself.
        mServer.StopGame();
        mServer.mMasterRequests = nullptr;
        for (NetPlayer* player : mClients)
        {
            // Gives back the reference each client was created with. Holding it until now keeps
            // client pointers usable in checks made after a disconnect.
            player->Release();
        }
        GetStorage()->SetRoot(mPreviousRoot.c_str());
    }

    NetPlayer* NewClient()
    {
        const unsigned char address[4] = {127, 0, 0, uint8_t(1 + mClients.size())};
        NetPlayer* player = new NetPlayer(address, 4000);
        mClients.push_back(player);
        return player;
    }
    // Writes the player id, a second number that is 0 here, and the session key, in that order.
    // RefusedJoins stops after the first field to make a join that is cut short.
    void Join(NetPlayer* player, uint32_t playerId, const char* key = "abc123")
    {
        NetPacket packet(PACKET_JOIN);
        packet.WriteUInt32(playerId);
        packet.WriteUInt32(0);
        packet.WriteString(key);
        Deliver(player, packet);
    }
    void Deliver(NetPlayer* player, NetPacket& written)
    {
        // The bytes are copied into a fresh packet so that the server reads them from the start,
        // as it would a message from the network. The sender has to be set before HandlePacket,
        // which gets no other hint of who sent the packet.
        NetPacket received;
        received.SetBytes(written.GetMessageBytes(), written.GetSize());
        received.MarkReceived();
        received.SetSender(player);
        mServer.HandlePacket(&received);
    }
    void LevelLoaded(NetPlayer* player)
    {
        NetPacket packet(PACKET_LEVEL_LOADED);
        Deliver(player, packet);
    }
    // The types of the messages that went to the player alone.
    std::vector<int> TypesTo(NetPlayer* player) const
    {
        std::vector<int> types;
        for (const CapturingNetServer::Sent& sent : mNet.Messages())
        {
            // Byte 0 of a message is its type. Messages recorded with a null player were not
            // addressed to one client and are left out unless null is asked for.
            if (sent.player == player && !sent.bytes.empty())
            {
                types.push_back(sent.bytes[0]);
            }
        }
        return types;
    }
    std::string LastDisconnectReason(NetPlayer* player) const
    {
        std::string reason = "<none>";
        for (const CapturingNetServer::Sent& sent : mNet.Messages())
        {
            if (sent.player == player && sent.bytes.size() >= 2 && sent.bytes[0] == PACKET_DISCONNECT)
            {
                reason.assign(reinterpret_cast<const char*>(sent.bytes.data()) + 2);
            }
        }
        return reason;
    }
    // A creature of the world in a team, as the strength measure sees it.
    Creature* AddMember(const char* team, const char* classId, int experience, int rating)
    {
        Creature* creature = new Creature(mWorld);
        // The id is replaced by an array from new[], to match the delete[] used on the old one;
        // the extra byte holds the terminator.
        delete[] creature->mId;
        creature->mId = new char[strlen(classId) + 1];
        strcpy(creature->mId, classId);
        creature->mExperience = experience;
        creature->mRating = rating;
        // The team is looked up in mWorld, so a caller that wants another world has to switch
        // mWorld first, as TeamStrength does.
        creature->SetTeam(mWorld->GetTeam(team));
        mWorld->AddObject(creature);
        // The world holds its own reference after AddObject, so the creating one is dropped. The
        // returned pointer is borrowed and lasts only as long as the world keeps the creature.
        creature->Release();
        return creature;
    }

    // The requests the server queued go out, and the master server's
    // answers come back for the next tick's callbacks.
    void PassMasterRequests()
    {
        for (int pass = 0; pass < 8; ++pass)
        {
            // Zero time passes on each round, so a request waiting out its retry delay is not sent
            // again here. The several rounds let more than one queued request be sent and
            // answered.
            mQueue.Process(0.0f);
        }
    }

    // Members are destroyed in reverse order, so mServer goes before the queue, the master and the
    // transport it points to. Keep it declared after them.
    CapturingNetServer mNet;
    AnsweringMaster mMaster;
    MasterRequestQueue mQueue{&mMaster};
    Server mServer;
    World* mWorld = nullptr;
    std::vector<NetPlayer*> mClients;
    std::string mPreviousRoot;
};

TEST_F(ServerPlayers, AcceptedWhicheverOfCheckoutAndLevelLoadedComesLast)
{
    for (const bool checkoutFirst : {true, false})
    {
        SCOPED_TRACE(checkoutFirst ? "checkout first" : "level loaded first");
        NetPlayer* player = NewClient();
        Join(player, 7);
        // Both rounds use the same server and the first player stays, so the second round finds
        // two records, the new one last. That is also why the second player is told of a creature
        // on joining.
        ASSERT_EQ(mServer.mPlayers.Size(), checkoutFirst ? 1u : 2u);
        PlayerRecord* record = mServer.mPlayers[mServer.mPlayers.Size() - 1];
        // The level, then the creatures already there (the first player's).
        const std::vector<int> expected = checkoutFirst ? std::vector<int>{PACKET_LOAD_LEVEL}
                                                        : std::vector<int>{PACKET_LOAD_LEVEL, PACKET_CREATE_CREATURE};
        EXPECT_EQ(TypesTo(player), expected);

        if (checkoutFirst)
        {
            mServer.OnCharacterCheckout(record, kCharacterReply);
            // One half alone must not create the creature: it appears only once the level is
            // loaded and the character is checked out.
            EXPECT_EQ(record->mCreature, nullptr);
            LevelLoaded(player);
        }
        else
        {
            LevelLoaded(player);
            EXPECT_EQ(record->mCreature, nullptr);
            mServer.OnCharacterCheckout(record, kCharacterReply);
        }
        ASSERT_NE(record->mCreature, nullptr);
        EXPECT_EQ(record->mCreature->mPlayer, record);
        EXPECT_EQ(player->GetUserPointer(), record->mCreature);
        EXPECT_TRUE(record->mCreature->mIsPlayer);
        // Only the character element is kept; the surrounding success element is gone.
        EXPECT_STREQ(record->mCharacterXml.GetText(),
                     "<character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" />");
        EXPECT_EQ(record->mRating, 1500u);
        EXPECT_EQ(mServer.FindCreatureOfPlayer(player), record->mCreature);
        EXPECT_EQ(TypesTo(player).back(), PACKET_THIS_IS_YOU);
    }
}

TEST_F(ServerPlayers, RefusedJoins)
{
    // Only one of the lists filled: nobody is refused.
    mServer.mLightTeamPlayers.Add(1);
    NetPlayer* anyone = NewClient();
    // Id 99 is not in the light list, yet it gets in, because the lists bind only when both have
    // entries.
    Join(anyone, 99);
    EXPECT_EQ(mServer.mPlayers.Size(), 1u);

    // Both filled: a player in neither is sent away without a record.
    mServer.mDarkTeamPlayers.Add(2);
    NetPlayer* stranger = NewClient();
    Join(stranger, 99);
    EXPECT_EQ(mServer.FindPlayerRecord(stranger), nullptr);
    EXPECT_EQ(LastDisconnectReason(stranger), "%game.joinNotAllowed%");

    // A key that would add fields to the master query is not taken.
    mServer.mLightTeamPlayers.Clear();
    NetPlayer* injector = NewClient();
    Join(injector, 3, "abc&serverId=9");
    EXPECT_EQ(mServer.FindPlayerRecord(injector), nullptr);

    // A join cut short is dropped.
    NetPlayer* shortJoin = NewClient();
    NetPacket truncated(PACKET_JOIN);
    truncated.WriteUInt32(3);
    Deliver(shortJoin, truncated);
    EXPECT_EQ(mServer.FindPlayerRecord(shortJoin), nullptr);

    // No world: nothing is recorded.
    World* world = mServer.mWorld;
    mServer.mWorld = nullptr;
    NetPlayer* early = NewClient();
    Join(early, 4);
    // The world is put back before the checks so that TearDown stops the server with it in place.
    // The one remaining record belongs to the first client.
    mServer.mWorld = world;
    EXPECT_EQ(mServer.FindPlayerRecord(early), nullptr);
    EXPECT_EQ(mServer.mPlayers.Size(), 1u);
}

TEST_F(ServerPlayers, CheckoutFailuresSendTheReason)
{
    NetPlayer* player = NewClient();
    Join(player, 7);
    PlayerRecord* record = mServer.mPlayers[0];
    mServer.OnCharacterCheckout(record, "<error>Character in use</error>");
    EXPECT_EQ(LastDisconnectReason(player), "Character in use");
    // An empty error text falls back to a general message instead of sending the player away
    // without a reason.
    mServer.OnCharacterCheckout(record, "<error></error>");
    EXPECT_EQ(LastDisconnectReason(player), "Failed to get character from master server.");
    // A character of no known class never names a creature file.
    mServer.OnCharacterCheckout(record, "<success><character name=\"X\" className=\"../../x\" /></success>");
    // The level is reported loaded so that only the refused checkout can hold the creature back.
    // This also means the valid reply further down would create one if the ban were not checked at
    // checkout.
    LevelLoaded(player);
    EXPECT_EQ(record->mCreature, nullptr);
    EXPECT_FALSE(record->mCheckedOut);
    EXPECT_EQ(LastDisconnectReason(player), "The character's class is unknown");
    // A banned player is sent away again.
    mServer.mBannedPlayerIds.Add(7);
    mServer.OnCharacterCheckout(record, kCharacterReply);
    EXPECT_EQ(record->mCreature, nullptr);
    EXPECT_EQ(LastDisconnectReason(player), "%game.kickedDueToTemporaryBan%");
}

TEST_F(ServerPlayers, LeavingClearsTheCreaturesRecordPointer)
{
    NetPlayer* player = NewClient();
    Join(player, 7);
    PlayerRecord* record = mServer.mPlayers[0];
    mServer.OnCharacterCheckout(record, kCharacterReply);
    LevelLoaded(player);
    Creature* creature = record->mCreature;
    ASSERT_NE(creature, nullptr);
    // The extra reference keeps the creature readable after the server and the world let go of it;
    // the Release at the end pairs with it.
    creature->AddRef();

    mServer.OnDisconnect(player);
    EXPECT_TRUE(mServer.mPlayers.IsEmpty());
    EXPECT_TRUE(mServer.mPendingCheckouts.IsEmpty());
    EXPECT_EQ(creature->mPlayer, nullptr);
    EXPECT_EQ(player->GetUserPointer(), nullptr);
    EXPECT_NE(creature->mRemovedTime, -1.0f);
    bool destroyed = false;
    for (const CapturingNetServer::Sent& sent : mNet.Messages())
    {
        // The destroy message must be recorded with a null player, meaning it was not sent to one
        // client alone.
        destroyed = destroyed || (sent.bytes[0] == PACKET_DESTROY_CREATURE && sent.player == nullptr);
    }
    EXPECT_TRUE(destroyed);
    // The world goes on over the creature it removes; the senders it calls
    // must not reach the deleted record.
    for (int i = 0; i < 40; ++i)
    {
        // Forty steps of 0.1 add up to 4 units of world time, with a snapshot after each one, so
        // the removed creature is met by updates and senders many times.
        mWorld->Update(0.1f);
        mServer.SendWorldSnapshot();
    }
    creature->Release();
}

TEST_F(ServerPlayers, StoppingTheGameWithPlayersLeavesNoPointerBehind)
{
    NetPlayer* player = NewClient();
    Join(player, 7);
    mServer.OnCharacterCheckout(mServer.mPlayers[0], kCharacterReply);
    LevelLoaded(player);
    ASSERT_NE(player->GetUserPointer(), nullptr);
    mServer.StopGame();
    // The world ended with the game, so the fixture's pointer to it is dropped too.
    mWorld = nullptr;
    EXPECT_EQ(mServer.mWorld, nullptr);
    EXPECT_TRUE(mServer.mPlayers.IsEmpty());
    EXPECT_EQ(player->GetUserPointer(), nullptr);
    EXPECT_EQ(LastDisconnectReason(nullptr), "%game.serverStops%");
}

TEST_F(ServerPlayers, CheckoutAnswerForAPlayerWhoLeftIsIgnored)
{
    for (const bool leaves : {false, true})
    {
        SCOPED_TRACE(leaves ? "leaves" : "stays");
        NetPlayer* player = NewClient();
        // Both rounds queue the same checkout; they differ only in whether its player is still
        // there when the answer arrives.
        Join(player, 7);
        PlayerRecord* record = mServer.FindPlayerRecord(player);
        ASSERT_NE(record, nullptr);
        mServer.Tick(0.0f, nullptr); // queues the checkout
        if (leaves)
        {
            mServer.OnDisconnect(player);
            // Another client takes the place in memory and in the list.
            Join(NewClient(), 8);
        }
        PassMasterRequests();
        mServer.Tick(0.0f, nullptr); // runs the answer's callback
        ASSERT_FALSE(mMaster.mQueries.empty());
        // rfind with position 0 can match only at the start, so a result of 0 means the query
        // begins with this text. The value after players= is left open.
        EXPECT_EQ(mMaster.mQueries.back().rfind("command=serverGetCharacter&serverId=1&characterId=0&"
                                                "playerSessionKey=abc123&serverSessionKey=srv1&players=",
                                                0),
                  0u)
            << mMaster.mQueries.back();
        if (!leaves)
        {
            EXPECT_TRUE(record->mCheckedOut);
        }
        else
        {
            // A late answer must not be credited to the newcomer, even if its record sits at the
            // address of the deleted one.
            for (PlayerRecord* other : mServer.mPlayers)
            {
                EXPECT_FALSE(other->mCheckedOut);
            }
        }
        // StopGame takes the players and the world with it, so the second round needs a new world.
        // Clearing the queries keeps its checks from passing on those of the first.
        mServer.StopGame();
        mWorld = new World(World::kServer);
        mWorld->SetServer(&mServer);
        mServer.mWorld = mWorld;
        mMaster.mQueries.clear();
    }
}

TEST_F(ServerPlayers, FailedCheckoutIsSentAgainOnlyWhileThePlayerStays)
{
    mMaster.mFail = true;
    NetPlayer* player = NewClient();
    Join(player, 7);
    mServer.Tick(0.0f, nullptr); // queues the serverUpdateGame and the checkout
    PassMasterRequests();
    mServer.Tick(0.0f, nullptr); // the failures' callbacks
    // Both wait to be sent again.
    EXPECT_EQ(mQueue.GetNumPending(), 2u);

    // Leaving does not withdraw a request that is already queued: it still goes out once more
    // below, which is why two more queries are counted.
    mServer.OnDisconnect(player);
    const size_t sent = mMaster.mQueries.size();
    // Passing the whole retry delay as elapsed time makes both waiting requests due at once.
    mQueue.Process(MasterRequest::kTransportRetryDelay);
    PassMasterRequests();
    mServer.Tick(0.0f, nullptr);
    EXPECT_EQ(mMaster.mQueries.size(), sent + 2);
    // The checkout of the player who left is dropped after its failure.
    EXPECT_EQ(mQueue.GetNumPending(), 1u);
}

TEST_F(ServerPlayers, EndOfTheLocalGameStopsTheServerAndSendsThePlayersBack)
{
    struct Case
    {
        const char* map;
        const char* reason;
    };
    for (const Case& c : {Case{"vale", "%practiceOver%"}, Case{"tutorial", "command:returnToStartMenu"}})
    {
        SCOPED_TRACE(c.map);
        mServer.mServerId = 0;
        mServer.mMapName.Set(c.map);
        NetPlayer* player = NewClient();
        Join(player, 7);
        mServer.RequestEndOfGame();
        EXPECT_FALSE(mServer.mNewGameRequested) << "a local game plays one match";
        ThreadControl control;
        // The flag starts as true so that the check after Tick proves that the server cleared it.
        control.mRunning.store(true);
        mServer.Tick(0.0f, &control);
        EXPECT_FALSE(control.IsRunning());
        EXPECT_EQ(LastDisconnectReason(player), c.reason);
        // The stop request would otherwise carry over and end the second case before its own
        // RequestEndOfGame is put to the test.
        mServer.mStopRequested = false;
        mServer.OnDisconnect(player);
    }
}

TEST_F(ServerPlayers, TeamStrength)
{
    struct Member
    {
        const char* team;
        const char* id;
        int experience;
        int rating;
        bool bot;
        bool inanimate;
    };
    struct Case
    {
        const char* name;
        std::vector<Member> members;
        uint32_t maxPlayers;
        const char* classId;
        float expected;
    };
    // An ordinary member counts 1000000 and a bot 900000. Experience and rating add 1620 in the
    // first filled case and at most 2500 together; -1 read as unsigned is 4294967295 and so
    // reaches that limit. A member of the same class, compared without regard to case, adds 2000:
    // three would give 6000, held to 5000, hence 3005000. With maxPlayers 2 a single member fills
    // the team, which adds another 1000000.
    const std::vector<Case> cases = {
        {"empty", {}, 32, nullptr, 0.0f},
        {"experience and rating", {{"Dark", "Templar", 1200, 1500, false, false}}, 32, nullptr, 1001620.0f},
        {"both capped", {{"Dark", "Templar", 100000, 9000, false, false}}, 32, nullptr, 1002500.0f},
        {"negative taken unsigned", {{"Dark", "Templar", -1, -1, false, false}}, 32, nullptr, 1002500.0f},
        {"a bot weighs less", {{"Dark", "Seeker", 0, 0, true, false}}, 32, nullptr, 900000.0f},
        {"inanimate, pets and the other team do not count",
         {{"Dark", "Gate", 0, 0, false, true},
          {"Dark", "prowlerpet", 0, 0, false, false},
          {"Light", "Templar", 0, 0, false, false}},
         32,
         nullptr,
         0.0f},
        {"same class", {{"Dark", "Templar", 0, 0, false, false}}, 32, "templar", 1002000.0f},
        {"same class penalty counts up to 5000",
         {{"Dark", "Templar", 0, 0, false, false},
          {"Dark", "Templar", 0, 0, false, false},
          {"Dark", "Templar", 0, 0, false, false}},
         32,
         "Templar",
         3005000.0f},
        {"a full team", {{"Dark", "Templar", 0, 0, false, false}}, 2, nullptr, 2000000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        World* world = new World(World::kServer);
        // AddMember builds in mWorld, so it points to this case's world for now. Both world
        // pointers are restored before the delete, since the fixture's own world is still needed
        // by TearDown.
        mWorld = world;
        for (const Member& m : c.members)
        {
            Creature* creature = AddMember(m.team, m.id, m.experience, m.rating);
            creature->mIsBot = m.bot;
            creature->mInanimate = m.inanimate;
        }
        World* saved = mServer.mWorld;
        mServer.mWorld = world;
        mServer.mMaxPlayers = c.maxPlayers;
        // The comparison allows four float steps; near 1001620 a step is 0.0625, so a difference
        // of a single point still fails.
        EXPECT_FLOAT_EQ(mServer.GetTeamStrength("Dark", c.classId), c.expected);
        mServer.mWorld = saved;
        mWorld = saved;
        delete world;
    }
}

TEST_F(ServerPlayers, PlayersGoToTheWeakerTeamOrLightInCoOp)
{
    AddMember("Dark", "Templar", 0, 0);
    PlayerRecord record(&mServer, nullptr);
    mServer.PickTeam(&record);
    // Team 0 is Light and 1 is Dark. Dark has one member and Light none, so Light is weaker; after
    // two Light members are added it is 2000000 against 1000000 and the next player goes to Dark.
    EXPECT_EQ(record.mTeam, 0);

    AddMember("Light", "Templar", 0, 0);
    AddMember("Light", "Templar", 0, 0);
    PlayerRecord second(&mServer, nullptr);
    mServer.PickTeam(&second);
    EXPECT_EQ(second.mTeam, 1);

    // A team chosen by the master server stays; co-op overrides everything.
    PlayerRecord chosen(&mServer, nullptr);
    chosen.mTeam = 0;
    mServer.PickTeam(&chosen);
    // Light is the stronger team at this point, so balancing would have moved this record to 1.
    EXPECT_EQ(chosen.mTeam, 0);
    mServer.mCoOp = true;
    PlayerRecord coOp(&mServer, nullptr);
    coOp.mTeam = 1;
    mServer.PickTeam(&coOp);
    EXPECT_EQ(coOp.mTeam, 0);
}

TEST_F(ServerPlayers, NewGameReplyAndQueries)
{
    // The answer as the serverNewGame callback reads and applies it.
    auto apply = [&](const char* reply)
    {
        NewGameSettings settings;
        const NewGameReply read = ReadNewGameReply(reply, settings);
        mServer.ApplyNewGameReply(read, settings);
        return read;
    };
    EXPECT_EQ(apply("<success><game id=\"42\" map=\"vale\" maxNumberOfPlayers=\"17\" sendLog=\"true\" "
                    "port=\"4000\" useBotsUpTo=\"5\" darkTeamPlayers=\"1, 2,3\" lightTeamPlayers=\"\" "
                    "/></success>"),
              NewGameReply::Game);
    EXPECT_EQ(mServer.mGameId, 42u);
    EXPECT_STREQ(mServer.mMapName.GetText(), "vale");
    // Limits are adjusted rather than refused: 17 players become 16 and 5 bots become 4, and
    // further down 20 players also become 16.
    EXPECT_EQ(mServer.mMaxPlayers, 16u);
    EXPECT_EQ(mServer.mUseBotsUpTo, 4u);
    EXPECT_EQ(mServer.mPort, 4000u);
    EXPECT_TRUE(mServer.mSendLog);
    // The space after the first comma in "1, 2,3" does no harm: three ids are read.
    ASSERT_EQ(mServer.mDarkTeamPlayers.Size(), 3u);
    EXPECT_EQ(mServer.mDarkTeamPlayers[2], 3u);
    EXPECT_TRUE(mServer.mLightTeamPlayers.IsEmpty());

    // An answer the server cannot use changes nothing.
    EXPECT_EQ(apply("<success><game id=\"7\" map=\"other\" maxNumberOfPlayers=\"8\" port=\"70000\" /></success>"),
              NewGameReply::Invalid);
    // Port 70000 does not fit in 16 bits, whose highest value is 65535. The whole reply is turned
    // down, so its id 7 and map "other" are not applied either.
    EXPECT_EQ(mServer.mGameId, 42u);
    EXPECT_STREQ(mServer.mMapName.GetText(), "vale");
    EXPECT_EQ(mServer.mPort, 4000u);

    EXPECT_EQ(apply("<success><game id=\"1\" map=\"vale\" maxNumberOfPlayers=\"20\" isCoOp=\"true\" "
                    "port=\"3170\" /></success>"),
              NewGameReply::Game);
    EXPECT_EQ(mServer.mMaxPlayers, 16u);
    // This reply names no bot count, and the result equals the player limit. The dark list from
    // the first reply is emptied, because this reply does not carry one.
    EXPECT_EQ(mServer.mUseBotsUpTo, 16u);
    EXPECT_TRUE(mServer.mDarkTeamPlayers.IsEmpty());

    // The restart flag is global to the process, so it is cleared before the check and again after
    // it, to keep other tests unaffected.
    gServerRestartRequested.store(false);
    EXPECT_EQ(apply("<success><restart /><game id=\"9\" map=\"x\" /></success>"), NewGameReply::Restart);
    EXPECT_TRUE(mServer.mStopRequested);
    EXPECT_TRUE(gServerRestartRequested.load());
    // The restart wins over the game element beside it: the id is still 1 from the reply before,
    // not 9.
    EXPECT_EQ(mServer.mGameId, 1u);
    gServerRestartRequested.store(false);

    mServer.mSessionKey.Set("k1");
    mServer.mPlayers.Add(new PlayerRecord(&mServer, nullptr));
    mServer.mPlayers[0]->mPlayerId = 5;
    String query;
    EXPECT_TRUE(mServer.BuildUpdateGameQuery(query));
    EXPECT_STREQ(query.GetText(), "command=serverUpdateGame&serverId=1&gameId=1&players=5&status=Server%20Up"
                                  "&sessionKey=k1");
    EXPECT_TRUE(mServer.BuildEndGameQuery(query));
    EXPECT_STREQ(query.GetText(), "command=serverEndGame&serverId=1&sessionKey=k1&gameId=1");
    // A key the master server could not have given is never sent.
    mServer.mSessionKey.Set("k1&gameId=9");
    EXPECT_FALSE(mServer.BuildEndGameQuery(query));
    // A refused query also empties the output, so the text of the previous successful build cannot
    // be sent by mistake.
    EXPECT_STREQ(query.GetText(), "");
}

TEST_F(ServerPlayers, CreatureCreationByteForByte)
{
    Creature* creature = AddMember("Dark", "Templar", 1200, 0);
    creature->mFileName = new char[strlen("templar") + 1];
    strcpy(creature->mFileName, "templar");
    delete[] creature->mName;
    creature->mName = new char[strlen("Aldric") + 1];
    strcpy(creature->mName, "Aldric");
    creature->SetPosition(Vector3(1.5f, 0.0f, -2.25f));
    creature->SetRotation(0.0f);
    creature->mHealth.current = 50.0f;
    creature->mHealth.maximum = 100.0f;
    creature->mMana.maximum = 0.0f;
    creature->mStamina.maximum = 0.0f;
    creature->mTargetable = true;
    creature->mIsPlayer = true;
    creature->mActiveWeaponSet = 1;
    NetPlayer* player = NewClient();
    mServer.SendCreateCreature(player, creature);

    // The world id is read back from the creature instead of being assumed, then laid out lowest
    // byte first like the other numbers in the message.
    const uint32_t id = creature->mWorldId.GetValue();
    std::vector<uint8_t> expected = {PACKET_CREATE_CREATURE, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16),
                                     uint8_t(id >> 24)};
    for (const char* text : {"templar", "Dark"})
    {
        // The end of the range is strlen + 1, so each text goes in with its terminating zero.
        expected.insert(expected.end(), text, text + strlen(text) + 1);
    }
    // x 1500, -z 2250 in 24 bits, (0 + pi) x 1000 in 16, weapon set 1.
    const uint8_t position[] = {0xDC, 0x05, 0x00, 0xCA, 0x08, 0x00, 0x45, 0x0C, 1};
    // 1500 is 0x05DC and 2250 is 0x08CA, each in three bytes, lowest first; the angle, 3141 after
    // dropping the fraction, is 0x0C45. The half turn is added before scaling, so a rotation of 0
    // is not sent as 0.
    expected.insert(expected.end(), position, position + sizeof(position));
    // Lifetime -1, then alive and visible in both halves, targetable in the
    // second; health half full; a player with name and experience.
    const uint8_t rest[] = {0x00, 0x00, 0x80, 0xBF, 0x05, 0x8D, 127, 0, 0, 1};
    // The float -1 is 0xBF800000, hence 00 00 80 BF. Health 50 of 100 gives 127 on a one-byte
    // scale, and the zeros after it go with the mana and stamina maxima of 0.
    expected.insert(expected.end(), rest, rest + sizeof(rest));
    // The experience of 1200 is 0x04B0, sent in four bytes after the name and its terminator.
    expected.insert(expected.end(), {'A', 'l', 'd', 'r', 'i', 'c', 0, 0xB0, 0x04, 0, 0});
    ASSERT_FALSE(mNet.mSent.empty());
    EXPECT_EQ(mNet.mSent.back().bytes, expected);
    EXPECT_EQ(mNet.mSent.back().player, player);
}

// Remembers the player limit the endpoint was opened with.
class LimitRecordingNet : public CapturingNetServer
{
public:
    bool Start(unsigned short maximumPlayers, unsigned short port) override
    {
        mMaximumPlayers = maximumPlayers;
        mPortOpened = port;
        // The call is passed on, so the endpoint still starts as the plain capturing one does.
        return CapturingNetServer::Start(maximumPlayers, port);
    }
    unsigned short mMaximumPlayers = 0;
    unsigned short mPortOpened = 0;
};

TEST(ServerEndpoint, CoOpOpensForHalfThePlayers)
{
    LimitRecordingNet net;
    Server server;
    server.mNet = &net;
    server.mMaxPlayers = 16;
    server.StartNet();
    EXPECT_EQ(net.mMaximumPlayers, 16);
    EXPECT_EQ(net.mPortOpened, 3170);
    server.mCoOp = true;
    // Port 0 counts as a real override, not as "none": the second start opens 0 where the first
    // opened 3170. The player limit is halved from 16 to 8 by co-op.
    server.mPortOverride = 0;
    server.StartNet();
    EXPECT_EQ(net.mMaximumPlayers, 8);
    EXPECT_EQ(net.mPortOpened, 0);
    EXPECT_TRUE(server.mStarted);
}

TEST_F(ServerPlayers, EndOfGameStopsTheLocalGameAndRenewsAHostedOne)
{
    mServer.RequestEndOfGame();
    EXPECT_TRUE(mServer.mNewGameRequested);
    EXPECT_FALSE(mServer.mStopRequested);
    // The flag is cleared by hand, as no Tick runs here to consume it; left set, it would hide
    // whether the local game asks for a new match.
    mServer.mNewGameRequested = false;
    mServer.mServerId = 0;
    mServer.RequestEndOfGame();
    EXPECT_FALSE(mServer.mNewGameRequested);
    EXPECT_TRUE(mServer.mStopRequested);
}
} // namespace
