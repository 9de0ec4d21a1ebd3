/*
 * Runs whole game frames over an empty client world and checks what each one leaves in the
 * globals: the pending screen, the world's frame counter, the message log, the chat line, the
 * camera and the renderer's state. Key events and server messages are queued first, and the next
 * frame takes them. What the client sends is caught by a capturing net client and read back.
 * Because the state is global, the fixture sets it up before each test and takes it down after.
 */
#include "client/gameScreen.h"
#include "app/application.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/frameDebugModes.h"
#include "client/hudHooks.h"
#include "client/renderer.h"
#include "client/screen.h"
#include "clientTestSupport.h"
#include "creatures/creature.h"
#include "platform/input/keyboard.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
constexpr int kGrave = 41;
constexpr int kEscape = 1;
constexpr int kReturn = 28;
constexpr int kV = 47;
constexpr int kB = 48;
constexpr int kSysRq = 183;
constexpr int kLeftShift = 42;
constexpr int kUp = 200;

// Only its address is looked at: leaving the session must ask for this very screen. All its fields
// are null.
const Screen kStandIn = {nullptr, nullptr, nullptr, nullptr, nullptr};

// The game screen over an empty client world in the level editor's mode
// (its messages land in the message log), with a keyboard of its own.
class GameFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        mKeyboard = std::make_unique<Keyboard>();
        gApplication.mKeyboard = mKeyboard.get();
        gApplication.mLastFrameTime = 0.02f;
        mNet = new CapturingNetClient();
        gClient.mNet = mNet;
        gClient.mWorld = new World(World::kClient);
        gClient.mMessageLog.Init(5);
        gGlobalState.clientMode = GlobalState::kEditing;
        gStartScreen = &kStandIn;
        gPendingScreen = nullptr;
        // Mode 2 shows nothing, and one press of V takes it to 0, so a test can tell from this
        // number whether a key got through.
        gRenderInfoMode = 2;
        gChatInputLine = ChatInputLine();
    }
    void TearDown() override
    {
        // The session is left while the net client and the keyboard are still in place; their
        // pointers are cleared only afterwards.
        LeaveGameSession();
        delete gClient.mNet;
        gClient.mNet = nullptr;
        gApplication.mKeyboard = nullptr;
        gStartScreen = nullptr;
        gPendingScreen = nullptr;
        gSettings.mEditMode = false;
        gGlobalState.clientMode = GlobalState::kNetworkGame;
    }
    // Down and up both come before the one update, so the next frame sees a press of a key that is
    // already up. A key that has to stay held during the frame goes through OnKeyEvent directly.
    void Press(int key)
    {
        mKeyboard->OnKeyEvent(key, true, false);
        mKeyboard->OnKeyEvent(key, false, false);
        mKeyboard->Update();
    }
    void Frame()
    {
        // The keyboard moves on after the frame, so a press meant for this frame is not taken
        // again by the next one.
        GameScreen::Frame();
        mKeyboard->Update();
    }
    std::string Newest() const { return gClient.mMessageLog.GetLines()[0].mText; }

    std::unique_ptr<Keyboard> mKeyboard;
    CapturingNetClient* mNet = nullptr;
};
} // namespace

TEST_F(GameFrame, AScreenAskedForByAMessageEndsTheFrameBeforeTheWorldMoves)
{
    // An ordinary frame first shows that the counter does move, from 0 to 1; the frame that reads
    // the leave message must then keep it at 1.
    Frame();
    const uint64_t frames = gClient.mWorld->mFrameCounter;
    EXPECT_EQ(frames, 1u);
    DisconnectMessage leave;
    NetPacket packet;
    leave.Write(packet);
    mNet->Queue(packet);
    Frame();
    EXPECT_EQ(gPendingScreen, &kStandIn);
    EXPECT_EQ(gClient.mWorld->mFrameCounter, frames) << "the world did not move on";
}

TEST_F(GameFrame, TheInfoModeStartsHiddenAndCyclesFromTheFrameRate)
{
    // The fourth press shows that the cycle wraps round to the frame rate.
    const char* expected[] = {"Render mode: fps", "Render mode: extended debug", "Render mode: nothing",
                              "Render mode: fps"};
    for (const char* text : expected)
    {
        Press(kV);
        Frame();
        EXPECT_EQ(Newest(), text);
    }
    // Bounding volumes only with the editing switch.
    Press(kB);
    Frame();
    // The newest line is still the one from V, so B has logged nothing.
    EXPECT_EQ(Newest(), "Render mode: fps");
    gSettings.mEditMode = true;
    Press(kB);
    Frame();
    EXPECT_EQ(Newest(), "Bounding volumes: object spheres");
}

TEST_F(GameFrame, TheChatLineOpensWithTheGraveKeyAndClosesWithEscapeOrSends)
{
    Press(kGrave);
    Frame();
    EXPECT_TRUE(gChatInputLine.mOpen);
    // Characters arrive through OnAppChar, apart from the key events, so the test feeds both
    // paths.
    OnAppChar('h');
    OnAppChar('i');
    Press(kV);
    Frame();
    EXPECT_EQ(gRenderInfoMode, 2) << "keys go to the line while it is open";
    Press(kEscape);
    Frame();
    EXPECT_FALSE(gChatInputLine.mOpen);
    // Escape drops the typed "hi" as well as closing the line.
    EXPECT_EQ(gChatInputLine.mText, "");

    // Return sends the line.
    Creature* player = new Creature(gClient.mWorld);
    WorldId id;
    id.SetType(WorldId::CREATURE);
    id.SetNumber(5);
    player->mWorldId = id;
    gClient.mWorld->AddObject(player);
    // The world holds its own reference, so the creator's can go at once and the plain pointer
    // stays good while the creature is in the world.
    player->Release();
    gGlobalState.playerCharacter = player;
    // With merging on, the line travels inside one batch packet, which is split again below.
    gSettings.mUsePacketMerging = true;
    Press(kGrave);
    Frame();
    OnAppChar('g');
    OnAppChar('o');
    // Cleared so that the count below covers only the frame that sends the line.
    mNet->mSent.clear();
    // V in the same frame as the Return that sends: a key of the line's.
    mKeyboard->OnKeyEvent(kReturn, true, false);
    mKeyboard->OnKeyEvent(kV, true, false);
    mKeyboard->Update();
    Frame();
    EXPECT_EQ(gRenderInfoMode, 2) << "keys wait while the line was just sent";
    EXPECT_FALSE(gChatInputLine.mOpen);
    EXPECT_TRUE(gChatInputLine.mJustSent);
    ASSERT_EQ(mNet->mSent.size(), 1u) << "the frame's flush sent the batch";
    NetPacket batch = AsReceived(mNet->mSent[0]);
    ASSERT_EQ(batch.GetType(), PACKET_BATCH);
    // A line that is no command of the client's goes to the server as typed.
    std::string said;
    // The type is checked before reading, as a batch can carry other messages beside the chat
    // line.
    SplitBatch(batch,
               [&](NetPacket& entry)
               {
                   TextMessage line;
                   if (entry.GetType() == PACKET_CHAT_LINE && line.Read(entry))
                       said = line.mText;
               });
    EXPECT_EQ(said, "go");
    // Both keys are still down from the sending frame; they are let go so that V counts as a new
    // press, taking the mode from 2 to 0.
    mKeyboard->OnKeyEvent(kReturn, false, false);
    mKeyboard->OnKeyEvent(kV, false, false);
    Press(kV);
    Frame();
    EXPECT_EQ(gRenderInfoMode, 0) << "the next frame takes keys again";
}

TEST_F(GameFrame, TheGameCameraFollowsThePlayersCreatureAndLosesItsShake)
{
    Camera camera;
    camera.mShake = 0.7f;
    Camera* previous = gCamera;
    // The camera is a local, so the previous pointer has to be put back before the test ends.
    gCamera = &camera;
    Creature* player = new Creature(gClient.mWorld);
    WorldId id;
    id.SetType(WorldId::CREATURE);
    id.SetNumber(6);
    player->mWorldId = id;
    player->mPosition = Vector3(12.0f, 3.0f, -14.0f);
    player->mAttributes[ATTRIBUTE_HEIGHT] = 1.75f;
    gClient.mWorld->AddObject(player);
    player->Release();
    gGlobalState.playerCharacter = player;
    gGlobalState.clientMode = GlobalState::kNetworkGame;

    gGlobalState.gameCameraActive = 0;
    Frame();
    // The shake goes even while the camera is not following.
    EXPECT_FLOAT_EQ(camera.mShake, 0.0f);
    EXPECT_FLOAT_EQ(camera.mTarget.x, 0.0f) << "not following yet";
    // Not following, the arrow keys move the camera over the ground: five
    // units a second, twenty with Shift.
    for (const bool shift : {false, true})
    {
        SCOPED_TRACE(shift);
        const Vector3 from = camera.GetTarget();
        if (shift)
            mKeyboard->OnKeyEvent(kLeftShift, true, false);
        mKeyboard->OnKeyEvent(kUp, true, false);
        mKeyboard->Update();
        Frame();
        mKeyboard->OnKeyEvent(kUp, false, false);
        mKeyboard->OnKeyEvent(kLeftShift, false, false);
        mKeyboard->Update();
        const Vector3 moved = camera.GetTarget() - from;
        const Vector3 forward = camera.GetFlatForward();
        // With a frame of 0.02 seconds the step is 5 * 0.02 = 0.1 units, or 20 * 0.02 = 0.4 with
        // Shift.
        const float step = (shift ? 20.0f : 5.0f) * gApplication.mLastFrameTime;
        EXPECT_NEAR(moved.x, forward.x * step, 1e-4f);
        EXPECT_NEAR(moved.z, forward.z * step, 1e-4f);
    }
    // Until the server has placed the creature the frame ends after the
    // game input: the camera neither follows nor moves.
    player->mPosition = Vector3(0.0f, 3.0f, 0.0f);
    // Zero x and z mark the creature as not placed; its y of 3 makes no difference.
    const Vector3 unplaced = camera.GetTarget();
    mKeyboard->OnKeyEvent(kUp, true, false);
    mKeyboard->Update();
    Frame();
    mKeyboard->OnKeyEvent(kUp, false, false);
    mKeyboard->Update();
    EXPECT_EQ(camera.GetTarget(), unplaced);
    player->mPosition = Vector3(12.0f, 3.0f, -14.0f);

    gGlobalState.gameCameraActive = 1;
    Frame();
    EXPECT_FLOAT_EQ(camera.mTarget.x, 12.0f);
    // The camera aims at the top of the creature: y 3 plus height 1.75 gives 4.75.
    EXPECT_FLOAT_EQ(camera.mTarget.y, 4.75f);
    EXPECT_FLOAT_EQ(camera.mTarget.z, -14.0f);
    gGlobalState.gameCameraActive = 0;
    gCamera = previous;
}

// Each game frame stops the front end's music, lets the clouds drift with
// the wind by the frame's step, and takes SysRq with Shift as a picture
// without the interface, saved once the next frame is drawn.
TEST_F(GameFrame, TheFrameStopsTheMenuMusicDriftsTheCloudsAndTakesAShotWithoutTheInterface)
{
    // Being static, the counter can be used by the hook without a capture; it is zeroed by hand in
    // case the test runs again.
    static int sStops;
    sStops = 0;
    const HudHooks saved = gHudHooks;
    gHudHooks.mStopMenuMusic = [] { ++sStops; };
    const Vector3 before = gRendererState.mCloudOffset;
    Frame();
    EXPECT_EQ(sStops, 1);
    const Vector3 drift = gRendererState.mCloudOffset - before;
    EXPECT_NEAR(drift.x, gWindDirection.x * gApplication.mLastFrameTime, 1e-4f);
    EXPECT_NEAR(drift.z, gWindDirection.z * gApplication.mLastFrameTime, 1e-4f);
    // Without wind the two checks above would pass with clouds that stand still.
    EXPECT_GT(std::fabs(drift.x) + std::fabs(drift.z), 0.0f);
    gHudHooks = saved;

    gScreenshotWithoutInterface = false;
    // Shift stays down through the frame; the update inside Press takes in both keys.
    mKeyboard->OnKeyEvent(kLeftShift, true, false);
    Press(kSysRq);
    Frame();
    mKeyboard->OnKeyEvent(kLeftShift, false, false);
    mKeyboard->Update();
    EXPECT_TRUE(gScreenshotWithoutInterface);
    // No further frame runs here, so the flag is cleared by hand.
    gScreenshotWithoutInterface = false;
}
