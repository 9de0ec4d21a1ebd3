#pragma once

#include "app/application.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/gameFrameRender.h"
#include "client/gameScreen.h"
#include "client/screen.h"
#include "creatures/creature.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/storage/storage.h"
#include "platform/system/lock.h"
#include "server/netLocalClient.h"
#include "server/registeredServer.h"
#include "server/server.h"
#include "support/scratchGameFolder.h"
#include "util/gameClock.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/particleSystemManager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The client on a real window playing an in-process game against bots on a
// shipped level, over a game folder of the test's own that holds one offline
// character. The frames run as the application's loop runs them, on the
// test's own clock: each frame is one step of game time, and the server
// thread runs one tick in each step before the frame, so what happens
// depends on the frames a test runs and never on how fast the machine is.
class PlayedGameFixture : public testing::Test
{
protected:
    // Opens the window and readies the game up to the client's start, so
    // that a fixture can add what it installs before the frame render
    // starts. False when the test cannot go on (skipped without a display,
    // or a fatal failure).
    bool OpenGame(unsigned width, unsigned height, const char* folderPrefix, const char* character)
    {
        if (!mScreen.Open(true, width, height))
        {
            [] { GTEST_SKIP() << "no display"; }();
            return false;
        }
        mWidth = width;
        mHeight = height;
        mPrevious = std::filesystem::current_path();
        mPreviousRoot = GetStorage()->GetRoot();
        mFolder = MakeScratchFolderOverShippedGame(folderPrefix);
        std::ofstream(mFolder / "localCharacters" / "aldric.xml") << character;
        std::filesystem::current_path(mFolder);
        LocalMasterServerConnection::ResetConfiguration();
        LocalMasterServerConnection::SetMapCycle("crossing");
        LocalMasterServerConnection::SetUseBotsUpTo(6);
        mServer.mLocalMode = true;
        mServer.mServerId = 0;

        gApplication.mDevice = mScreen.mDevice.get();
        gApplication.mClientWidth = width;
        gApplication.mClientHeight = height;
        gApplication.mActive = true;
        mClock.emplace();
        gApplication.mLastFrameTime = float(mClock->GetFrameStep());
        const bool loaded = mFont.Load("system/font.xml", gApplication.mDevice);
        EXPECT_TRUE(loaded) << "system/font.xml";
        gClientFonts.mFont = &mFont;
        return loaded;
    }

    // The client's start as the game program makes it: the session, the
    // game screen current and the frame render started.
    void StartClient()
    {
        gClient.mPlayer = new SessionAccount{7, "abc123"};
        gClient.mMessageLog.Init(5);
        gGlobalState.clientMode = GlobalState::kNetworkGame;
        gCurrentScreen = &kGameScreen;
        gPendingScreen = nullptr;
        StartGameFrameRender(gApplication.mDevice);
    }

    // Leaves the game screen; false when the game was never opened.
    bool LeaveGame()
    {
        if (gApplication.mDevice == nullptr)
        {
            return false;
        }
        gCurrentScreen = nullptr;
        gPendingScreen = nullptr;
        GameScreen::Leave();
        return true;
    }

    // Takes down what OpenGame and StartClient set up, after LeaveGame.
    void CloseGame()
    {
        gApplication.mMouse = nullptr;
        gApplication.mKeyboard = nullptr;
        delete gClient.mNet;
        gClient.mNet = nullptr;
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
        mServer.StopThread();
        mClock.reset();
        delete gCamera;
        gCamera = nullptr;
        StopGameFrameRender();
        gParticleSystemManager.Clear();
        gClientFonts.mFont = nullptr;
        gApplication.mActive = false;
        gApplication.mDevice = nullptr;
        LocalMasterServerConnection::ResetConfiguration();
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        std::filesystem::current_path(mPrevious);
    }

    // The frames a condition of the game rules is given before the test
    // calls it a hang: a minute of game time at the clock's step (1800
    // frames), far more than any rule the tests wait on needs.
    static constexpr int kHangGuardFrames = int(60.0 / GameClock::kDefaultFrameStep + 0.5);

    // Frames until the condition holds, at most that many.
    template <class F> bool FramesUntil(F condition, int most = 600)
    {
        for (int frame = 0; frame < most; ++frame)
        {
            if (condition())
            {
                return true;
            }
            // As the application's loop does: a step of the clock (the
            // server's tick), this frame's input, then the frame.
            if (!mClock->Step())
            {
                ADD_FAILURE() << "the server thread did not finish a tick";
                return false;
            }
            mMouse.Update();
            mKeyboard.Update();
            GameScreen::Frame();
        }
        return condition();
    }

    // Frames until the condition holds, for what the game rules bring about
    // in their own time; the bound only guards against a hang.
    template <class F> bool FramesUntilWithinHangGuard(F condition) { return FramesUntil(condition, kHangGuardFrames); }

    void Frames(int count)
    {
        int frames = 0;
        FramesUntil([&] { return ++frames > count; });
    }

    // Joins the game and plays until the server has named the player.
    void Join()
    {
        mServer.StartThread();
        gClient.mNet = new NetLocalClient();
        // The server registers, loads its level and opens its endpoint in
        // its first ticks; the level's load is inside one step.
        ASSERT_TRUE(FramesUntil([] { return gClient.mNet->Connect("", 0, 0); }, 30))
            << "the server never opened its endpoint";
        ASSERT_TRUE(FramesUntil([] { return gGlobalState.playerCharacter != nullptr; }, 300))
            << "the server never named the player's creature";
    }

    // Runs the call with the running server's world under the server's
    // lock; false while there is none.
    bool OnServer(const std::function<void(Server&)>& call)
    {
        Server* server = mServer.mRunningServer.load();
        if (server == nullptr)
            return false;
        ScopedLock hold(server->mLock);
        if (server->mWorld == nullptr || server->mWorld->mGameMode == nullptr)
            return false;
        call(*server);
        return true;
    }
    static Creature* CreatureOnServer(Server& server, uint32_t id)
    {
        WorldObject* object = server.mWorld->GetObject(WorldId(id));
        return object != nullptr && object->mWorldId.GetType() == WorldId::CREATURE ? static_cast<Creature*>(object)
                                                                                    : nullptr;
    }

    // What the window shows, top row first; MIRELUNE_GALLERY names a folder
    // where people can look at it.
    std::vector<uint32_t> Screen(const char* name)
    {
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        EXPECT_TRUE(gApplication.mDevice->ReadPixels(pixels, width, height));
        EXPECT_EQ(width, mWidth);
        EXPECT_EQ(height, mHeight);
        if (const char* gallery = std::getenv("MIRELUNE_GALLERY"))
        {
            WriteBmpFile((std::string(gallery) + "/" + name + ".bmp").c_str(), pixels.data(), width, height);
        }
        // A short read is caught above; the callers still index a whole window.
        pixels.resize(size_t(mWidth) * mHeight);
        return pixels;
    }

    DeviceOnWindow mScreen;
    Mouse mMouse;
    Keyboard mKeyboard;
    FontDescription2 mFont;
    unsigned mWidth = 0;
    unsigned mHeight = 0;
    std::filesystem::path mPrevious;
    std::filesystem::path mFolder;
    std::string mPreviousRoot;
    // The test's clock, from OpenGame to CloseGame.
    std::optional<GameClock> mClock;
    RegisteredServer mServer;
};
