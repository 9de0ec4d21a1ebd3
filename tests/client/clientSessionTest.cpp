/*
 * Drives the global client through its send methods and checks the bytes it hands to the network,
 * along with the movement, muting and range circle state it keeps. The fixture plugs in a
 * capturing network client and resets shared state; a test then builds a world and a player, calls
 * the client and reads the captured messages back. With merging on and a world present, small
 * messages wait in a batch until a flush or an oversized message, so tests of single messages turn
 * merging off first. The client, the settings and the global state outlive each test, so changes
 * made there have to be undone.
 */
#include "app/settings.h"
#include "client/client.h"
#include "clientTestSupport.h"
#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/creature.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "support/hostedGame.h"
#include "support/testPaths.h"
#include "util/crc32.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"
#include "world/particleSystem.h"
#include "world/particleSystemManager.h"
#include "world/particleSystemObject.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An action of no kind in particular: only its reach matters here.
class ReachingAction : public Action
{
public:
    ReachingAction() : Action("Leap") {}
    Action* Clone() override
    {
        // The class adds no fields of its own, so handing the copy to CopyTo is enough. A field
        // added here would have to be copied here too.
        ReachingAction* clone = new ReachingAction();
        CopyTo(*clone);
        return clone;
    }
};

// Builds an id from the creature type and a number. Tests compare its GetValue() with the ids the
// server's readers return, so two creatures in one test need different numbers.
WorldId CreatureId(uint32_t number)
{
    WorldId id;
    id.SetType(WorldId::CREATURE);
    id.SetNumber(number);
    return id;
}

// The client with a capturing network client, merging on, and helpers to
// give it a world and a creature of its own.
class ClientSession : public testing::Test
{
protected:
    // The client is a global, so anything an earlier test left in it would leak into this one. Old
    // batch entries would be flushed among the new messages, and an old destination would count as
    // a change to send. Destination and last sent destination start equal, which means there is
    // nothing to send yet.
    void SetUp() override
    {
        mNet = new CapturingNetClient();
        gClient.mNet = mNet;
        gSettings.mUsePacketMerging = true;
        gClient.mBatch.Reset(0);
        gClient.mDestination = gClient.mLastSentDestination = Vector3(0.0f, 0.0f, 0.0f);
        gClient.mDesiredPositionTimer = 0.0f;
        gClient.mWaypoints.clear();
        gClient.mMuteList.clear();
        gCameraTurnedByPlayer = false;
    }
    // The session is left first, while the network client and the account still exist. Both
    // pointers are then cleared because the global client lives on and would otherwise keep
    // dangling pointers into the next test.
    void TearDown() override
    {
        LeaveGameSession();
        delete gClient.mNet;
        gClient.mNet = nullptr;
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
        // Several tests switch merging off and rely on this line to turn it back on, even when a
        // failed assertion ends them early.
        gSettings.mUsePacketMerging = true;
    }

    // Until a test calls this the client has no world, and its messages go out one by one even
    // with merging on. The time 12.5 is the value the batch header is later checked against, and a
    // float holds it exactly.
    World* MakeWorld()
    {
        gClient.mWorld = new World(World::kClient);
        gClient.mWorld->mTime = 12.5;
        return gClient.mWorld;
    }
    // Needs a world in the client already. The creature's first reference is released once the
    // world has taken it in, so the returned pointer is borrowed: it is good for as long as the
    // world keeps the creature, and the caller must not release it. A null name leaves the
    // creature's name untouched.
    Creature* AddCreature(uint32_t number, const char* name, const Vector3& position)
    {
        Creature* creature = new Creature(gClient.mWorld);
        creature->mWorldId = CreatureId(number);
        if (name != nullptr)
        {
            creature->mName = new char[strlen(name) + 1];
            strcpy(creature->mName, name);
        }
        creature->mPosition = position;
        gClient.mWorld->AddObject(creature);
        creature->Release();
        return creature;
    }
    // Makes a world if the test has not done so, and registers the creature as the player's own,
    // which the writers need. It stands at (10, 0, -10), the point from which the destination and
    // waypoint tests work out their expected numbers. It uses number 7, so other creatures must
    // take another.
    Creature* MakePlayer()
    {
        if (gClient.mWorld == nullptr)
            MakeWorld();
        Creature* player = AddCreature(7, "Aldric", Vector3(10.0f, 0.0f, -10.0f));
        gGlobalState.playerCharacter = player;
        return player;
    }

    // The same object as gClient.mNet, kept under its concrete type so tests can read what was
    // captured. TearDown deletes it through the client, so it must not be deleted here as well.
    CapturingNetClient* mNet = nullptr;
};

// The size counts the type byte, which is why filling starts at 1: a size of 10 gives the type and
// nine fill bytes. Sizes 0 and 1 both add no fill.
NetPacket MessageOfSize(unsigned char type, unsigned size, unsigned char fill)
{
    NetPacket packet(type);
    packet.Reset(type);
    for (unsigned i = 1; i < size; ++i)
        packet.WriteUInt8(fill);
    return packet;
}

// What the server reads out of one batch, entry by entry.
std::vector<std::vector<uint8_t>> SplitSent(const std::vector<uint8_t>& batch)
{
    // The bytes of each entry are copied inside the callback, so the result does not depend on the
    // packet, which is gone on return. The check is an EXPECT because an ASSERT cannot be used in
    // a function that returns a value.
    NetPacket packet = AsReceived(batch);
    std::vector<std::vector<uint8_t>> entries;
    EXPECT_TRUE(SplitBatch(packet,
                           [&](NetPacket& entry)
                           {
                               const unsigned char* bytes = entry.GetMessageBytes();
                               entries.emplace_back(bytes, bytes + entry.GetSize());
                           }));
    return entries;
}
} // namespace

// Tests both sides of the limit. The 10 and 255 byte messages stay in the batch and nothing is
// sent; the 256 byte one first pushes the batch out and then goes alone, so the server still gets
// all three in the order they were written.
TEST_F(ClientSession, MessagesUpTo255BytesAreMergedAndALongerOneFlushesTheBatchFirst)
{
    MakeWorld();
    NetPacket small = MessageOfSize(PACKET_SAY, 10, 0x11);
    NetPacket largest = MessageOfSize(PACKET_CHAT_LINE, 255, 0x22);
    NetPacket tooLarge = MessageOfSize(PACKET_CHAT_LINE, 256, 0x33);

    gClient.Send(small);
    gClient.Send(largest);
    EXPECT_TRUE(mNet->mSent.empty());
    // The batch starts with its type and the world time.
    ASSERT_GT(gClient.mBatch.GetSize(), 5u);
    EXPECT_EQ(gClient.mBatch.GetType(), PACKET_BATCH);
    // Reads a copy of the pending batch, so looking at the header does not disturb the batch that
    // is flushed below. The type byte and a four byte float make up the first 5 bytes, hence the
    // check for a size above 5.
    NetPacket header = AsReceived(std::vector<uint8_t>(gClient.mBatch.GetMessageBytes(),
                                                       gClient.mBatch.GetMessageBytes() + gClient.mBatch.GetSize()));
    EXPECT_FLOAT_EQ(header.ReadFloat(), 12.5f);

    gClient.Send(tooLarge);
    ASSERT_EQ(mNet->mSent.size(), 2u);
    EXPECT_EQ(mNet->mSent[0][0], PACKET_BATCH);
    EXPECT_EQ(mNet->mSent[1].size(), 256u);
    const std::vector<std::vector<uint8_t>> entries = SplitSent(mNet->mSent[0]);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].size(), 10u);
    EXPECT_EQ(entries[0][0], PACKET_SAY);
    EXPECT_EQ(entries[1].size(), 255u);
    // Index 254 is the last byte of the 255 byte message, so this shows that the longest entry
    // arrives without being cut short.
    EXPECT_EQ(entries[1][254], 0x22);

    // Nothing is left to flush; the next frame's flush sends nothing.
    gClient.FlushBatch();
    EXPECT_EQ(mNet->mSent.size(), 2u);
}

// The game-mode windows' messages are merged like any other: the server
// splits the batch and hands the mode its message, sub-type and payload
// intact, in the order the client wrote them.
TEST_F(ClientSession, AMergedGameModeMessageReachesTheServersModeInItsOrder)
{
    // Two worlds are in play: this one belongs to the client and makes merging possible, while the
    // hosted game below has the server's world, where the mode and the connected player live.
    MakeWorld();
    HostedGame game;
    RecordingGameMode* mode = new RecordingGameMode(game.mWorld);
    game.mWorld->mGameMode = mode;
    NetPlayer* player = game.AddPlayer("Pinger", 0);
    ASSERT_NE(game.IdOf(player), 0u);

    NetPacket modeMessage(PACKET_GAME_MODE);
    modeMessage.Reset(PACKET_GAME_MODE);
    // This byte follows the packet type. The mode is expected to record 54 for this message, but
    // the packet type itself for the option message, as the list of types at the end shows.
    modeMessage.WriteUInt8(54);
    modeMessage.WriteString("outpost");
    gClient.Send(modeMessage);
    NetPacket option(PACKET_OPTION_CHOSEN);
    TextMessage{"lobby.okToStart"}.Write(option, PACKET_OPTION_CHOSEN);
    gClient.Send(option);
    EXPECT_TRUE(mNet->mSent.empty()) << "both wait in the batch";
    gClient.FlushBatch();
    ASSERT_EQ(mNet->mSent.size(), 1u);
    ASSERT_EQ(mNet->mSent[0][0], PACKET_BATCH);
    ASSERT_EQ(SplitSent(mNet->mSent[0]).size(), 2u);

    // The captured batch is delivered unchanged as if it came from this player. The player staying
    // connected shows that the server accepted it, and the two recorded lists show that both
    // entries arrived in the order they were sent.
    game.DeliverBytes(player, mNet->mSent[0]);
    EXPECT_FALSE(game.WasDisconnected(player));
    EXPECT_EQ(mode->mTypes, (std::vector<int>{54, PACKET_OPTION_CHOSEN}));
    EXPECT_EQ(mode->mTexts, (std::vector<std::string>{"outpost", "lobby.okToStart"}));
}

// Each condition is tried alone: the first send has merging on but no world, the second has a
// world but merging off. Either one is enough to make a message skip the batch.
TEST_F(ClientSession, WithoutAWorldOrWithMergingOffEveryMessageGoesAlone)
{
    NetPacket say = MessageOfSize(PACKET_SAY, 8, 1);
    gClient.Send(say);
    MakeWorld();
    gSettings.mUsePacketMerging = false;
    gClient.Send(say);
    ASSERT_EQ(mNet->mSent.size(), 2u);
    EXPECT_EQ(mNet->mSent[0][0], PACKET_SAY);
    EXPECT_EQ(mNet->mSent[1][0], PACKET_SAY);
    EXPECT_EQ(mNet->mFlags[0], kSendReliable);
}

// A null speaker counts as muted, so callers need no check of their own. The list holds "MORWEN"
// while the creature is called "Morwen", so names have to match without regard to case.
TEST_F(ClientSession, MutedAndUnknownCreaturesAreMuted)
{
    MakeWorld();
    Creature* speaker = AddCreature(3, "Morwen", Vector3(1.0f, 0.0f, -1.0f));
    EXPECT_TRUE(gClient.IsMuted(nullptr));
    EXPECT_FALSE(gClient.IsMuted(speaker));
    gClient.mMuteList.push_back("MORWEN");
    EXPECT_TRUE(gClient.IsMuted(speaker));
}

TEST_F(ClientSession, DestinationKeepsTheTravelDirectionForATinyStepAndWaypointsStartAtTheCreature)
{
    Creature* player = MakePlayer();
    gClient.SetDestination(Vector3(10.0f, 0.0f, -20.0f), true);
    EXPECT_NEAR(gClient.mTravelDirection.z, -1.0f, 1e-5f);
    // The player stands at z -10, so the direction to z -20 is -1 along z. The overshoot point
    // lies 2 units beyond the destination in that direction: -20 - 2 = -22.
    EXPECT_NEAR(gClient.mDestinationOvershoot.z, -22.0f, 1e-5f);
    EXPECT_FALSE(gCameraTurnedByPlayer);

    // The player has not moved, so this target is just 0.05 away from it. The destination is taken
    // over, but such a short step gives no dependable direction, and the earlier one along -z is
    // kept. The path finding flag follows the second argument.
    gClient.SetDestination(Vector3(10.05f, 0.0f, -10.0f), false);
    EXPECT_FLOAT_EQ(gClient.mDestination.x, 10.05f);
    EXPECT_NEAR(gClient.mTravelDirection.z, -1.0f, 1e-5f);
    EXPECT_FALSE(gClient.mDestinationPathFinding);

    // Now the target is 0.5 away, far enough for the direction to be worked out again, and it
    // turns to +x.
    gClient.SetDestination(Vector3(10.5f, 0.0f, -10.0f), true);
    EXPECT_TRUE(gCameraTurnedByPlayer);
    EXPECT_NEAR(gClient.mTravelDirection.x, 1.0f, 1e-5f);

    // An empty list is the case under test: the first waypoint added also puts the creature's own
    // position in front of it, so one call leaves two entries.
    gClient.mWaypoints.clear();
    gClient.AddWaypoint(Vector3(20.0f, 0.0f, -20.0f));
    ASSERT_EQ(gClient.mWaypoints.size(), 2u);
    EXPECT_FLOAT_EQ(gClient.mWaypoints[0].x, player->mPosition.x);
    EXPECT_FLOAT_EQ(gClient.mWaypoints[1].x, 20.0f);
}

TEST_F(ClientSession, DesiredPositionIsSentOncePerChangeAtMostEveryFiftiethOfASecond)
{
    MakePlayer();
    gSettings.mUsePacketMerging = false;
    gClient.mDestination = Vector3(12.0f, 0.0f, -12.0f);
    // 0.06 s is above the 0.05 s limit and the destination differs from the last one sent, so both
    // conditions for sending hold.
    gClient.SendSetDesiredPosition(0.06f);
    ASSERT_EQ(mNet->mSent.size(), 1u);
    gClient.SendSetDesiredPosition(0.06f);
    EXPECT_EQ(mNet->mSent.size(), 1u) << "an unchanged destination is not sent again";

    // The timer kept running while nothing changed: a change goes at once.
    gClient.mDestination = Vector3(13.0f, 0.0f, -12.0f);
    gClient.SendSetDesiredPosition(0.0f);
    ASSERT_EQ(mNet->mSent.size(), 2u);

    gClient.mDestination = Vector3(14.0f, 0.0f, -12.0f);
    // The last send restarted the timer. The calls add up to 0.01, 0.03 and 0.05 s, none of them
    // above the limit, and the final 0.001 s brings it to 0.051 s, which releases the pending
    // change.
    gClient.SendSetDesiredPosition(0.01f);
    EXPECT_EQ(mNet->mSent.size(), 2u) << "too soon after the last";
    gClient.SendSetDesiredPosition(0.02f);
    gClient.SendSetDesiredPosition(0.02f);
    EXPECT_EQ(mNet->mSent.size(), 2u) << "0.05 s is not above 0.05 s";
    gClient.SendSetDesiredPosition(0.001f);
    ASSERT_EQ(mNet->mSent.size(), 3u);

    gClient.SendStopCharacter();
    // A full second has passed, so the timer cannot be what holds this back. Stopping has cleared
    // the destination, and the fourth message is the stop itself.
    gClient.SendSetDesiredPosition(1.0f);
    ASSERT_EQ(mNet->mSent.size(), 4u);
    EXPECT_EQ(mNet->mSent[3][0], PACKET_STOP_CHARACTER) << "a cleared destination is never a desired position";
}

TEST_F(ClientSession, WaypointsAdvanceWhenTheCreatureReachesTheFirst)
{
    MakePlayer();
    // The player at (10, 0, -10) is 0.5 from the first waypoint, which counts as having reached
    // it. That waypoint is dropped and the next becomes the destination, even though no time
    // passes in the call below.
    gClient.mWaypoints = {Vector3(10.5f, 0.0f, -10.0f), Vector3(30.0f, 0.0f, -30.0f)};
    gClient.SendSetDesiredPosition(0.0f);
    ASSERT_EQ(gClient.mWaypoints.size(), 1u);
    EXPECT_FLOAT_EQ(gClient.mDestination.x, 30.0f);
}

// Every writer against the reader the server reads it with.
TEST_F(ClientSession, EveryWriterIsReadBackByTheServersReader)
{
    Creature* player = MakePlayer();
    Creature* other = AddCreature(9, "Morwen", Vector3(4.0f, 0.0f, -4.0f));
    gSettings.mUsePacketMerging = false;
    gClient.mPlayer = new SessionAccount{41, "secretKey"};
    // The setting is a plain pointer to writable characters. A static array stays valid even if a
    // failed assertion leaves the test before the old pointer is put back at the end. The join
    // message is expected to carry the text as the number 1234.
    static char characterFile[] = "1234";
    char* previousCharacter = gSettings.mPlayerCharacterFile;
    gSettings.mPlayerCharacterFile = characterFile;
    const uint32_t own = player->mWorldId.GetValue();

    // A case pairs a call on the client with the reader for its message. An ASSERT inside check
    // leaves that lambda and not the test, so the later cases still run.
    struct Case
    {
        const char* name;
        std::function<void()> write;
        std::function<void(NetPacket&)> check;
    };
    const std::vector<Case> cases = {
        {"desired position",
         []
         {
             gClient.mDestination = Vector3(1.0f, 2.0f, -3.0f);
             gClient.mDestinationPathFinding = false;
             gClient.SendSetDesiredPosition(1.0f);
         },
         [&](NetPacket& p)
         {
             SetDesiredPositionMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mId, own);
             EXPECT_FLOAT_EQ(m.mDestination.z, -3.0f);
             EXPECT_EQ(m.mFlag, 0);
         }},
        {"set target", [&] { gClient.SendSetTarget(other, true); },
         [&](NetPacket& p)
         {
             SetTargetMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mId, own);
             EXPECT_EQ(m.mTarget, other->mWorldId.GetValue());
             EXPECT_EQ(m.mFlag, 1);
         }},
        {"unqueue action", [] { gClient.SendUnQueueAction(); },
         [&](NetPacket& p)
         {
             IdMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mId, own);
         }},
        {"queued action target on a creature",
         [&]
         {
             // A target on a creature is checked by its kind and the creature's id. The ground
             // target in the next case has no creature and is checked by its position and radius
             // instead.
             ActionTarget target;
             target.mKind = TARGET_ENEMY;
             target.mCreature = other;
             gClient.SendSetQueuedActionTarget(target);
         },
         [&](NetPacket& p)
         {
             SetQueuedActionTargetMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mKind, TARGET_ENEMY);
             EXPECT_EQ(m.mTarget, other->mWorldId.GetValue());
         }},
        {"queued action target on the ground",
         []
         {
             ActionTarget target;
             target.mKind = TARGET_AREA;
             target.mPosition = Vector3(5.0f, 1.0f, -6.0f);
             target.mRadius = 3.5f;
             gClient.SendSetQueuedActionTarget(target);
         },
         [](NetPacket& p)
         {
             SetQueuedActionTargetMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mKind, TARGET_AREA);
             EXPECT_FLOAT_EQ(m.mPosition.z, -6.0f);
             EXPECT_FLOAT_EQ(m.mRadius, 3.5f);
         }},
        {"team say", [] { gClient.SendTeamSay("left flank"); },
         [&](NetPacket& p)
         {
             IdTextMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mId, own);
             EXPECT_EQ(m.mText, "left flank");
         }},
        {"say", [] { gClient.SendSay("hello"); },
         [](NetPacket& p)
         {
             IdTextMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mText, "hello");
         }},
        {"join", [] { gClient.SendJoin(); },
         [](NetPacket& p)
         {
             JoinMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mPlayerId, 41u);
             EXPECT_EQ(m.mCharacterId, 1234u);
             EXPECT_EQ(m.mSessionKey, "secretKey");
         }},
        {"change weapon set", [] { gClient.SendChangeWeaponSet(); },
         [&](NetPacket& p)
         {
             IdMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mId, own);
         }},
        {"option chosen", [] { gClient.SendOptionChosen("game.option.ready"); },
         [](NetPacket& p)
         {
             TextMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mText, "game.option.ready");
         }},
        {"stop character", [] { gClient.SendStopCharacter(); },
         [&](NetPacket& p)
         {
             IdMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mId, own);
         }},
        {"emote", [] { gClient.SendEmote("Wave"); },
         [](NetPacket& p)
         {
             IdTextMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mText, "Wave");
         }},
        {"change team", [] { gClient.SendChangeTeam(); }, [](NetPacket& p) { EXPECT_TRUE(p.IsAtEnd()); }},
        {"chat line", [] { gClient.SendChatLine("/who"); },
         [](NetPacket& p)
         {
             TextMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mText, "/who");
         }},
        {"map ping", [] { gClient.SendMapPing(Vector3(7.0f, 0.5f, -8.0f), 2); },
         [&](NetPacket& p)
         {
             MapPingMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mId, own);
             EXPECT_FLOAT_EQ(m.mPosition.x, 7.0f);
             EXPECT_EQ(m.mKind, 2);
         }},
        {"whisper", [] { gClient.SendWhisper("Morwen meet me"); },
         [](NetPacket& p)
         {
             IdTextMessage m;
             ASSERT_TRUE(m.Read(p));
             EXPECT_EQ(m.mText, "Morwen meet me");
         }},
        {"level loaded", [] { gClient.SendLevelLoaded(); }, [](NetPacket& p) { EXPECT_TRUE(p.IsAtEnd()); }},
    };
    // The expected types are matched to the cases by index, so a new case needs its type at the
    // same place here. The two queued target cases share one type, which is why it appears twice.
    const std::vector<unsigned char> types = {PACKET_SET_DESIRED_POSITION,
                                              PACKET_SET_TARGET,
                                              PACKET_UNQUEUE_ACTION,
                                              PACKET_SET_QUEUED_ACTION_TARGET,
                                              PACKET_SET_QUEUED_ACTION_TARGET,
                                              PACKET_TEAM_SAY,
                                              PACKET_SAY,
                                              PACKET_JOIN,
                                              PACKET_CHANGE_WEAPON_SET,
                                              PACKET_OPTION_CHOSEN,
                                              PACKET_STOP_CHARACTER,
                                              PACKET_EMOTE,
                                              PACKET_CHANGE_TEAM,
                                              PACKET_CHAT_LINE,
                                              PACKET_MAP_PING,
                                              PACKET_WHISPER,
                                              PACKET_LEVEL_LOADED};
    ASSERT_EQ(cases.size(), types.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        // Clearing first makes mSent[0] the message of this case and lets the count of 1 show that
        // the writer sent exactly one message.
        mNet->mSent.clear();
        cases[i].write();
        ASSERT_EQ(mNet->mSent.size(), 1u);
        EXPECT_EQ(mNet->mSent[0][0], types[i]);
        NetPacket received = AsReceived(mNet->mSent[0]);
        cases[i].check(received);
        // Checked after the reader has run, so a reader that asks for more than the writer put in
        // is caught here.
        EXPECT_FALSE(received.HasError());
    }
    gSettings.mPlayerCharacterFile = previousCharacter;
}

TEST_F(ClientSession, WritersRefuseWithoutTheirPreconditions)
{
    MakeWorld();
    gSettings.mUsePacketMerging = false;
    // No creature of our own, no account.
    gClient.SendSay("hello");
    // There is a world but no player creature, so the calls that need its id send nothing. The
    // join is refused for a different reason: it needs the account, which is not set.
    gClient.SendStopCharacter();
    gClient.SendMapPing(Vector3(1.0f, 0.0f, -1.0f), 0);
    gClient.SendJoin();
    EXPECT_TRUE(mNet->mSent.empty());

    Creature* player = MakePlayer();
    Creature* other = AddCreature(9, "Morwen", Vector3(4.0f, 0.0f, -4.0f));
    // Gives the creature the same target and flag as the call that follows, so that call has
    // nothing new to tell the server but still moves the destination to the target. Changing the
    // flag alone is then enough for a message.
    player->SetTarget(other, true);
    gClient.SendSetTarget(other, true);
    EXPECT_TRUE(mNet->mSent.empty()) << "the same target and flag";
    EXPECT_FLOAT_EQ(gClient.mDestination.x, 4.0f) << "still walks towards it";
    gClient.SendSetTarget(other, false);
    EXPECT_EQ(mNet->mSent.size(), 1u);

    player->mState = STATE_DEAD;
    gClient.SendChangeWeaponSet();
    EXPECT_EQ(mNet->mSent.size(), 1u) << "a dead creature keeps its weapons";
}

TEST_F(ClientSession, RangeCirclesAreDrawnAtTheQueuedSkillsReach)
{
    // The circle scripts named below are loaded from the game's data, so the storage root has to
    // point there before a circle is shown. It is set back at the end.
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    const bool indicator = gSettings.mShowCastingRangeIndicator;
    gSettings.mShowCastingRangeIndicator = true;
    Creature* player = MakePlayer();
    XMLDocument map;
    ASSERT_TRUE(
        map.ParseText("<animationScriptMap>"
                      "<Range><default><variation animationScript=\"data/animationScripts/humanoid/range.xml\"/>"
                      "</default></Range>"
                      "<MinRange><default><variation "
                      "animationScript=\"data/animationScripts/humanoid/minRange.xml\"/></default></MinRange>"
                      "</animationScriptMap>"));
    // Maps the names "Range" and "MinRange" to their script files and gives the player a set built
    // on that table, so the client can start the circles by name.
    auto table = std::make_shared<AnimationScriptTable>();
    table->LoadEntries(map, player);
    player->mAnimationScripts = new AnimationScriptSet(player, table);
    // The ring's width across as the circle's file draws it, for a reach of one.
    const float unitWidth = 2.0f / 0.9f;
    // Measures a circle by the first living particle of its only looping carrier. It returns -1
    // when the script is not playing or does not have exactly one carrier, and 0 when no particle
    // is alive, so neither can pass for one of the positive widths expected.
    auto ringWidth = [&](const char* name)
    {
        AnimationScript* script = player->GetPlayingAnimationScript(name);
        if (script == nullptr || script->GetLoopingCarriers().Size() != 1)
            return -1.0f;
        ParticleSystem* system = script->GetLoopingCarriers()[0]->mParticleSystem;
        system->Update(0.1f);
        for (const Particle& particle : system->mEmitters[0]->mKinds[0]->mParticles)
            if (particle.mLife > 0.0f)
                return particle.mSize.x;
        return 0.0f;
    };

    // The middle case has no minimum reach and follows one that has, so the inner circle must go
    // away and then come back. The last range is smaller than the one before, so the circles must
    // shrink as well as grow. With a unit width of about 2.22, a range of 10 should measure about
    // 22.2.
    struct Case
    {
        float range, minimum;
    } cases[] = {{10.0f, 4.0f}, {25.0f, 0.0f}, {6.0f, 2.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.range);
        Action* action = new ReachingAction();
        action->mRange = c.range;
        action->mMinRange = c.minimum;
        gClient.SendQueueAction(action);
        AnimationScript* circle = player->GetPlayingAnimationScript("Range");
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->GetLoopingCarriers().Size(), 1u) << "on the ground in the frame of the click";
        // Runs the scripts for 0.3 s in three steps before the widths are measured.
        for (int i = 0; i < 3; ++i)
            for (AnimationScript* script : player->GetPlayingScripts())
                script->Update(0.1f);
        EXPECT_NEAR(ringWidth("Range"), c.range * unitWidth, 0.01f);
        if (c.minimum > 0.0f)
            EXPECT_NEAR(ringWidth("MinRange"), c.minimum * unitWidth, 0.01f);
        else
        {
            // The circle of the previous case may still be listed while it ends, so a stopped
            // script is accepted as well as none.
            const AnimationScript* shortest = player->GetPlayingAnimationScript("MinRange");
            EXPECT_TRUE(shortest == nullptr || shortest->IsStopped()) << "no shortest reach, no circle";
        }
        // The action is taken off the queue before the test gives up its own reference, and the
        // next case starts with nothing queued.
        gClient.SendUnQueueAction();
        action->Release();
    }
    gSettings.mShowCastingRangeIndicator = indicator;
    // The session is left here, ahead of TearDown, so that the world and its circles are finished
    // with before the particle systems are cleared. TearDown calls it again, so it has to cope
    // with a session already left.
    LeaveGameSession();
    gParticleSystemManager.Clear();
    GetStorage()->SetRoot("");
}
