/*
 * Checks which messages HandleGameInput sends for given mouse and keyboard events, without a
 * server. A test raises events on its own mouse and keyboard, then steps a frame, which updates
 * both devices, runs the input code and returns what the capturing net client collected. The input
 * code works on globals (client, settings, camera, chat line, input state), so the fixture sets
 * them up before each test and puts them back afterwards. Messages are told apart by their first
 * byte and read back through the protocol's own message types.
 */
#include "app/application.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/gameInput.h"
#include "client/hudHooks.h"
#include "clientTestSupport.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kKeyT = 20;
constexpr int kKeyG = 34;
constexpr int kKeyF2 = 60;
constexpr int kKeyF3 = 61;
constexpr int kKeyEscape = 1;
constexpr int kKeyReturn = 28;
constexpr int kKeyLeftShift = 42;
// Seconds per input frame. Holds are counted in these steps, so 4 frames make 0.4 s and 7 frames
// make 0.7 s.
constexpr float kFrame = 0.1f;

WorldId CreatureId(uint32_t number)
{
    WorldId id;
    id.SetType(WorldId::CREATURE);
    id.SetNumber(number);
    return id;
}

// The game input of a client in a game on a world without terrain, with a
// device without a display, a game camera, and a mouse and keyboard fed as
// the window's events feed them. Every message leaves alone.
class GameInputSession : public testing::Test
{
protected:
    // The window opens first because the device comes from it, and the world must exist before its
    // teams and the player can be taken from it. The chat line and input state are reset last, so
    // nothing carries over from an earlier test.
    void SetUp() override
    {
        ASSERT_TRUE(mScreen.Open(false, 400, 300));
        gApplication.mDevice = mScreen.mDevice.get();
        gApplication.mActive = true;
        gApplication.mMouseX = 200;
        gApplication.mMouseY = 150;
        // With merging on, several messages could share one packet, and Count and TargetOf, which
        // look at the first byte alone, would miss those inside.
        gSettings.mUsePacketMerging = false;
        mNet = new CapturingNetClient();
        gClient.mNet = mNet;
        gClient.mDestination = gClient.mLastSentDestination = Vector3(0, 0, 0);
        gClient.mWaypoints.clear();
        gClient.mWorld = new World(World::kClient);
        mLight = gClient.mWorld->GetTeam("Light");
        mDark = gClient.mWorld->GetTeam("Dark");
        mPlayer = Add(1, mLight, Vector3(10.0f, 0.0f, -10.0f));
        gGlobalState.playerCharacter = mPlayer;
        gGlobalState.clientMode = GlobalState::kNetworkGame;
        gCamera = new Camera();
        gCamera->SetTarget(Vector3(10.0f, 2.0f, -10.0f));
        gChatInputLine = ChatInputLine();
        gGameInput = GameInputState();
    }
    // Input and session are let go first, while the net client, camera and device they may use
    // still exist.
    void TearDown() override
    {
        ReleaseGameInput();
        LeaveGameSession();
        delete gClient.mNet;
        gClient.mNet = nullptr;
        delete gCamera;
        gCamera = nullptr;
        gApplication.mDevice = nullptr;
        gApplication.mActive = false;
        // Settings outlive the fixture: a test that moves the move button to 1 would otherwise
        // change the buttons for the next one.
        gSettings.mUsePacketMerging = true;
        gSettings.mSelectMouseKey = 0;
        gSettings.mMoveMouseKey = 0;
        gChatInputLine = ChatInputLine();
        gGameInput = GameInputState();
    }
    Creature* Add(uint32_t number, Team* team, const Vector3& at)
    {
        Creature* creature = new Creature(gClient.mWorld);
        creature->mWorldId = CreatureId(number);
        creature->SetPosition(at);
        creature->SetTeam(team);
        gClient.mWorld->AddObject(creature);
        // Gives up the creator's reference once the world has the creature, so the returned
        // pointer is borrowed and good only as long as the world keeps it.
        creature->Release();
        return creature;
    }
    // One frame of input; what it sent, by type.
    std::vector<std::vector<uint8_t>> Frame()
    {
        // Emptied first, so the result holds this frame's messages alone. It is returned as a
        // copy, which a later frame's clear leaves intact.
        mNet->mSent.clear();
        mMouse.Update();
        mKeyboard.Update();
        HandleGameInput(&mMouse, &mKeyboard, kFrame);
        return mNet->mSent;
    }
    // Presses a key for one frame, with an optional second key (0 for none) already down. The
    // result is from the press frame; what the release frame sends is dropped.
    std::vector<std::vector<uint8_t>> PressKey(int key, int held = 0)
    {
        if (held != 0)
            mKeyboard.OnKeyEvent(held, true, false);
        mKeyboard.OnKeyEvent(key, true, false);
        const auto sent = Frame();
        mKeyboard.OnKeyEvent(key, false, false);
        if (held != 0)
            mKeyboard.OnKeyEvent(held, false, false);
        // Lets the input code see the key up, so that the next press of the same key counts as a
        // new one.
        Frame();
        return sent;
    }
    static int Count(const std::vector<std::vector<uint8_t>>& sent, int type)
    {
        int n = 0;
        for (const auto& message : sent)
            n += message[0] == type ? 1 : 0;
        return n;
    }
    // The last target message of the frame, or a default one if there was none. A check for target
    // 0 therefore needs a Count beside it to show that a message was really sent.
    static SetTargetMessage TargetOf(const std::vector<std::vector<uint8_t>>& sent)
    {
        SetTargetMessage message;
        for (const auto& bytes : sent)
        {
            if (bytes[0] != PACKET_SET_TARGET)
                continue;
            NetPacket packet = AsReceived(bytes);
            EXPECT_TRUE(message.Read(packet));
        }
        return message;
    }

    DeviceOnWindow mScreen;
    // The same object as gClient.mNet, through which TearDown deletes it.
    CapturingNetClient* mNet = nullptr;
    Mouse mMouse;
    Keyboard mKeyboard;
    Team* mLight = nullptr;
    Team* mDark = nullptr;
    Creature* mPlayer = nullptr;
};
} // namespace

// Holding the move button past half a second steers towards the cursor,
// and letting go stops; a shorter hold sends nothing of its own.
TEST_F(GameInputSession, HoldingTheMoveButtonSteersAndLettingGoStops)
{
    // One hold on each side of the half second: 4 frames reach 0.4 s and must not steer, 7 reach
    // 0.7 s and must.
    for (const auto& [frames, steers] : {std::pair{4, false}, std::pair{7, true}})
    {
        int desired = 0;
        int stops = 0;
        gClient.mDestination = gClient.mLastSentDestination = Vector3(0, 0, 0);
        mMouse.OnButton(0, true);
        for (int frame = 0; frame < frames; ++frame)
        {
            const auto sent = Frame();
            desired += Count(sent, PACKET_SET_DESIRED_POSITION);
            stops += Count(sent, PACKET_STOP_CHARACTER);
        }
        mMouse.OnButton(0, false);
        const auto released = Frame();
        // The release frame is counted too, so a steering hold must give exactly one stop over its
        // whole length.
        stops += Count(released, PACKET_STOP_CHARACTER);
        EXPECT_EQ(desired > 0, steers) << frames << " frames held";
        EXPECT_EQ(stops, steers ? 1 : 0) << frames << " frames held";
        EXPECT_EQ(gGameInput.mSteeringTime, 0.0f);
    }
}

// The game keys: engaging toggles, ally keys select allies without
// engaging, the un-target key drops the target, Enter opens the chat line.
TEST_F(GameInputSession, TheGameKeysSelectEngageAndOpenTheChat)
{
    Creature* enemy = Add(2, mDark, Vector3(20.0f, 0.0f, -10.0f));
    Creature* ally = Add(3, mLight, Vector3(12.0f, 0.0f, -10.0f));
    // The player starts out engaged, so the toggle keeps the target, clears the flag and stops the
    // creature.
    mPlayer->SetTarget(enemy, true);
    auto sent = PressKey(kKeyT);
    EXPECT_EQ(TargetOf(sent).mTarget, enemy->mWorldId.GetValue());
    EXPECT_EQ(TargetOf(sent).mFlag, 0) << "engaged, so it disengages";
    EXPECT_EQ(Count(sent, PACKET_STOP_CHARACTER), 1);

    sent = PressKey(kKeyF2);
    EXPECT_EQ(TargetOf(sent).mTarget, ally->mWorldId.GetValue());
    EXPECT_EQ(TargetOf(sent).mFlag, 0);
    // The player is on the same team but takes no ally slot: the first ally key found creature 3,
    // and the second finds nobody.
    EXPECT_EQ(Count(PressKey(kKeyF3), PACKET_SET_TARGET), 0) << "only one ally";

    sent = PressKey(kKeyEscape);
    EXPECT_EQ(Count(sent, PACKET_SET_TARGET), 1);
    EXPECT_EQ(TargetOf(sent).mTarget, 0u);

    PressKey(kKeyReturn);
    EXPECT_TRUE(gChatInputLine.mOpen);
    EXPECT_EQ(gChatInputLine.mText, "/teamSay ");
    EXPECT_EQ(Count(PressKey(kKeyT), PACKET_SET_TARGET), 0) << "keys wait while the line is open";
    // Back to a closed line, so that the next Enter opens it afresh, this time with Shift held.
    gChatInputLine = ChatInputLine();
    PressKey(kKeyReturn, kKeyLeftShift);
    EXPECT_EQ(gChatInputLine.mText, "/say ");
}

// A select click with G held pings the map for defence; with the select and
// move buttons apart, a click on nothing drops the target.
TEST_F(GameInputSession, AClickPingsTheMapWithItsKeyAndDeselectsOnNothing)
{
    // The key goes down before the button so that one frame sees both.
    mKeyboard.OnKeyEvent(kKeyG, true, false);
    mMouse.OnButton(0, true);
    auto sent = Frame();
    mMouse.OnButton(0, false);
    mKeyboard.OnKeyEvent(kKeyG, false, false);
    ASSERT_EQ(Count(sent, PACKET_MAP_PING), 1);
    for (const auto& bytes : sent)
    {
        if (bytes[0] != PACKET_MAP_PING)
            continue;
        MapPingMessage ping;
        NetPacket packet = AsReceived(bytes);
        ASSERT_TRUE(ping.Read(packet));
        EXPECT_EQ(ping.mKind, 1);
    }
    EXPECT_EQ(Count(sent, PACKET_SET_TARGET), 0) << "a ping is no deselect";
    // A frame with button and key up, so that the click below is a new press.
    Frame();

    gSettings.mMoveMouseKey = 1;
    Creature* enemy = Add(2, mDark, Vector3(20.0f, 0.0f, -10.0f));
    mPlayer->SetTarget(enemy, false);
    mMouse.OnButton(0, true);
    sent = Frame();
    mMouse.OnButton(0, false);
    EXPECT_EQ(Count(sent, PACKET_SET_TARGET), 1);
    EXPECT_EQ(TargetOf(sent).mTarget, 0u);
}

namespace
{
// The hook is a plain function pointer and can carry no state, so the count lives at file scope
// and the test zeroes it before use.
int gMenuCloses = 0;
void CountMenuClose()
{
    ++gMenuCloses;
}
} // namespace

// Once the game's world has gone, a frame of input takes the in-game menu
// down and does nothing else.
TEST_F(GameInputSession, WithoutItsWorldTheInGameMenuCloses)
{
    auto* const previous = gHudHooks.mCloseIngameMenu;
    gHudHooks.mCloseIngameMenu = CountMenuClose;
    gMenuCloses = 0;
    // With the world still there the hook must stay uncalled, which ties the later call to the
    // missing world.
    Frame();
    EXPECT_EQ(gMenuCloses, 0);
    World* world = gClient.mWorld;
    // The world is only detached, not destroyed, and is put back for TearDown. The checks in
    // between are EXPECTs, so a failed one still reaches the lines that restore the world and the
    // hook.
    gClient.mWorld = nullptr;
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(gMenuCloses, 1);
    gClient.mWorld = world;
    gHudHooks.mCloseIngameMenu = previous;
}
