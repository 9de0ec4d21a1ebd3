#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/gameScreen.h"
#include "client/loadMonitor.h"
#include "client/loadingScreen.h"
#include "creatures/creature.h"
#include "creatures/interpolationController.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/net/netClient.h"
#include "platform/storage/storage.h"
#include "platform/system/lock.h"
#include "platform/system/time.h"
#include "server/netLocalClient.h"
#include "server/registeredServer.h"
#include "server/server.h"
#include "support/hangGuard.h"
#include "support/offlineBotSession.h"
#include "support/scratchGameFolder.h"
#include "util/gameClock.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace
{
namespace fs = std::filesystem;

// The loading frames drawn, as read from the device before each present.
struct LoadingFrame
{
    int mPercent = 0;
    std::vector<uint32_t> mPixels;
    unsigned mWidth = 0;
    unsigned mHeight = 0;
};
std::vector<LoadingFrame> gLoadingFrames;

void RecordLoadingFrame(int percent)
{
    LoadingFrame frame;
    frame.mPercent = percent;
    if (gApplication.mDevice->ReadPixels(frame.mPixels, frame.mWidth, frame.mHeight))
        gLoadingFrames.push_back(std::move(frame));
}

struct Place
{
    float x = 0.0f;
    float z = 0.0f;
};

// The ids and places of a world's living creatures, the number of its
// compound objects, and the places of those the clients know by id.
struct WorldPicture
{
    std::map<uint32_t, Place> mCreatures;
    size_t mObjectCount = 0;
    std::map<uint32_t, Place> mObjects;
};

WorldPicture PictureOf(World* world, bool onClient)
{
    WorldPicture picture;
    for (Creature* creature : world->mCreatures)
    {
        if (creature->mRemovedTime != -1.0f)
            continue;
        Place place{creature->mPosition.x, creature->mPosition.z};
        auto* interpolation = dynamic_cast<InterpolationController*>(creature->mController);
        if (onClient && interpolation != nullptr)
            place = Place{interpolation->mSnapshots[3].position.x, interpolation->mSnapshots[3].position.z};
        picture.mCreatures[creature->mWorldId.GetValue()] = place;
    }
    for (WorldObject* object : world->mObjects)
    {
        if (object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
            continue;
        ++picture.mObjectCount;
        auto* compound = static_cast<CompoundObject*>(object);
        // A client knows a level object by id once the server names it (its
        // scripts, the game mode's messages); objects made during the game
        // come with theirs. The server knows every object by id.
        if (onClient && object->mWorldId.GetNumber() == 0xFFFFFF)
            continue;
        picture.mObjects[object->mWorldId.GetValue()] = Place{compound->mPosition.x, compound->mPosition.z};
    }
    return picture;
}

// A game folder of the test's own (the shipped data, levels and system
// files, one offline character), a hosted game on a shipped level, and the
// client driven frame by frame through its game screen.
class ClientServerSession : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = fs::current_path();
        mPreviousRoot = GetStorage()->GetRoot();
        mFolder = MakeScratchFolderOverShippedGame("session_");
        std::ofstream(mFolder / "localCharacters" / "aldric.xml")
            << "<character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" />\n";
        fs::current_path(mFolder);
        ReadyOfflineBotSession(mServer, "abc123");
    }
    void TearDown() override
    {
        gCurrentScreen = nullptr;
        gPendingScreen = nullptr;
        GameScreen::Leave();
        delete gClient.mNet;
        gClient.mNet = nullptr;
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
        mServer.StopThread();
        mClock.reset();
        gSettings.mUsePacketMerging = true;
        LocalMasterServerConnection::ResetConfiguration();
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        fs::current_path(mPrevious);
    }

    // Runs game frames until the condition holds. On the test's clock (the
    // in-process game) each frame is a step with one server tick before it,
    // at most 600 of them; a game over the network ticks in real time, and
    // the frames only wait for it, bounded against a hang.
    template <class F> bool FramesUntil(F condition)
    {
        if (!mClock)
            return UntilWithinHangGuard(condition,
                                        []
                                        {
                                            GameScreen::Frame();
                                            SleepMs(1);
                                        });
        for (int frame = 0; frame < 600; ++frame)
        {
            if (condition())
                return true;
            if (!mClock->Step())
                return false;
            gApplication.mLastFrameTime = float(mClock->GetFrameStep());
            GameScreen::Frame();
        }
        return condition();
    }

    // Once the client plays: its world holds every creature and numbered
    // object of the server's, each where the server's last snapshot put it.
    void ExpectMirrorsTheServer()
    {
        ASSERT_TRUE(FramesUntil([] { return gGlobalState.playerCharacter != nullptr; }))
            << "the server never named the player's creature";
        ASSERT_NE(gClient.mWorld, nullptr);
        EXPECT_STREQ(gClient.mWorld->mLevelName, "crossing");

        // Let snapshots arrive, then compare with the server's world under
        // its lock, with the client's world not moving meanwhile.
        int frames = 0;
        FramesUntil([&] { return ++frames > 40; });
        ReceiveServerMessages();
        Server* server = mServer.mRunningServer.load();
        ASSERT_NE(server, nullptr);
        WorldPicture serverPicture;
        {
            ScopedLock hold(server->mLock);
            ASSERT_NE(server->mWorld, nullptr);
            serverPicture = PictureOf(server->mWorld, false);
        }
        const WorldPicture clientPicture = PictureOf(gClient.mWorld, true);
        ASSERT_FALSE(serverPicture.mCreatures.empty());
        ASSERT_EQ(clientPicture.mCreatures.size(), serverPicture.mCreatures.size());
        for (const auto& [id, place] : serverPicture.mCreatures)
        {
            ASSERT_TRUE(clientPicture.mCreatures.count(id)) << "creature " << id << " is missing on the client";
            // The server may have moved on by a tick since its last snapshot.
            EXPECT_NEAR(clientPicture.mCreatures.at(id).x, place.x, 1.0f) << id;
            EXPECT_NEAR(clientPicture.mCreatures.at(id).z, place.z, 1.0f) << id;
        }
        EXPECT_GT(serverPicture.mObjectCount, 0u);
        EXPECT_EQ(clientPicture.mObjectCount, serverPicture.mObjectCount);
        // Every object the client knows by id is the server's object of that
        // id, in the same place.
        for (const auto& [id, place] : clientPicture.mObjects)
        {
            ASSERT_TRUE(serverPicture.mObjects.count(id)) << "object " << id << " is not the server's";
            EXPECT_NEAR(serverPicture.mObjects.at(id).x, place.x, 0.01f) << id;
            EXPECT_NEAR(serverPicture.mObjects.at(id).z, place.z, 0.01f) << id;
        }
    }

    void LeaveCleanly()
    {
        GameScreen::Leave();
        EXPECT_EQ(gClient.mWorld, nullptr);
        EXPECT_EQ(gGlobalState.playerCharacter, nullptr);
        delete gClient.mNet;
        gClient.mNet = nullptr;
        mServer.StopThread();
        EXPECT_FALSE(mServer.IsThreadRunning());
    }

    fs::path mPrevious;
    fs::path mFolder;
    std::string mPreviousRoot;
    // The in-process game's clock, owned by the test before its server starts.
    std::optional<GameClock> mClock;
    RegisteredServer mServer;
};
} // namespace

TEST_F(ClientServerSession, InProcessGameIsLoadedMirroredAndLeft)
{
    mClock.emplace();
    mServer.mServerId = 0;
    mServer.StartThread();
    gClient.mNet = new NetLocalClient();
    // The server thread makes its end once it has loaded the level.
    ASSERT_TRUE(FramesUntil([] { return gClient.mNet->Connect("", 0, 0); }));
    ExpectMirrorsTheServer();
    // The load was measured: the next one starts from this time.
    EXPECT_LT(GetLoadMonitor().GetEntries().back().mLoadTime, LoadMonitor::kNewStepSeconds);
    LeaveCleanly();
}

TEST_F(ClientServerSession, NetworkGameOnLoopbackIsLoadedMirroredAndLeft)
{
    mServer.mServerId = 1;
    mServer.mPortOverride = 0;
    mServer.StartThread();
    unsigned port = 0;
    ASSERT_TRUE(UntilWithinHangGuard([&] { return (port = mServer.mListeningPort.load()) != 0; }));
    gClient.mNet = new NetClient();
    ASSERT_TRUE(gClient.mNet->Connect("127.0.0.1", static_cast<unsigned short>(port), 0));
    ExpectMirrorsTheServer();
    LeaveCleanly();
}

// The in-process game on a real window: the loading screen's bar moves
// while the level loads (the monitor remembers a short load of it), and the
// game is mirrored and left as without a display.
TEST_F(ClientServerSession, UnderADisplayTheLoadingBarMovesWhileTheLevelLoads)
{
    DeviceOnWindow screen;
    if (!screen.Open(true, 800, 600))
        GTEST_SKIP() << "no display";
    gApplication.mDevice = screen.mDevice.get();
    gApplication.mClientWidth = 800;
    gApplication.mClientHeight = 600;
    FontDescription2 font;
    ASSERT_TRUE(font.Load("system/font.xml", gApplication.mDevice));
    gClientFonts.mFont = &font;
    std::ofstream(LoadMonitor::kFileName)
        << "<loadMonitor>\t<entry name=\"crossing\" loadTime=\"0.01\" /></loadMonitor>";
    GetLoadMonitor().Load();
    gLoadingFrames.clear();
    gLoadingFrameObserver = RecordLoadingFrame;

    mClock.emplace();
    mServer.mServerId = 0;
    mServer.StartThread();
    gClient.mNet = new NetLocalClient();
    ASSERT_TRUE(FramesUntil([] { return gClient.mNet->Connect("", 0, 0); }));
    ExpectMirrorsTheServer();
    gLoadingFrameObserver = nullptr;

    ASSERT_GE(gLoadingFrames.size(), 2u);
    const LoadingFrame& first = gLoadingFrames.front();
    const LoadingFrame* later = nullptr;
    for (const LoadingFrame& frame : gLoadingFrames)
    {
        if (frame.mPercent >= first.mPercent + 20 && frame.mPercent < 100)
            later = &frame;
    }
    ASSERT_NE(later, nullptr) << "the bar never moved on";
    ASSERT_EQ(first.mWidth, 800u);
    // Along the bar's middle row, the later frame has more bar.
    const unsigned row = 300 + 80 + 7 + 9;
    const unsigned left = 400 - 243;
    int changed = 0;
    for (unsigned x = left; x < left + 483; ++x)
        changed += first.mPixels[row * 800 + x] != later->mPixels[row * 800 + x] ? 1 : 0;
    EXPECT_GE(changed, int(4.8f * float(later->mPercent - first.mPercent)) - 10)
        << first.mPercent << "% against " << later->mPercent << "%";

    LeaveCleanly();
    // The level's sky is kept for the next level; it belongs to this device.
    screen.mDevice->Release(gSkyDomeTexture);
    screen.mDevice->Release(gCloudTexture);
    screen.mDevice->Release(gSkyDomeMesh);
    gClientFonts.mFont = nullptr;
    gApplication.mDevice = nullptr;
}
