#include "server/registeredServer.h"

#include "masterserver/localMasterServerConnection.h"
#include "platform/net/netClient.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "platform/system/time.h"
#include "server/netLocalClient.h"
#include "server/packetType.h"
#include "server/server.h"
#include "support/hangGuard.h"
#include "support/scratchGameFolder.h"
#include "util/gameClock.h"
#include "util/log.h"
#include "util/thread.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Every log line of the process, for the tests that look for one.
std::mutex gLinesLock;
std::vector<std::string> gLines;
LogSink gPreviousSink = nullptr;

void CollectingSink(const char* line)
{
    {
        std::lock_guard<std::mutex> hold(gLinesLock);
        gLines.push_back(line);
    }
    if (gPreviousSink != nullptr)
    {
        gPreviousSink(line);
    }
}

bool LogHas(const char* text)
{
    std::lock_guard<std::mutex> hold(gLinesLock);
    for (const std::string& line : gLines)
    {
        if (line.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

// Polls until the condition holds. The server thread runs in real time
// here: the bound only guards against a hang.
template <class F> bool WaitFor(F condition)
{
    return UntilWithinHangGuard(condition);
}

// A game folder of its own per test: the shipped data, levels and system
// files, and one offline character (id 0, a Templar). The server thread
// reads both through the storage root and the working folder.
class ServerThread : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = fs::current_path();
        mPreviousRoot = GetStorage()->GetRoot();
        mFolder = MakeScratchFolderOverShippedGame("serverThread_");
        std::ofstream(mFolder / "localCharacters" / "aldric.xml")
            << "<character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" />\n";
        fs::current_path(mFolder);
        LocalMasterServerConnection::ResetConfiguration();
        {
            std::lock_guard<std::mutex> hold(gLinesLock);
            gLines.clear();
        }
        gPreviousSink = GetLogSink();
        SetLogSink(CollectingSink);

        mServer.mLocalMode = true;
        mServer.mServerId = 1;
        mServer.mPortOverride = 0;
    }
    void TearDown() override
    {
        mServer.StopThread();
        SetLogSink(gPreviousSink);
        LocalMasterServerConnection::ResetConfiguration();
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        fs::current_path(mPrevious);
    }

    // Starts the server on the level and waits until it listens.
    unsigned StartOn(const char* level)
    {
        LocalMasterServerConnection::SetMapCycle(level);
        mServer.StartThread();
        EXPECT_TRUE(WaitFor([&] { return mServer.mListeningPort.load() != 0 || !mServer.IsThreadRunning(); }));
        return mServer.mListeningPort.load();
    }

    fs::path mPrevious;
    fs::path mFolder;
    std::string mPreviousRoot;
    RegisteredServer mServer;
};

// One scripted game client, on loopback or on the in-process transport: it
// keeps every message it got.
struct ScriptedClient
{
    struct Message
    {
        std::vector<uint8_t> bytes;
    };

    ScriptedClient() : mOwned(new NetClient()), mNet(*mOwned) {}
    explicit ScriptedClient(NetClientInterface* net) : mOwned(net), mNet(*mOwned) {}

    bool Connect(unsigned port)
    {
        if (!mNet.Connect("127.0.0.1", static_cast<unsigned short>(port), 0))
        {
            return false;
        }
        return WaitFor(
            [&]
            {
                Pump();
                return mNet.IsConnected();
            });
    }
    // The in-process connection succeeds once the server thread has made its
    // end; the game screen tries on every frame until then.
    bool ConnectInProcess()
    {
        return WaitFor([&] { return mNet.Connect("", 0, 0); });
    }
    void Pump()
    {
        NetPacket packet;
        while (mNet.Receive(packet))
        {
            const unsigned char* bytes = packet.GetMessageBytes();
            std::vector<uint8_t> copy(bytes, bytes + packet.GetSize());
            if (copy.empty())
            {
                continue;
            }
            if (copy[0] != PACKET_BATCH)
            {
                mReceived.push_back({copy});
                continue;
            }
            size_t at = 1 + 4;
            while (at < copy.size())
            {
                const size_t size = copy[at++];
                if (at + size > copy.size())
                {
                    break;
                }
                mReceived.push_back({std::vector<uint8_t>(copy.begin() + at, copy.begin() + at + size)});
                at += size;
            }
        }
    }
    // The index of the first message of that type from index from on, or -1.
    int Find(unsigned char type, size_t from = 0) const
    {
        for (size_t i = from; i < mReceived.size(); ++i)
        {
            if (mReceived[i].bytes[0] == type)
            {
                return int(i);
            }
        }
        return -1;
    }
    int WaitForType(unsigned char type, size_t from = 0)
    {
        int found = -1;
        WaitFor(
            [&]
            {
                Pump();
                found = Find(type, from);
                return found >= 0;
            });
        return found;
    }
    void Send(NetPacket& packet) { mNet.Send(packet, kSendReliable, 0); }
    void Join(uint32_t playerId, uint32_t characterId, const char* key)
    {
        NetPacket join(PACKET_JOIN);
        join.WriteUInt32(playerId);
        join.WriteUInt32(characterId);
        join.WriteString(key);
        Send(join);
    }
    void LevelLoaded()
    {
        NetPacket loaded(PACKET_LEVEL_LOADED);
        Send(loaded);
    }

    std::unique_ptr<NetClientInterface> mOwned;
    NetClientInterface& mNet;
    std::vector<Message> mReceived;
};

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
           uint32_t(bytes.at(at + 3)) << 24;
}

std::string Text(const std::vector<uint8_t>& bytes, size_t at)
{
    std::string text;
    while (at < bytes.size() && bytes[at] != 0)
    {
        text.push_back(char(bytes[at++]));
    }
    return text;
}

struct Joined
{
    uint32_t mCreatureId = 0;
    std::string mTeam;
};

// Runs the whole join of one client and reads what it was told about its
// own creature.
Joined JoinAndAccept(ScriptedClient& client, uint32_t playerId, const char* levelName = "crossing")
{
    Joined joined;
    const int version = client.WaitForType(PACKET_PROTOCOL_VERSION);
    EXPECT_GE(version, 0);
    if (version >= 0)
    {
        EXPECT_EQ(U32(client.mReceived[version].bytes, 1), kProtocolVersion);
    }
    client.Join(playerId, 0, "abc123");
    const int level = client.WaitForType(PACKET_LOAD_LEVEL);
    EXPECT_GE(level, 0);
    if (level < 0)
    {
        return joined;
    }
    EXPECT_EQ(Text(client.mReceived[level].bytes, 1), levelName);
    client.LevelLoaded();
    const int you = client.WaitForType(PACKET_THIS_IS_YOU, level);
    EXPECT_GE(you, 0);
    if (you < 0)
    {
        return joined;
    }
    joined.mCreatureId = U32(client.mReceived[you].bytes, 5);
    EXPECT_NE(Text(client.mReceived[you].bytes, 9).find("Aldric"), std::string::npos);
    // The creation of the own creature names its team.
    for (size_t i = level; i < client.mReceived.size(); ++i)
    {
        const std::vector<uint8_t>& bytes = client.mReceived[i].bytes;
        if (bytes[0] == PACKET_CREATE_CREATURE && U32(bytes, 1) == joined.mCreatureId)
        {
            const std::string file = Text(bytes, 5);
            joined.mTeam = Text(bytes, 5 + file.size() + 1);
        }
    }
    return joined;
}

bool SnapshotNames(const ScriptedClient& client, uint32_t creatureId, size_t from)
{
    for (size_t i = from; i < client.mReceived.size(); ++i)
    {
        const std::vector<uint8_t>& bytes = client.mReceived[i].bytes;
        if (bytes[0] != PACKET_WORLD_SNAPSHOT)
        {
            continue;
        }
        // Entries of 16 bytes after the time: id, packed position, status, pools.
        for (size_t at = 5; at + 16 <= bytes.size(); at += 16)
        {
            if (U32(bytes, at) == creatureId)
            {
                return true;
            }
        }
    }
    return false;
}

TEST_F(ServerThread, PlayersJoinOnOppositeTeamsReceiveSnapshotsAndLeaveCleanly)
{
    const unsigned port = StartOn("crossing");
    ASSERT_NE(port, 0u);
    EXPECT_TRUE(LogHas("Server is loading \"crossing\""));
    // The level's mode is one the server runs: no warning about it.
    EXPECT_FALSE(LogHas("which this server cannot run"));

    // Each client lives on a thread of its own, as two game programs would:
    // the first joins, the second joins once the first is in, both see
    // each other in the snapshots, then the first leaves while the second
    // plays on.
    std::atomic<uint32_t> firstId{0};
    std::atomic<uint32_t> secondId{0};
    std::atomic<bool> firstMayLeave{false};
    std::atomic<bool> firstFailed{false};
    std::string firstTeam;
    std::thread firstThread(
        [&]
        {
            ScriptedClient first;
            if (!first.Connect(port))
            {
                ADD_FAILURE() << "the first client did not connect";
                firstFailed = true;
                return;
            }
            const Joined one = JoinAndAccept(first, 7);
            firstTeam = one.mTeam;
            if (one.mCreatureId == 0)
            {
                firstFailed = true;
                return;
            }
            firstId = one.mCreatureId;
            EXPECT_TRUE(one.mTeam == "Light" || one.mTeam == "Dark") << one.mTeam;
            const size_t before = first.mReceived.size();
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    first.Pump();
                    return secondId != 0 && SnapshotNames(first, secondId, before) &&
                           SnapshotNames(first, one.mCreatureId, before);
                }));
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    first.Pump();
                    return firstMayLeave.load();
                }));
            first.mNet.Disconnect();
        });

    std::thread secondThread(
        [&]
        {
            if (!WaitFor([&] { return firstId != 0 || firstFailed; }) || firstFailed)
            {
                ADD_FAILURE() << "the first client never joined";
                firstMayLeave = true;
                return;
            }
            ScriptedClient second;
            if (!second.Connect(port))
            {
                ADD_FAILURE() << "the second client did not connect";
                firstMayLeave = true;
                return;
            }
            // The second player goes to the weaker team, which is the empty
            // one.
            const Joined two = JoinAndAccept(second, 8);
            if (two.mCreatureId == 0)
            {
                firstMayLeave = true;
                return;
            }
            secondId = two.mCreatureId;
            EXPECT_NE(two.mTeam, firstTeam);
            // The second client was sent the first player's creature with
            // the world.
            bool sawFirst = false;
            for (const auto& message : second.mReceived)
            {
                sawFirst = sawFirst || (message.bytes[0] == PACKET_CREATE_CREATURE && U32(message.bytes, 1) == firstId);
            }
            EXPECT_TRUE(sawFirst);
            const size_t before = second.mReceived.size();
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    second.Pump();
                    return SnapshotNames(second, firstId, before) && SnapshotNames(second, two.mCreatureId, before);
                }));

            // The first leaves: this player is told, and the server keeps
            // ticking over the dead creature until the world drops it (a
            // record pointer left in it would be read after the record
            // went).
            firstMayLeave = true;
            const int destroyed = second.WaitForType(PACKET_DESTROY_CREATURE, before);
            ASSERT_GE(destroyed, 0);
            EXPECT_EQ(U32(second.mReceived[destroyed].bytes, 1), firstId.load());
            EXPECT_TRUE(WaitFor([&] { return LogHas("Server got a client disconnect from 127.0.0.1"); }));
            const size_t afterLeave = second.mReceived.size();
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    second.Pump();
                    return SnapshotNames(second, two.mCreatureId, afterLeave + 5);
                }));
            EXPECT_FALSE(SnapshotNames(second, firstId, afterLeave + 5));
        });
    firstThread.join();
    secondThread.join();
    EXPECT_TRUE(mServer.IsThreadRunning());
}

TEST_F(ServerThread, SecondJoinFromOneConnectionIsRefused)
{
    const unsigned port = StartOn("crossing");
    ASSERT_NE(port, 0u);
    ScriptedClient client;
    ASSERT_TRUE(client.Connect(port));
    const Joined joined = JoinAndAccept(client, 7);
    ASSERT_NE(joined.mCreatureId, 0u);

    const size_t before = client.mReceived.size();
    client.Join(7, 0, "abc123");
    EXPECT_TRUE(WaitFor(
        [&]
        {
            client.Pump();
            return LogHas("Refused a second join from 127.0.0.1");
        }));
    // A level-loaded report now must not make a second creature either.
    client.LevelLoaded();
    // Let the server answer anything it would answer, then check.
    const size_t snapshotFrom = client.mReceived.size();
    EXPECT_TRUE(WaitFor(
        [&]
        {
            client.Pump();
            return SnapshotNames(client, joined.mCreatureId, snapshotFrom + 3);
        }));
    EXPECT_EQ(client.Find(PACKET_LOAD_LEVEL, before), -1);
    EXPECT_EQ(client.Find(PACKET_THIS_IS_YOU, before), -1);
    EXPECT_EQ(client.Find(PACKET_CREATE_CREATURE, before), -1);
}

// The offline master server, keeping every query it is sent.
class RecordingMaster : public LocalMasterServerConnection
{
public:
    explicit RecordingMaster(std::vector<std::string>* queries, std::mutex* lock) : mQueries(queries), mLock(lock) {}
    bool SendRequest(const char* query, const MasterServerFormFields* formFields) override
    {
        {
            std::lock_guard<std::mutex> hold(*mLock);
            mQueries->push_back(query);
        }
        mNewGame = std::string(query).rfind("command=serverNewGame", 0) == 0;
        return LocalMasterServerConnection::SendRequest(query, formFields);
    }
    // With a game id, the new game is one the master server knows of.
    const String& GetResponse() override
    {
        if (!mNewGame || mGameId.empty())
        {
            return LocalMasterServerConnection::GetResponse();
        }
        std::string reply = LocalMasterServerConnection::GetResponse().GetText();
        const size_t at = reply.find("id=\"0\"");
        if (at != std::string::npos)
        {
            reply.replace(at, 6, "id=\"" + mGameId + "\"");
        }
        mChanged.Set(reply.c_str());
        return mChanged;
    }

    std::string mGameId;

private:
    bool mNewGame = false;
    String mChanged;
    std::vector<std::string>* mQueries;
    std::mutex* mLock;
};

TEST_F(ServerThread, TellsTheMasterServerOfItsLife)
{
    std::vector<std::string> queries;
    std::mutex lock;
    int guildGame = 5;
    mServer.mGuildGameId = &guildGame;
    mServer.mMakeMasterConnection = [&] { return new RecordingMaster(&queries, &lock); };
    ASSERT_NE(StartOn("crossing"), 0u);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            std::lock_guard<std::mutex> hold(lock);
            return queries.size() >= 3;
        }));
    mServer.StopThread();

    std::lock_guard<std::mutex> hold(lock);
    ASSERT_EQ(queries.size(), 4u);
    EXPECT_EQ(queries[0], "command=serverStart&serverId=1&version=v%201.39&guildGameId=5");
    const std::string key = "5271964305117";
    EXPECT_EQ(queries[1], "command=serverNewGame&serverId=1&sessionKey=" + key);
    EXPECT_EQ(queries[2], "command=serverUpdateGame&serverId=1&gameId=0&players=&status=Server%20Up&sessionKey=" + key);
    // No game id from the offline master: no serverEndGame at shutdown.
    EXPECT_EQ(queries[3], "command=serverShutdown&serverId=1");
    // The key travels to the master server only, never into the log.
    EXPECT_FALSE(LogHas(key.c_str()));
}

TEST_F(ServerThread, ShuttingDownEndsTheGameTheMasterServerKnows)
{
    std::vector<std::string> queries;
    std::mutex lock;
    mServer.mMakeMasterConnection = [&]
    {
        RecordingMaster* master = new RecordingMaster(&queries, &lock);
        master->mGameId = "42";
        return master;
    };
    ASSERT_NE(StartOn("crossing"), 0u);
    mServer.StopThread();

    std::lock_guard<std::mutex> hold(lock);
    ASSERT_GE(queries.size(), 2u);
    const std::string key = "5271964305117";
    EXPECT_EQ(queries[queries.size() - 2], "command=serverEndGame&serverId=1&sessionKey=" + key + "&gameId=42");
    EXPECT_EQ(queries.back(), "command=serverShutdown&serverId=1");
}

// An offline master server that takes serverShutdown and never answers it.
class SilentAtShutdownMaster : public LocalMasterServerConnection
{
public:
    bool SendRequest(const char* query, const MasterServerFormFields* formFields) override
    {
        mSilent = std::string(query).rfind("command=serverShutdown", 0) == 0;
        return mSilent || LocalMasterServerConnection::SendRequest(query, formFields);
    }
    bool IsBusy() override { return mSilent || LocalMasterServerConnection::IsBusy(); }
    bool IsDone() override { return !mSilent && LocalMasterServerConnection::IsDone(); }
    bool HasFailed() override { return !mSilent && LocalMasterServerConnection::HasFailed(); }

private:
    bool mSilent = false;
};

TEST_F(ServerThread, ShutdownDoesNotWaitForeverForASilentMasterServer)
{
    mServer.mMakeMasterConnection = [] { return new SilentAtShutdownMaster(); };
    ASSERT_NE(StartOn("crossing"), 0u);
    // Returns only because the last request's wait is capped.
    mServer.StopThread();
    EXPECT_TRUE(LogHas("serverShutdown got no answer from the master server"));
}

TEST_F(ServerThread, LevelThatFailsToLoadStopsTheThread)
{
    LocalMasterServerConnection::SetMapCycle("noSuchLevel");
    mServer.StartThread();
    ASSERT_TRUE(WaitFor([&] { return !mServer.IsThreadRunning(); }));
    EXPECT_TRUE(LogHas("Server failed to load requested map"));
    EXPECT_TRUE(LogHas("Server shutting down"));
    EXPECT_EQ(mServer.mListeningPort.load(), 0u);
}

TEST_F(ServerThread, StoppingTheThreadTellsConnectedClients)
{
    const unsigned port = StartOn("crossing");
    ASSERT_NE(port, 0u);
    ScriptedClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_GE(client.WaitForType(PACKET_PROTOCOL_VERSION), 0);
    // Asked to stop without waiting, so the client keeps answering the
    // transport while the server says goodbye.
    mServer.mThread->RequestStop();
    const int bye = client.WaitForType(PACKET_DISCONNECT);
    ASSERT_GE(bye, 0);
    EXPECT_EQ(client.mReceived[bye].bytes.at(1), 1);
    EXPECT_EQ(Text(client.mReceived[bye].bytes, 2), "%game.serverStops%");
}

// The in-process local game: the server thread of server id 0 listens
// through the in-process transport, and the player's own client reaches it
// without the network.
TEST_F(ServerThread, LocalGameServesTheClientOfTheSameProcess)
{
    // The shipped level's wolves and ghouls.
    const size_t kValeCreatures = 4;
    mServer.mServerId = 0;
    LocalMasterServerConnection::SetMapCycle("vale");
    mServer.StartThread();
    ASSERT_TRUE(WaitFor([&] { return mServer.mAcceptingPlayers.load() || !mServer.IsThreadRunning(); }));
    ASSERT_TRUE(mServer.IsThreadRunning());
    EXPECT_EQ(mServer.mListeningPort.load(), 0u) << "the local game opens no network port";

    uint32_t leftCreature = 0;
    {
        ScriptedClient client(new NetLocalClient());
        ASSERT_TRUE(client.ConnectInProcess());
        ASSERT_EQ(client.WaitForType(PACKET_CONNECTED), 0) << "the connection is the first thing the client hears";
        const Joined joined = JoinAndAccept(client, 7, "vale");
        ASSERT_NE(joined.mCreatureId, 0u);
        EXPECT_TRUE(joined.mTeam == "Light" || joined.mTeam == "Dark") << joined.mTeam;
        // With the level's name came every creature of its world, each of
        // which the snapshots then carry.
        std::vector<uint32_t> levelCreatures;
        for (const auto& message : client.mReceived)
        {
            if (message.bytes[0] == PACKET_CREATE_CREATURE && U32(message.bytes, 1) != joined.mCreatureId)
            {
                levelCreatures.push_back(U32(message.bytes, 1));
            }
        }
        EXPECT_EQ(levelCreatures.size(), kValeCreatures);
        const size_t before = client.mReceived.size();
        EXPECT_TRUE(WaitFor(
            [&]
            {
                client.Pump();
                return SnapshotNames(client, joined.mCreatureId, before);
            }));
        for (const uint32_t id : levelCreatures)
        {
            EXPECT_TRUE(SnapshotNames(client, id, before)) << id;
        }
        leftCreature = joined.mCreatureId;
        client.mNet.Disconnect();
    }
    EXPECT_TRUE(WaitFor([&] { return LogHas("Server got a client disconnect"); }));

    // A second client of the process joins the same game: the first one's
    // creature is no longer in the world it is sent, nor in its snapshots,
    // and the server kept ticking over its removal.
    ScriptedClient again(new NetLocalClient());
    ASSERT_TRUE(again.ConnectInProcess());
    const Joined second = JoinAndAccept(again, 8, "vale");
    ASSERT_NE(second.mCreatureId, 0u);
    EXPECT_NE(second.mCreatureId, leftCreature);
    for (const auto& message : again.mReceived)
    {
        EXPECT_FALSE(message.bytes[0] == PACKET_CREATE_CREATURE && U32(message.bytes, 1) == leftCreature);
    }
    const size_t from = again.mReceived.size();
    EXPECT_TRUE(WaitFor(
        [&]
        {
            again.Pump();
            return SnapshotNames(again, second.mCreatureId, from);
        }));
    EXPECT_FALSE(SnapshotNames(again, leftCreature, from));

    // Stopping the local game tells its client.
    mServer.mThread->RequestStop();
    const int bye = again.WaitForType(PACKET_DISCONNECT, from);
    ASSERT_GE(bye, 0);
    EXPECT_EQ(Text(again.mReceived[bye].bytes, 2), "%game.serverStops%");
    EXPECT_GE(again.WaitForType(PACKET_DISCONNECTED, bye), bye);
    mServer.StopThread();
    EXPECT_TRUE(LogHas("Server shutting down"));
}
// Under a clock the test owns, the local game's thread ticks only in the
// test's steps: its world stands still between two steps however far apart
// they are, and each step moves it by one tick of the frame step.
TEST_F(ServerThread, OnTheTestsClockTheLocalGameTicksOnlyInItsSteps)
{
    mServer.mServerId = 0;
    LocalMasterServerConnection::SetMapCycle("vale");
    GameClock clock;
    mServer.StartThread();
    // The registration, the level's load and the endpoint: the first ticks.
    for (int step = 0; step < 30 && !mServer.mAcceptingPlayers.load(); ++step)
    {
        ASSERT_TRUE(clock.Step());
    }
    ASSERT_TRUE(mServer.mAcceptingPlayers.load());
    const auto world = [&]
    {
        Server* server = mServer.mRunningServer.load();
        EXPECT_NE(server, nullptr);
        ScopedLock hold(server->mLock);
        return std::pair{server->mWorld->mFrameCounter, server->mWorld->mRawTime};
    };
    const auto before = world();
    SleepMs(100);
    EXPECT_EQ(world(), before) << "the server ticked between two steps";
    for (int step = 0; step < 10; ++step)
    {
        ASSERT_TRUE(clock.Step());
    }
    const auto after = world();
    EXPECT_EQ(after.first, before.first + 10);
    EXPECT_NEAR(after.second - before.second, 10.0 * clock.GetFrameStep(), 1e-4);
    mServer.StopThread();
}
} // namespace
