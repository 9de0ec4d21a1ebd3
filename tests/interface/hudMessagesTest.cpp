/*
 * Feeds server messages straight into the client and checks what the HUD makes of them, with no
 * running server. A test writes a message into the shared packet, Dispatch hands it to the client,
 * and the result can be read from the HUD's global pointers on the next line. The fixture sets
 * those globals up in order: the level, its creatures, the message naming the player, then the HUD
 * hooks and two HUD elements made by hand. The last test sends the naming message again with the
 * hooks and a manager in place, which builds the whole HUD.
 */
#include "app/settings.h"
#include "client/client.h"
#include "client/clientTestSupport.h"
#include "client/floatingTextOverlay.h"
#include "client/screen.h"
#include "creatures/creature.h"
#include "interface/gameHud.h"
#include "interface/guiEffectsList.h"
#include "interface/guiPlayerBars.h"
#include "interface/guiTimers.h"
#include "interface/hudHooks.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "support/testPaths.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Both screen globals point at this one object during a test, so they are non-null although the
// members set here are null.
const Screen kScreenStandIn = {nullptr, nullptr, nullptr, nullptr, nullptr};

// The id packs type and number into the 32-bit form that messages carry, so a test can name
// creature 3 without holding its pointer.
uint32_t CreatureId(uint32_t number)
{
    WorldId id;
    id.SetType(WorldId::CREATURE);
    id.SetNumber(number);
    return id.GetValue();
}

// The bytes are put into a fresh packet, so the client reads it from the start as it would a
// received one, and the caller's message stays as it was.
void Dispatch(const NetPacket& message)
{
    NetPacket copy = message;
    NetPacket packet;
    packet.SetBytes(copy.GetMessageBytes(), copy.GetSize());
    gClient.HandlePacket(packet);
}

// A client on a shipped level with its player's creature and another one,
// and the HUD's effects list and timers standing in the manager.
class HudMessages : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = fs::current_path();
        // The folder is named after the running test, so no two tests of this fixture share one.
        // It stays on disk afterwards; the next run removes it first, because making the links
        // would fail where they already exist. Removing it deletes the links, not the game content
        // behind them.
        mFolder = mPrevious / (std::string("hud_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        for (const char* sub : {"data", "levels", "system"})
            fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, mFolder / sub);
        fs::current_path(mFolder);
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(mFolder.c_str());
        // Owned through gClient.mNet, which TearDown deletes; mNet only keeps the derived type at
        // hand for reading what was sent.
        mNet = new CapturingNetClient();
        gClient.mNet = mNet;
        gSettings.mUsePacketMerging = false;
        gGlobalState.clientMode = GlobalState::kNetworkGame;
        gStartScreen = &kScreenStandIn;
        gMessageScreen = &kScreenStandIn;
        gFloatingTextOverlay = new FloatingTextOverlay(nullptr);
        TextMessage{"crossing"}.Write(mMessage, PACKET_LOAD_LEVEL);
        Dispatch(mMessage);
        ASSERT_NE(gClient.mWorld, nullptr);

        // Both creatures need the world loaded above, and creature 3 must exist before the message
        // below names it as the player's.
        mPlayer = Create(3, "Aldric");
        mOther = Create(4, "");
        ThisIsYouMessage you;
        you.mId = CreatureId(3);
        // A world time of 40 puts the countdowns that end at 60 in the future.
        you.mWorldTime = 40.0f;
        you.Write(mMessage);
        Dispatch(mMessage);
        ASSERT_EQ(gGlobalState.playerCharacter, mPlayer);

        InstallHudHooks();
        gGUIEffectsList = new GUIEffectsList(&mManager, "EffectsList", Rect(900, 10, 964, 74), nullptr);
        gGUITimers = new GUITimers(&mManager, "Timers", Rect(0, 0, 0, 0), nullptr);
    }
    void TearDown() override
    {
        // Both elements go, and their globals become null, before the session is left, so that
        // leaving it finds no HUD elements of the fixture.
        for (GUIElement2** element :
             {reinterpret_cast<GUIElement2**>(&gGUIEffectsList), reinterpret_cast<GUIElement2**>(&gGUITimers)})
        {
            (*element)->Destroy();
            (*element)->Release();
            *element = nullptr;
        }
        LeaveGameSession();
        // The game camera the identity message made.
        delete gCamera;
        gCamera = nullptr;
        delete gClient.mNet;
        gClient.mNet = nullptr;
        delete gFloatingTextOverlay;
        gFloatingTextOverlay = nullptr;
        gStartScreen = nullptr;
        gMessageScreen = nullptr;
        gPendingScreen = nullptr;
        gSettings.mUsePacketMerging = true;
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        fs::current_path(mPrevious);
    }

    // Returns null when the message left no such object in the world. The number also spaces the
    // creatures out: 3 stands at x = 23 and 4 at x = 24.
    Creature* Create(uint32_t number, const char* name)
    {
        CreateCreatureMessage message;
        message.mId = CreatureId(number);
        message.mFile = "data/creatures/reaver.xml";
        message.mTeam = "Light";
        message.mPosition = PackedPosition::From(Vector3(20.0f + float(number), 0.0f, -20.0f), 0.5f);
        message.mStatusFirst = 0x05;
        message.mStatusSecond = 0x0D;
        message.mHealth = 255;
        // The name decides the kind: "Aldric" makes a player, an empty string another creature. It
        // must not be null, since its first character is read.
        message.mKind = name[0] != 0 ? CreateCreatureMessage::kPlayer : CreateCreatureMessage::kOther;
        message.mName = name;
        message.Write(mMessage);
        Dispatch(mMessage);
        WorldObject* object = gClient.mWorld->GetObject(WorldId(CreatureId(number)));
        return object != nullptr ? static_cast<Creature*>(object) : nullptr;
    }
    // One key serves as both the timer's key and its text's key. The end time is passed on
    // unchecked, so a test can send a NaN.
    void SendTimer(uint32_t number, const char* key, float endTime)
    {
        AddTimerMessage message;
        message.mId = CreatureId(number);
        message.mTimerKey = key;
        message.mTextKey = key;
        message.mEndTime = endTime;
        message.Write(mMessage);
        Dispatch(mMessage);
    }

    fs::path mPrevious;
    fs::path mFolder;
    std::string mPreviousRoot;
    CapturingNetClient* mNet = nullptr;
    // Reused for every message, so each one must be dispatched before the next is written.
    NetPacket mMessage;
    GUIManager2 mManager;
    Creature* mPlayer = nullptr;
    Creature* mOther = nullptr;
};
} // namespace

TEST_F(HudMessages, EffectsOfEveryCreatureReachTheListAndEndThere)
{
    IdTextMessage{CreatureId(3), "Burning"}.Write(mMessage, PACKET_ADD_EFFECT);
    Dispatch(mMessage);
    IdTextMessage{CreatureId(4), "Burning"}.Write(mMessage, PACKET_ADD_EFFECT);
    Dispatch(mMessage);
    // A name no effect has creates nothing, on the creature or in the list.
    IdTextMessage{CreatureId(3), "NoSuchEffect"}.Write(mMessage, PACKET_ADD_EFFECT);
    Dispatch(mMessage);
    ASSERT_EQ(gGUIEffectsList->GetEntries().size(), 2u);
    EXPECT_EQ(gGUIEffectsList->GetEntries()[0]->mOwner, mPlayer->mWorldId);
    EXPECT_EQ(gGUIEffectsList->GetEntries()[0]->mClass, GUIEffectsList::kHarmful);
    EXPECT_EQ(gGUIEffectsList->GetEntries()[1]->mOwner, mOther->mWorldId);

    IdTextMessage{CreatureId(3), "Burning"}.Write(mMessage, PACKET_REMOVE_EFFECT);
    Dispatch(mMessage);
    // Removal marks the entry as ending but leaves it in the list, so the indices still hold. The
    // other creature's effect of the same name runs on.
    EXPECT_TRUE(gGUIEffectsList->GetEntries()[0]->mEnding);
    EXPECT_FALSE(gGUIEffectsList->GetEntries()[1]->mEnding);
}

TEST_F(HudMessages, OnlyThePlayersWellFormedCountdownsAreShown)
{
    // Two countdowns that must be refused: one belongs to the other creature, the next has no
    // valid end time.
    SendTimer(4, "core.respawn", 60.0f);
    SendTimer(3, "core.respawn", std::nanf(""));
    EXPECT_TRUE(gGUITimers->GetEntries().empty());
    SendTimer(3, "core.respawn", 60.0f);
    ASSERT_EQ(gGUITimers->GetEntries().size(), 1u);
    EXPECT_TRUE(gGUITimers->HasTimer("core.respawn"));
    EXPECT_FLOAT_EQ(gGUITimers->GetEntries()[0]->mEndTime, 60.0f);
    const std::string text = gGUITimers->GetEntries()[0]->mText.GetText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), ' ');

    IdTextMessage{CreatureId(3), "core.respawn"}.Write(mMessage, PACKET_REMOVE_TIMER);
    Dispatch(mMessage);
    EXPECT_TRUE(gGUITimers->GetEntries()[0]->mEnding);
}

// The server naming the player's creature builds the HUD; its option
// messages add and withdraw buttons by key, a click sends the key back, and
// leaving the game takes the HUD down.
TEST_F(HudMessages, TheHudFollowsTheServersIdentityAndOptionsAndEndsWithTheGame)
{
    // The HUD built below overwrites both globals, so the fixture's own elements are kept here and
    // put back at the end for TearDown to release.
    GUIEffectsList* fixtureList = gGUIEffectsList;
    GUITimers* fixtureTimers = gGUITimers;
    GUIManager2* savedManager = gGlobalState.guiManager;
    gGlobalState.guiManager = &mManager;
    ThisIsYouMessage you;
    you.mId = CreatureId(3);
    you.mWorldTime = 41.0f;
    you.Write(mMessage);
    Dispatch(mMessage);
    ASSERT_NE(gGUIPlayerBars, nullptr);
    EXPECT_NE(gGUIEffectsList, fixtureList);

    // An option may arrive with two texts or one, and the first is its key. Two are added and
    // "respawn" is withdrawn, which leaves "surrender" alone.
    TwoTextMessage{"respawn", "ignored"}.Write(mMessage, PACKET_ADD_OPTION);
    Dispatch(mMessage);
    TextMessage{"surrender"}.Write(mMessage, PACKET_ADD_OPTION);
    Dispatch(mMessage);
    TextMessage{"respawn"}.Write(mMessage, PACKET_REMOVE_OPTION);
    Dispatch(mMessage);
    ASSERT_EQ(gOptionButtons.size(), 1u);
    EXPECT_EQ(std::string(gOptionButtons[0]->GetName()), "surrender");

    // Drops what was sent earlier, so the single packet counted below is the click's.
    mNet->mSent.clear();
    // The button goes at once, without waiting for an answer from the server.
    OnOptionButton(gOptionButtons[0]);
    EXPECT_TRUE(gOptionButtons.empty());
    ASSERT_EQ(mNet->mSent.size(), 1u);
    NetPacket sent;
    sent.SetBytes(mNet->mSent[0].data(), unsigned(mNet->mSent[0].size()));
    TextMessage chosen;
    EXPECT_EQ(sent.GetType(), PACKET_OPTION_CHOSEN);
    ASSERT_TRUE(chosen.Read(sent));
    EXPECT_EQ(chosen.mText, "surrender");

    // Must come before the fixture's elements are put back, or it would act on those instead of
    // the HUD built here. TearDown leaves the session a second time.
    LeaveGameSession();
    EXPECT_EQ(gGUIPlayerBars, nullptr);
    EXPECT_EQ(gGUIEffectsList, nullptr);
    gGlobalState.guiManager = savedManager;
    gGUIEffectsList = fixtureList;
    gGUITimers = fixtureTimers;
}
