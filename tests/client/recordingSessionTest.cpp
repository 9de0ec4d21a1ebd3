#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/gameScreen.h"
#include "client/playback.h"
#include "client/recording.h"
#include "creatures/creature.h"
#include "creatures/interpolationController.h"
#include "masterserver/localMasterServerConnection.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/netLocalClient.h"
#include "server/packetType.h"
#include "server/registeredServer.h"
#include "support/offlineBotSession.h"
#include "support/testPaths.h"
#include "util/gameClock.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/particleSystemManager.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct Place
{
    float x = 0.0f;
    float z = 0.0f;
    bool operator==(const Place& other) const { return x == other.x && z == other.z; }
};

// Where each creature of the client's world was at each world time the
// server reported, as its interpolation holds it.
using Track = std::map<std::pair<uint32_t, float>, Place>;

void Sample(Track& track)
{
    if (gClient.mWorld == nullptr)
        return;
    for (Creature* creature : gClient.mWorld->mCreatures)
    {
        auto* interpolation = dynamic_cast<InterpolationController*>(creature->mController);
        if (interpolation == nullptr)
            continue;
        for (const InterpolationSnapshot& snapshot : interpolation->mSnapshots)
            track[{creature->mWorldId.GetValue(), snapshot.time}] = Place{snapshot.position.x, snapshot.position.z};
    }
}

// The creatures of the client's world and where the last report put each.
std::map<uint32_t, Place> Picture()
{
    std::map<uint32_t, Place> picture;
    if (gClient.mWorld == nullptr)
        return picture;
    for (Creature* creature : gClient.mWorld->mCreatures)
    {
        auto* interpolation = dynamic_cast<InterpolationController*>(creature->mController);
        if (interpolation == nullptr || creature->mRemovedTime != -1.0f)
            continue;
        picture[creature->mWorldId.GetValue()] =
            Place{interpolation->mSnapshots[3].position.x, interpolation->mSnapshots[3].position.z};
    }
    return picture;
}

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The recording as the previous protocol version wrote it: no lifetime and
// no experience in a new creature, no instance in an action's start or end.
std::vector<uint8_t> AsVersionFive(const std::vector<uint8_t>& current)
{
    std::vector<uint8_t> out(current.begin(), current.begin() + 4);
    size_t at = 4;
    while (at + 8 <= current.size())
    {
        int32_t size;
        memcpy(&size, &current[at + 4], 4);
        std::vector<uint8_t> message(current.begin() + long(at) + 8, current.begin() + long(at) + 8 + size);
        const uint8_t type = message[0];
        if (type == PACKET_PROTOCOL_VERSION)
            message[1] = 5;
        if (type == PACKET_START_ACTION || type == PACKET_ACTION_ENDED)
            message.erase(message.begin() + 9, message.begin() + 13);
        if (type == PACKET_CREATE_CREATURE)
        {
            size_t p = 5;
            p += strlen(reinterpret_cast<const char*>(&message[p])) + 1;
            p += strlen(reinterpret_cast<const char*>(&message[p])) + 1;
            p += 9;
            message.erase(message.begin() + long(p), message.begin() + long(p) + 4);
            const uint8_t kind = message[p + 5];
            if (kind == 1 && message.size() >= 4)
                message.erase(message.end() - 4, message.end());
        }
        const int32_t newSize = int32_t(message.size());
        out.insert(out.end(), current.begin() + long(at), current.begin() + long(at) + 4);
        const auto* sizeBytes = reinterpret_cast<const uint8_t*>(&newSize);
        out.insert(out.end(), sizeBytes, sizeBytes + 4);
        out.insert(out.end(), message.begin(), message.end());
        at += 8 + size_t(size);
    }
    return out;
}

// A game folder of the test's own with one offline character, a hosted bot
// match on a shipped level, and the client in the game screen. The level's
// objects need a device to load (a window's software device serves), and
// without them the mode has no spawn places and no bots.
class RecordedSession : public testing::Test
{
protected:
    // One device for the suite: what the levels load stays cached with it.
    static void SetUpTestSuite()
    {
        sScreen = new DeviceOnWindow();
        if (!sScreen->Open(false, 320, 240))
        {
            delete sScreen;
            sScreen = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        if (sScreen == nullptr)
            return;
        // The level's sky and particle effects stay loaded for the next
        // level; they belong to this device, which goes with the suite.
        sScreen->mDevice->Release(gSkyDomeTexture);
        sScreen->mDevice->Release(gCloudTexture);
        sScreen->mDevice->Release(gSkyDomeMesh);
        gParticleSystemManager.Clear();
        delete sScreen;
        sScreen = nullptr;
    }

    void SetUp() override
    {
        if (sScreen == nullptr)
            GTEST_SKIP() << "no window for a device";
        gApplication.mDevice = sScreen->mDevice.get();
        mPrevious = fs::current_path();
        mFolder =
            mPrevious / (std::string("recording_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "localCharacters");
        for (const char* sub : {"data", "levels"})
            fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, mFolder / sub);
        // The shipped system files, but a match that starts at once: the
        // bots join only when it runs.
        const fs::path system = fs::path(MIRELUNE_TEST_GAME_DIR) / "system";
        fs::create_directory(mFolder / "system");
        for (const auto& entry : fs::directory_iterator(system))
        {
            if (entry.path().filename() != "dominationSettings.xml")
                fs::create_symlink(entry.path(), mFolder / "system" / entry.path().filename());
        }
        std::ifstream in(system / "dominationSettings.xml");
        std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t start = settings.find("startTime=\"");
        ASSERT_NE(start, std::string::npos);
        settings.replace(start, settings.find('"', start + 11) - start + 1, "startTime=\"0\"");
        std::ofstream(mFolder / "system" / "dominationSettings.xml") << settings;
        std::ofstream(mFolder / "localCharacters" / "aldric.xml")
            << "<character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" />\n";
        fs::current_path(mFolder);
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(mFolder.c_str());
        ReadyOfflineBotSession(mServer, "abc123sessionkey");
    }
    void TearDown() override
    {
        if (gApplication.mDevice == nullptr)
            return;
        GameScreen::Leave();
        gCurrentScreen = nullptr;
        gPendingScreen = nullptr;
        delete gClient.mNet;
        gClient.mNet = nullptr;
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
        mServer.StopThread();
        gSettings.mRecordGame = false;
        gSettings.mBenchmark = false;
        gGlobalState.clientMode = GlobalState::kNetworkGame;
        delete gCamera;
        gCamera = nullptr;
        LocalMasterServerConnection::ResetConfiguration();
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        fs::current_path(mPrevious);
        gApplication.mDevice = nullptr;
    }

    // Plays a bot match with the recording on until the client has seen
    // enough reports after its creature was named; the live track and the
    // last picture are kept, and the recording's path is returned.
    fs::path RecordGame(Track& live, std::map<uint32_t, Place>& last)
    {
        gSettings.mRecordGame = true;
        // The live game runs on the test's clock: each frame a step of game
        // time with one server tick before it, and the recording's times are
        // that game time.
        GameClock clock;
        gApplication.mLastFrameTime = float(clock.GetFrameStep());
        const auto frame = [&clock]
        {
            const bool stepped = clock.Step();
            GameScreen::Frame();
            return stepped;
        };
        mServer.mServerId = 0;
        mServer.StartThread();
        gClient.mNet = new NetLocalClient();
        for (int i = 0; i < 30 && !gClient.mNet->Connect("", 0, 0); ++i)
            EXPECT_TRUE(frame());
        for (int i = 0; i < 300 && gGlobalState.playerCharacter == nullptr; ++i)
            EXPECT_TRUE(frame());
        EXPECT_NE(gGlobalState.playerCharacter, nullptr) << "the server never named the player's creature";
        EXPECT_NE(gGameRecorder, nullptr);
        // Three seconds of the match as the server plays it.
        for (int i = 0; i < 90; ++i)
        {
            EXPECT_TRUE(frame());
            Sample(live);
        }
        last = Picture();
        GameScreen::Leave();
        EXPECT_EQ(gGameRecorder, nullptr);
        delete gClient.mNet;
        gClient.mNet = nullptr;
        mServer.StopThread();
        gSettings.mRecordGame = false;

        fs::path recording;
        for (const auto& entry : fs::directory_iterator(mFolder / "recordedGames"))
            recording = entry.path();
        // The date and the first free number of three digits.
        const std::string name = recording.filename().string();
        const std::string shape = "dddd-dd-dd_000.mlr";
        bool named = name.size() == shape.size();
        for (size_t i = 0; named && i < name.size(); ++i)
            named = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(name[i])) != 0 : name[i] == shape[i];
        EXPECT_TRUE(named) << recording;
        return recording;
    }

    // Plays the recording to its end, frame by frame.
    void PlayToTheEnd(const std::string& path, Track& track)
    {
        ASSERT_TRUE(StartPlayback(path.c_str()));
        EXPECT_EQ(gPendingScreen, &kGameScreen);
        gPendingScreen = nullptr;
        for (int frame = 0; frame < 20000 && gGameRecorder != nullptr && !gGameRecorder->mEnded; ++frame)
        {
            GameScreen::Frame();
            Sample(track);
        }
        ASSERT_NE(gGameRecorder, nullptr);
        EXPECT_TRUE(gGameRecorder->mEnded);
    }

    static DeviceOnWindow* sScreen;
    fs::path mPrevious;
    fs::path mFolder;
    std::string mPreviousRoot;
    RegisteredServer mServer;
};
DeviceOnWindow* RecordedSession::sScreen = nullptr;
} // namespace

TEST_F(RecordedSession, APlaybackShowsTheCreaturesWhereTheLiveGameHadThem)
{
    Track live;
    std::map<uint32_t, Place> lastLive;
    const fs::path recording = RecordGame(live, lastLive);
    ASSERT_FALSE(lastLive.empty());
    const std::vector<uint8_t> bytes = ReadFile(recording);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MLGR");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("abc123sessionkey"), std::string::npos) << "the session key was recorded";

    Track played;
    PlayToTheEnd(fs::relative(recording, mFolder).string(), played);
    EXPECT_EQ(gGlobalState.clientMode, GlobalState::kPlayback);
    EXPECT_EQ(gGlobalState.playerCharacter, nullptr);
    ASSERT_NE(gCamera, nullptr);
    EXPECT_TRUE(gCamera->mPlayback);
    // The camera followed the recorded keys.
    EXPECT_GT(static_cast<PlaybackCamera*>(gCamera)->mKeys[3].time, 0.0f);

    // At every reported time both saw, each creature stood in the same place.
    size_t common = 0;
    for (const auto& [key, place] : live)
    {
        auto found = played.find(key);
        if (found == played.end())
            continue;
        ++common;
        EXPECT_EQ(found->second.x, place.x) << "creature " << key.first << " at " << key.second;
        EXPECT_EQ(found->second.z, place.z) << "creature " << key.first << " at " << key.second;
    }
    EXPECT_GE(common, 20u);
    EXPECT_GE(common * 2, live.size()) << "the playback saw too few of the live game's reports";
    // And at the end the same creatures stand where the live game left them.
    EXPECT_EQ(Picture(), lastLive);

    GameScreen::Leave();
    EXPECT_EQ(gGameRecorder, nullptr);
    EXPECT_EQ(gGlobalState.clientMode, GlobalState::kNetworkGame);
}

TEST_F(RecordedSession, SeekingLandsOnTheStateOfThatTimeAndAnOlderRecordingPlaysTheSame)
{
    Track live;
    std::map<uint32_t, Place> lastLive;
    const fs::path recording = RecordGame(live, lastLive);
    const std::string path = fs::relative(recording, mFolder).string();

    // Played straight: the state one and two seconds after the identity.
    ASSERT_TRUE(StartPlayback(path.c_str()));
    gPendingScreen = nullptr;
    GameScreen::Frame();
    ASSERT_TRUE(gGameRecorder->mStarted);
    const float begin = gGameRecorder->mClock;
    auto playUntil = [](float clock)
    {
        for (int frame = 0; frame < 5000 && gGameRecorder->mClock < clock && !gGameRecorder->mEnded; ++frame)
            GameScreen::Frame();
        return gGameRecorder->mClock;
    };
    const float first = playUntil(begin + 1.0f);
    const std::map<uint32_t, Place> atFirst = Picture();
    const float second = playUntil(begin + 2.0f);
    const std::map<uint32_t, Place> atSecond = Picture();
    ASSERT_FALSE(atFirst.empty());
    ASSERT_NE(atFirst, atSecond) << "nothing moved between the two times";

    // Back to the first time, forward to the second.
    ASSERT_TRUE(SeekPlayback(first));
    EXPECT_FLOAT_EQ(gGameRecorder->mClock, first);
    EXPECT_EQ(Picture(), atFirst);
    ASSERT_TRUE(SeekPlayback(second));
    EXPECT_EQ(Picture(), atSecond);
    // Back to before the identity: the world as it was when the player's
    // creature was named.
    ASSERT_TRUE(SeekPlayback(0.0f));
    EXPECT_FLOAT_EQ(gGameRecorder->mClock, begin);
    // Played on to the end after the seeks, it ends as the live game did.
    for (int frame = 0; frame < 20000 && !gGameRecorder->mEnded; ++frame)
        GameScreen::Frame();
    EXPECT_EQ(Picture(), lastLive);
    GameScreen::Leave();

    // The same game written by the previous protocol version converts and
    // plays to the same end.
    const std::vector<uint8_t> olderBytes = AsVersionFive(ReadFile(recording));
    std::ofstream(mFolder / "recordedGames" / "older.mlr", std::ios::binary)
        .write(reinterpret_cast<const char*>(olderBytes.data()), std::streamsize(olderBytes.size()));
    Track older;
    PlayToTheEnd("recordedGames/older.mlr", older);
    ASSERT_EQ(gGameRecorder->mConverters.size(), 1u);
    EXPECT_EQ(Picture(), lastLive);
}
