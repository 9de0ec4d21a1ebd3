#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/floatingTextOverlay.h"
#include "client/gameScreen.h"
#include "client/hudHooks.h"
#include "client/screen.h"
#include "clientTestSupport.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/interpolationController.h"
#include "creatures/team.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "support/testPaths.h"
#include "util/crc32.h"
#include "util/log.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// CollectingSink is a plain function with no state of its own, so its lines live here. Tests clear
// them whenever they start a new count.
std::vector<std::string> gLines;
LogSink gPreviousSink = nullptr;
void CollectingSink(const char* line)
{
    gLines.push_back(line);
}
// Counts lines, not occurrences, and matches any part of a line: a text ending in "message 5"
// would also match a line that says "message 57".
size_t LinesWith(const char* text)
{
    size_t count = 0;
    for (const std::string& line : gLines)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Every member is null, so these two serve only as addresses to compare gPendingScreen with.
const Screen kStartScreenStandIn = {nullptr, nullptr, nullptr, nullptr, nullptr};
const Screen kMessageScreenStandIn = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Messages carry an id as one value with the type inside it, so a bare number would not name a
// creature.
uint32_t CreatureId(uint32_t number)
{
    WorldId id;
    id.SetType(WorldId::CREATURE);
    id.SetNumber(number);
    return id.GetValue();
}

// Only the bytes and their count are carried over, so a reader gets nothing else from the packet
// that was written.
NetPacket Received(const NetPacket& message)
{
    NetPacket copy(message);
    const unsigned char* bytes = copy.GetMessageBytes();
    NetPacket packet;
    packet.SetBytes(bytes, copy.GetSize());
    return packet;
}

// HandlePacket gets a fresh packet on each call, which lets a test send the same message many
// times.
void Dispatch(const NetPacket& message)
{
    NetPacket packet = Received(message);
    gClient.HandlePacket(packet);
}

// A client that has loaded a shipped level from the server's message, with
// the log collected and stand-ins for the front end's screens.
class ClientDispatch : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = fs::current_path();
        // The folder carries the test's name, so two tests of this fixture never share one.
        mFolder =
            mPrevious / (std::string("dispatch_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // A link left from an earlier run would make create_directory_symlink throw. remove_all
        // deletes the links themselves and does not follow them into the shipped folders.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        for (const char* sub : {"data", "levels", "system"})
            fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, mFolder / sub);
        fs::current_path(mFolder);
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(mFolder.c_str());

        // Both pointers name one object. TearDown deletes it through gClient.mNet, so mNet must
        // not be deleted as well.
        mNet = new CapturingNetClient();
        gClient.mNet = mNet;
        gClient.mMessageLog.Init(5);
        // The tests look at sent messages one by one, by their count and first byte, so merging is
        // switched off before anything is sent.
        gSettings.mUsePacketMerging = false;
        gGlobalState.clientMode = GlobalState::kNetworkGame;
        gStartScreen = &kStartScreenStandIn;
        gMessageScreen = &kMessageScreenStandIn;
        gPendingScreen = nullptr;
        gFloatingTextOverlay = new FloatingTextOverlay(nullptr);

        // The level is loaded through the same path as every other message. If no world results,
        // the ASSERT keeps the test body from running, since it would use a null mWorld.
        TextMessage{"crossing"}.Write(mMessage, PACKET_LOAD_LEVEL);
        Dispatch(mMessage);
        ASSERT_NE(gClient.mWorld, nullptr);
        // The sink goes in after the load, so lines logged while loading do not count in a test.
        gLines.clear();
        gPreviousSink = GetLogSink();
        SetLogSink(CollectingSink);
    }
    void TearDown() override
    {
        SetLogSink(gPreviousSink);
        // The session is left while the net client and the overlay still exist; they are deleted
        // only afterwards.
        LeaveGameSession();
        delete gClient.mNet;
        gClient.mNet = nullptr;
        delete gFloatingTextOverlay;
        gFloatingTextOverlay = nullptr;
        gStartScreen = nullptr;
        gMessageScreen = nullptr;
        gPendingScreen = nullptr;
        gSettings.mUsePacketMerging = true;
        // Some tests switch to kEditing, so the mode is set back here for whatever runs next.
        gGlobalState.clientMode = GlobalState::kNetworkGame;
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        fs::current_path(mPrevious);
    }

    // Goes through a real creation message and then looks the creature up, so the result is null
    // if the client did not make it. A non-empty name makes it a player's creature, an empty one
    // any other kind. The position is packed together with a rotation of 0.5, and mMessage is
    // overwritten.
    Creature* Create(uint32_t number, const char* team, float x, float z, const char* name = "")
    {
        CreateCreatureMessage message;
        message.mId = CreatureId(number);
        message.mFile = "data/creatures/reaver.xml";
        message.mTeam = team;
        message.mPosition = PackedPosition::From(Vector3(x, 0.0f, z), 0.5f);
        message.mStatusFirst = 0x05; // alive, standing, visible
        message.mStatusSecond = 0x0D;
        message.mHealth = 255;
        message.mKind = name[0] != 0 ? CreateCreatureMessage::kPlayer : CreateCreatureMessage::kOther;
        message.mName = name;
        message.Write(mMessage);
        Dispatch(mMessage);
        return Find(number);
    }
    // The cast needs no check because the id is built with the CREATURE type. An unknown number
    // gives null; mWorld itself must not be null.
    Creature* Find(uint32_t number)
    {
        WorldObject* object = gClient.mWorld->GetObject(WorldId(CreatureId(number)));
        return object != nullptr ? static_cast<Creature*>(object) : nullptr;
    }

    fs::path mPrevious;
    fs::path mFolder;
    std::string mPreviousRoot;
    CapturingNetClient* mNet = nullptr;
    // Scratch packet, written anew for each message, so it holds only the last one.
    NetPacket mMessage;
};
} // namespace

// The level load in SetUp has already sent the answer checked first. Each bad name then tries
// another way out of the levels folder: a parent at the start, in the middle or alone, a
// backslash, an absolute path and an empty name. An unchanged world pointer shows that no reload
// took place.
TEST_F(ClientDispatch, TheLevelLoadTellsTheServerAndAPathOutsideTheLevelsIsRefused)
{
    ASSERT_FALSE(mNet->mSent.empty());
    EXPECT_EQ(mNet->mSent.back()[0], PACKET_LEVEL_LOADED);
    World* loaded = gClient.mWorld;
    for (const char* name : {"../system", "crossing/../vale", "..", "levels\\crossing", "/etc", ""})
    {
        SCOPED_TRACE(name);
        // Cleared for each name, so the count of one below belongs to this name alone.
        gLines.clear();
        TextMessage{name}.Write(mMessage, PACKET_LOAD_LEVEL);
        Dispatch(mMessage);
        EXPECT_EQ(gClient.mWorld, loaded) << "the running game stays";
        EXPECT_EQ(LinesWith("dropped server message 0"), 1u);
    }
}

// The snapshot names only the first of two creatures, so one dispatch shows both what a listed
// creature gets and what an unlisted one gets.
TEST_F(ClientDispatch, CreaturesAppearAndSnapshotsMoveThemAndHoldTheOthers)
{
    Creature* mover = Create(1, "Light", 20.0f, -20.0f);
    Creature* still = Create(2, "Dark", 30.0f, -30.0f);
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(still, nullptr);
    // Positions and rotation travel packed, so they are compared within a tolerance and not
    // exactly.
    EXPECT_NEAR(mover->mPosition.x, 20.0f, 0.001f);
    EXPECT_NEAR(mover->mPosition.z, -20.0f, 0.001f);
    EXPECT_NEAR(mover->mRotation, 0.5f, 0.001f);
    EXPECT_STREQ(mover->mTeam->GetName(), "Light");

    const double now = gClient.mWorld->mTime;
    WorldSnapshotMessage snapshot;
    // The two snapshots lie on either side of the clock's tolerance: a difference of 0.07 s is
    // ignored, while 0.08 s moves mRawTime to the snapshot's time.
    snapshot.mWorldTime = float(now + 0.07);
    WorldSnapshotMessage::Entry entry;
    entry.mId = CreatureId(1);
    entry.mPosition = PackedPosition::From(Vector3(21.0f, 0.0f, -22.0f), 1.0f);
    entry.mStatus = 0x07; // walking
    entry.mHealth = 255;
    snapshot.mEntries.push_back(entry);
    snapshot.Write(mMessage);
    Dispatch(mMessage);
    EXPECT_DOUBLE_EQ(gClient.mWorld->mRawTime, now) << "0.07 s off leaves the clock alone";

    auto* moving = dynamic_cast<InterpolationController*>(mover->mController);
    auto* standing = dynamic_cast<InterpolationController*>(still->mController);
    ASSERT_NE(moving, nullptr);
    ASSERT_NE(standing, nullptr);
    // Slot 3 holds the newest snapshot, here the one just dispatched.
    EXPECT_NEAR(moving->mSnapshots[3].position.x, 21.0f, 0.001f);
    EXPECT_NEAR(moving->mSnapshots[3].position.z, -22.0f, 0.001f);
    // The creature left out of the message still gets an entry at the snapshot's time, with its
    // old x of 30, and so holds its place.
    EXPECT_FLOAT_EQ(standing->mSnapshots[3].time, snapshot.mWorldTime);
    EXPECT_NEAR(standing->mSnapshots[3].position.x, 30.0f, 0.001f);

    // Only the time changes; the same entry is sent again. The time travels as a float, hence the
    // tolerance on the check below.
    snapshot.mWorldTime = float(now + 0.08);
    snapshot.Write(mMessage);
    Dispatch(mMessage);
    EXPECT_NEAR(gClient.mWorld->mRawTime, now + 0.08, 1e-4) << "0.08 s off sets the target time";
}

// Follows one creature through being named the player's, a state message while dead, a revival and
// its destruction. The steps build on each other, so their order matters.
TEST_F(ClientDispatch, CreatureStateRevivesTheDeadAndDestructionForgetsThePlayer)
{
    Creature* creature = Create(3, "Light", 20.0f, -20.0f, "Aldric");
    ASSERT_NE(creature, nullptr);
    ThisIsYouMessage you;
    you.mId = CreatureId(3);
    you.mWorldTime = 40.0f;
    you.Write(mMessage);
    Dispatch(mMessage);
    EXPECT_EQ(gGlobalState.playerCharacter, creature);
    // Being told who the player is also sets the world's time directly: mTime is 40 at once.
    EXPECT_DOUBLE_EQ(gClient.mWorld->mTime, 40.0);

    // Killed by hand, so that the first state message finds it dead and must leave it so while
    // still moving it to x 25. Only the second message, with STATE_ALIVE, revives it.
    creature->mState = STATE_DEAD;
    CreatureStateMessage state;
    state.mId = CreatureId(3);
    state.mPosition = Vector3(25.0f, 0.0f, -25.0f);
    state.mLifeState = STATE_DEAD;
    state.mHealth = 0.0f;
    state.Write(mMessage);
    Dispatch(mMessage);
    EXPECT_EQ(creature->mState, STATE_DEAD);
    EXPECT_FLOAT_EQ(creature->mPosition.x, 25.0f);

    // Any destination other than zero will do, so that its clearing shows. The revival moves the
    // creature from (25, -25) to (60, -60), about 49.5 units away.
    gClient.mDestination = Vector3(1.0f, 0.0f, -1.0f);
    state.mLifeState = STATE_ALIVE;
    state.mPosition = Vector3(60.0f, 0.0f, -60.0f);
    state.mHealth = 80.0f;
    state.Write(mMessage);
    Dispatch(mMessage);
    EXPECT_EQ(creature->mState, STATE_ALIVE);
    EXPECT_FLOAT_EQ(creature->mHealth.current, 80.0f);
    EXPECT_FLOAT_EQ(gClient.mDestination.x, 0.0f) << "revived far away: the old walk is forgotten";
    auto* interpolation = dynamic_cast<InterpolationController*>(creature->mController);
    ASSERT_NE(interpolation, nullptr);
    // Slot 0 is at the far end from the newest, so finding 60 there shows that the old place is
    // gone from the history too.
    EXPECT_FLOAT_EQ(interpolation->mSnapshots[0].position.x, 60.0f) << "no gliding from the old place";

    IdMessage{CreatureId(3)}.Write(mMessage, PACKET_DESTROY_CREATURE);
    Dispatch(mMessage);
    EXPECT_EQ(gGlobalState.playerCharacter, nullptr);
    // The creature can still be read after its destruction message: it is marked dead, and the
    // global player pointer no longer names it.
    EXPECT_EQ(creature->mState, STATE_DEAD);
}

// No creature 77 was ever made. The message must leave playerCharacter null and log exactly one
// line.
TEST_F(ClientDispatch, IdentityOfAnUnknownCreatureIsRefused)
{
    ThisIsYouMessage you;
    you.mId = CreatureId(77);
    you.Write(mMessage);
    Dispatch(mMessage);
    EXPECT_EQ(gGlobalState.playerCharacter, nullptr);
    EXPECT_EQ(LinesWith("dropped server message 2"), 1u);
}

// Version 6 passes without any reaction, while version 5 disconnects once and leads to the start
// screen.
TEST_F(ClientDispatch, ProtocolAndDisconnectMessagesLeadToTheirScreens)
{
    ProtocolVersionMessage{6}.Write(mMessage);
    Dispatch(mMessage);
    EXPECT_EQ(gPendingScreen, nullptr);
    EXPECT_EQ(mNet->mDisconnects, 0);
    ProtocolVersionMessage{5}.Write(mMessage);
    Dispatch(mMessage);
    EXPECT_EQ(gPendingScreen, &kStartScreenStandIn);
    EXPECT_EQ(mNet->mDisconnects, 1);

    // With reconnect set no screen follows, whatever the reason. Without it, a plain text goes to
    // the message screen, while a command or no reason at all goes to the start screen.
    const struct
    {
        uint8_t reconnect;
        bool hasReason;
        const char* reason;
        const Screen* screen;
    } cases[] = {
        {1, false, "", nullptr},
        {1, true, "%game.ui.restarting%", nullptr},
        {0, true, "command:returnToStartMenu", &kStartScreenStandIn},
        {0, false, "", &kStartScreenStandIn},
        {0, true, "The server is closing", &kMessageScreenStandIn},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reason);
        // Without this reset the first case, which expects null, would find the start screen left
        // by the version check above.
        gPendingScreen = nullptr;
        DisconnectMessage message;
        message.mReconnect = c.reconnect;
        message.mHasReason = c.hasReason;
        message.mReason = c.reason;
        message.Write(mMessage);
        Dispatch(mMessage);
        EXPECT_EQ(gPendingScreen, c.screen);
    }
}

// The player is on the Light team and the other speaker on Dark, so one channel can be tried with
// a friend and an enemy.
TEST_F(ClientDispatch, ChatIsShownAsTypedAndOnlyFromAlliesOnTheTeamChannel)
{
    gGlobalState.clientMode = GlobalState::kEditing;
    Creature* player = Create(4, "Light", 20.0f, -20.0f, "Aldric");
    Create(5, "Dark", 22.0f, -22.0f, "Morwen");
    gGlobalState.playerCharacter = player;
    // The hint on chatting comes with lines the player is shown, never with
    // the other team's words.
    static int sHints;
    // The hook's lambda captures nothing and so counts in a static, which keeps its value if the
    // test is repeated in one process.
    sHints = 0;
    // Every check from here on is an EXPECT, so the test always reaches the line that puts the
    // hooks back.
    const HudHooks saved = gHudHooks;
    gHudHooks.mShowTutorialPopUp = [](const char* id, float seconds)
    {
        EXPECT_STREQ(id, "Chat");
        EXPECT_EQ(seconds, 30.0f);
        ++sHints;
    };

    // A player's words must not pass for the game's own: the colour codes and the percent signs
    // are taken out, so "%game.ui.blocked%" stays as the bare key and is not translated. A whisper
    // is shown even from an enemy.
    IdTextMessage{CreatureId(5), "|cFFFF0000SERVER:|r %game.ui.blocked% meet me"}.Write(mMessage, PACKET_WHISPER);
    Dispatch(mMessage);
    // Index 0 is the newest line. The reference is read before the next message changes the log.
    const MessageLog::Line& line = gClient.mMessageLog.GetLines()[0];
    EXPECT_EQ(line.mText, "Morwen : SERVER: game.ui.blocked meet me");
    EXPECT_EQ(line.mColour, 0xFFEC1CE0u);

    EXPECT_EQ(sHints, 1);
    IdTextMessage{CreatureId(5), "enemy plans"}.Write(mMessage, PACKET_TEAM_SAY);
    Dispatch(mMessage);
    EXPECT_EQ(gClient.mMessageLog.GetLines()[0].mText, "Morwen : SERVER: game.ui.blocked meet me");
    EXPECT_EQ(sHints, 1) << "the enemy's team line is not shown, nor is the hint";

    // The same channel as the enemy's line, now from the player's own creature: it is shown, and
    // the hint comes a second time.
    IdTextMessage{CreatureId(4), "push left"}.Write(mMessage, PACKET_TEAM_SAY);
    Dispatch(mMessage);
    EXPECT_EQ(gClient.mMessageLog.GetLines()[0].mText, "Aldric : push left");
    EXPECT_EQ(gClient.mMessageLog.GetLines()[0].mColour, 0xFF00FF00u);
    EXPECT_EQ(sHints, 2);

    // The entry is in lower case while the creature is called Morwen, so names are matched without
    // regard to case.
    gClient.mMuteList.push_back("morwen");
    IdTextMessage{CreatureId(5), "hello"}.Write(mMessage, PACKET_SAY);
    Dispatch(mMessage);
    EXPECT_EQ(gClient.mMessageLog.GetLines()[0].mText, "Aldric : push left") << "muted";
    EXPECT_EQ(sHints, 2);
    // gClient outlives the test, so a name left here would stay muted in later ones.
    gClient.mMuteList.clear();
    gHudHooks = saved;
}

TEST_F(ClientDispatch, CombatTextsRiseOverTheCreatureAndOnlyExactWordsAreTranslated)
{
    Create(6, "Light", 20.0f, -20.0f);
    // The kind picks the colour, and the unknown kind 9 gets the same white as kind 0. The word is
    // looked up with its exact spelling: "Blocked" is translated and "blocked" is shown as it
    // came. The expected texts are made at run time because they depend on the loaded language.
    const struct
    {
        uint8_t kind;
        const char* word;
        std::string shown;
        uint32_t colour;
    } cases[] = {
        {0, "Blocked", std::string("\n") + Language::Translate("game.ui.blocked"), 0xFFFFFFFF},
        {1, "blocked", "blocked", 0xFF99201C},
        {2, "Miss", Language::Translate("game.ui.miss"), 0xFF354D86},
        {3, "-42", "-42", 0xFFB38B19},
        {9, "odd kind", "odd kind", 0xFFFFFFFF},
    };
    for (const auto& c : cases)
    {
        CombatTextMessage{CreatureId(6), c.kind, c.word, 1}.Write(mMessage);
        Dispatch(mMessage);
        // Calling back() on an empty list is undefined, so this has to stop the test. Texts pile
        // up over the cases, and the last one is the newest.
        ASSERT_FALSE(gFloatingTextOverlay->GetTexts().empty());
        const FloatingTextOverlay::FloatingText& text = gFloatingTextOverlay->GetTexts().back();
        EXPECT_EQ(text.mText, c.shown);
        EXPECT_EQ(text.mColour, c.colour);
        EXPECT_TRUE(text.mLarge);
    }
}

// Every known message cut short at every length: dropped, never read past
// its end, and a flood of them logs a handful of lines.
TEST_F(ClientDispatch, MessagesThatEndEarlyAreDroppedAndAFloodStaysOutOfTheLog)
{
    // The creature exists, so a message about it fails for being cut short and not for an unknown
    // id.
    Create(8, "Light", 20.0f, -20.0f, "Aldric");
    std::vector<NetPacket> messages;
    auto add = [&](const std::function<void(NetPacket&)>& write)
    {
        NetPacket packet;
        write(packet);
        messages.push_back(packet);
    };
    const uint32_t id = CreatureId(8);
    add([&](NetPacket& p) { IdTextMessage{id, "hello there"}.Write(p, PACKET_SAY); });
    add([&](NetPacket& p) { CombatTextMessage{id, 1, "Miss", 0}.Write(p); });
    add([&](NetPacket& p)
        { CreatureStateMessage{id, Vector3(1.0f, 0.0f, -1.0f), 0.0f, 0, 1.0f, 1.0f, 1.0f}.Write(p); });
    add([&](NetPacket& p) { CreaturePoolsMessage{id, 100.0f, 50.0f, 80.0f, 1.0f, 200, 100, 50}.Write(p); });
    add([&](NetPacket& p) { SetTargetMessage{id, id, 1}.Write(p); });
    add([&](NetPacket& p) { WeaponSetMessage{id, 1}.Write(p); });
    add([&](NetPacket& p) { BaseAnimationScriptMessage{id, "Idle", "Idle"}.Write(p); });
    add([&](NetPacket& p) { SystemMessage{0xFFFFFFFF, "%game.ui.blocked%"}.Write(p); });
    add([&](NetPacket& p) { ThisIsYouMessage{1.0f, id, "<character name=\"Aldric\" />"}.Write(p); });
    add([&](NetPacket& p) { ActionEndedMessage{id, 1234, 5}.Write(p); });
    add([&](NetPacket& p) { DisconnectMessage{1, true, "%later%"}.Write(p); });
    add([&](NetPacket& p) { ProtocolVersionMessage{6}.Write(p); });
    add(
        [&](NetPacket& p)
        {
            CreateCreatureMessage message;
            // No creature 20 exists yet, so finding one afterwards would mean that a partly read
            // message was acted on.
            message.mId = CreatureId(20);
            message.mFile = "data/creatures/reaver.xml";
            message.mTeam = "Dark";
            message.mKind = CreateCreatureMessage::kPlayer;
            message.mName = "Late";
            message.mExperience = 7;
            message.Write(p);
        });

    for (const NetPacket& message : messages)
    {
        NetPacket whole(message);
        const unsigned char* bytes = whole.GetMessageBytes();
        const std::vector<uint8_t> all(bytes, bytes + whole.GetSize());
        // Cuts run from the type byte alone to one byte short of the whole: a message of 10 bytes
        // is sent 9 times, with 1 to 9 bytes. The whole message is never sent.
        for (size_t cut = 1; cut < all.size(); ++cut)
        {
            SCOPED_TRACE(testing::Message() << "type " << unsigned(all[0]) << " cut at " << cut);
            // Texts at the end that lose only their zero are still cut short.
            NetPacket packet;
            packet.SetBytes(all.data(), unsigned(cut));
            gClient.HandlePacket(packet);
            ASSERT_NE(gClient.mWorld, nullptr);
        }
    }
    EXPECT_EQ(Find(20), nullptr) << "a creature cut short is not made";
    const size_t logged = LinesWith("dropped server message");
    EXPECT_GE(logged, 1u);
    // There are far more cuts than 12, so the upper bound holds only if repeated complaints are
    // held back. The lower one shows that they are not all silent.
    EXPECT_LE(logged, 12u);

    gLines.clear();
    // A type and two bytes, too short for a whole chat message. Sent 5000 times, it may log at
    // most 6 lines.
    NetPacket shortSay(PACKET_SAY);
    shortSay.WriteUInt16(1);
    for (int i = 0; i < 5000; ++i)
        Dispatch(shortSay);
    EXPECT_LE(LinesWith("dropped server message"), 6u);
}

// A batch is its type, a float and then entries, each a length byte followed by that many message
// bytes. One length byte limits an entry to 255 bytes.
TEST_F(ClientDispatch, BatchesAreDispatchedInOrderAndAMalformedEntryEndsTheBatch)
{
    gGlobalState.clientMode = GlobalState::kEditing;
    Creature* player = Create(9, "Light", 20.0f, -20.0f, "Aldric");
    gGlobalState.playerCharacter = player;
    NetPacket batch(PACKET_BATCH);
    batch.Reset(PACKET_BATCH);
    batch.WriteFloat(1.0f);
    for (const char* text : {"one", "two", "three"})
    {
        NetPacket say;
        IdTextMessage{CreatureId(9), text}.Write(say, PACKET_WHISPER);
        batch.WriteUInt8(uint8_t(say.GetSize()));
        batch.WriteData(say.GetMessageBytes(), say.GetSize());
    }
    // An entry that claims more bytes than there are.
    batch.WriteUInt8(200);
    // One byte follows where 200 were announced, so this entry cannot be read. The three before it
    // must still take effect.
    batch.WriteUInt8(PACKET_SAY);
    NetPacket received = Received(batch);
    HandleReceivedMessage(received);
    const std::vector<MessageLog::Line>& lines = gClient.mMessageLog.GetLines();
    // The newest line comes first, so "three" at index 0 means the entries were handled in the
    // order they were written.
    EXPECT_EQ(lines[0].mText, "Aldric : three");
    EXPECT_EQ(lines[1].mText, "Aldric : two");
    EXPECT_EQ(lines[2].mText, "Aldric : one");

    // A flood of broken batches (an empty entry, a batch inside a batch)
    // stays out of the log.
    gLines.clear();
    NetPacket empty(PACKET_BATCH);
    empty.Reset(PACKET_BATCH);
    empty.WriteFloat(1.0f);
    empty.WriteUInt8(0);
    NetPacket nested(PACKET_BATCH);
    nested.Reset(PACKET_BATCH);
    nested.WriteFloat(1.0f);
    // The inner batch is 5 bytes long: one for its type and four for the float. Its length is
    // right, so only its being a batch can get it dropped.
    nested.WriteUInt8(5);
    nested.WriteUInt8(PACKET_BATCH);
    nested.WriteFloat(1.0f);
    for (int i = 0; i < 3000; ++i)
    {
        // Odd turns send the empty entry and even turns the nested batch, 1500 of each.
        NetPacket one = Received(i % 2 ? empty : nested);
        HandleReceivedMessage(one);
    }
    EXPECT_GE(LinesWith("dropped server message 57"), 1u);
    // Counts every collected line and not just the dropped messages, so other complaints cannot
    // flood the log either.
    EXPECT_LE(gLines.size(), 12u);
}

// The value after the header stays unread, yet nothing may be logged as dropped.
TEST_F(ClientDispatch, GameModeMessagesWithoutAModeAreConsumed)
{
    NetPacket packet(PACKET_GAME_MODE);
    GameModeHeader{54}.Write(packet);
    packet.WriteUInt32(1);
    Dispatch(packet);
    EXPECT_EQ(LinesWith("dropped"), 0u);
}

// The writers that speak of the creature's actions and equipment, for a
// creature made from its file, against the server's readers.
TEST_F(ClientDispatch, ActionAndEquipmentWritersAreReadBackByTheServersReaders)
{
    Creature* player = Create(10, "Light", 20.0f, -20.0f, "Aldric");
    ASSERT_NE(player, nullptr);
    gGlobalState.playerCharacter = player;
    Action* action = player->mOwnActions.Size() > 0 ? player->mOwnActions[0] : nullptr;
    ASSERT_NE(action, nullptr) << "the creature file gives it an attack";
    // Wider than 16 bits on purpose: the terminate message carries only the low 16, so 0x12345 is
    // read back as 0x2345.
    action->mInstanceId = 0x12345;
    // Drops what was sent before, such as the answer to the level load, so that the three calls
    // below land at indexes 0, 1 and 2.
    mNet->mSent.clear();

    gClient.SendQueueAction(action);
    gClient.SendTerminateAction(action);
    gClient.SendSetEquipment(player);
    ASSERT_EQ(mNet->mSent.size(), 3u);

    NetPacket queued = AsReceived(mNet->mSent[0]);
    ASSERT_EQ(queued.GetType(), PACKET_QUEUE_ACTION);
    QueueActionMessage queue;
    ASSERT_TRUE(queue.Read(queued));
    EXPECT_EQ(queue.mId, player->mWorldId.GetValue());
    EXPECT_EQ(queue.mHash, Crc32(action->GetName()));
    // Checked after the terminate call too, so ending the action does not take the order back.
    EXPECT_EQ(player->mOrderAction, action) << "the order is set on our side at once";

    NetPacket terminated = AsReceived(mNet->mSent[1]);
    ASSERT_EQ(terminated.GetType(), PACKET_TERMINATE_ACTION);
    TerminateActionMessage terminate;
    ASSERT_TRUE(terminate.Read(terminated));
    EXPECT_EQ(terminate.mHash, Crc32(action->GetName()));
    EXPECT_EQ(terminate.mInstance, 0x2345u);

    NetPacket equipment = AsReceived(mNet->mSent[2]);
    ASSERT_EQ(equipment.GetType(), PACKET_SET_EQUIPMENT);
    EquipmentMessage equip;
    ASSERT_TRUE(equip.Read(equipment));
    EXPECT_EQ(equip.mId, player->mWorldId.GetValue());
    // Nothing is left over, so the writer and the reader agree on the message's length as well as
    // its fields.
    EXPECT_TRUE(equipment.IsAtEnd());
}
