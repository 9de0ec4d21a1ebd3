/*
 * Drives the server's sending code against a capturing transport and checks the bytes that would
 * go over the wire. The fixture ties a Server, a World and the transport together with merging on;
 * a test calls a send method, flushes the merge packet where the message was merged, then decodes
 * the capture in wire order with Reader. mNet.mSent holds the sends as they left, batches whole,
 * while mNet.Messages() gives the single messages with batches taken apart. The one test without
 * the fixture covers the packing of floats into small integers.
 */
#include "server/server.h"

#include "app/settings.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "platform/net/netPlayer.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "support/capturingNetServer.h"
#include "util/crc32.h"
#include "world/compoundObject.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A server on a capturing transport with a server world at a known time.
class ServerDelivery : public testing::Test
{
protected:
    void SetUp() override
    {
        // The setting is global to the process, so it is saved here and put back in TearDown;
        // otherwise the test that turns merging off would change the ones after it.
        mSavedMerging = gSettings.mUsePacketMerging;
        gSettings.mUsePacketMerging = true;
        mServer.mNet = &mNet;
        mServer.mWorld = &mWorld;
        mWorld.SetServer(&mServer);
        // 12.5 has an exact float form, so the time read back from a packet can be compared with
        // plain equality.
        mWorld.mTime = 12.5;
    }
    void TearDown() override
    {
        // Cuts the world's link to the server before the members are destroyed, so nothing the
        // world does while it goes down reaches the server through it.
        mWorld.SetServer(nullptr);
        gSettings.mUsePacketMerging = mSavedMerging;
        mPlayer->Release();
    }

    // A message of the given size (type byte included) whose bytes name it.
    NetPacket Message(unsigned char type, unsigned size, unsigned char fill)
    {
        // The constructor writes the type byte, so the fill loop starts at 1: size 5 gives the
        // type and four fill bytes. A size of 0 still gives the one type byte.
        NetPacket packet(type);
        for (unsigned i = 1; i < size; ++i)
        {
            packet.WriteUInt8(fill);
        }
        return packet;
    }

    // Declared first and so destroyed last: the address the server holds stays valid until the
    // server itself is gone. The world, declared after the server, goes before it.
    CapturingNetServer mNet;
    Server mServer;
    World mWorld{World::kServer};
    // The test's own reference, given up with Release in TearDown. The framework builds a new
    // fixture for each test, so no player is shared between tests.
    NetPlayer* mPlayer = new NetPlayer();
    bool mSavedMerging = true;
};

// Puts a little-endian value together: 78 56 34 12 gives 0x12345678. The casts come before the
// shifts so that a high top byte does not land in the sign bit of an int. Indexing is unchecked;
// the caller must know that at + 3 is inside the vector.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

float ReadF32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t bits = ReadU32(bytes, at);
    float value;
    // Copies the bit pattern; a cast would convert the integer's numeric value instead.
    memcpy(&value, &bits, 4);
    return value;
}

// Reads the bytes back in wire order.
struct Reader
{
    // Keeps a reference, not a copy, so the vector must outlive the reader: clearing mSent while
    // one is in use would leave it dangling. Reading past the end throws from at(), which fails
    // the test instead of yielding stray bytes.
    explicit Reader(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}
    uint8_t U8() { return mBytes.at(mAt++); }
    uint16_t U16()
    {
        uint16_t v = uint16_t(mBytes.at(mAt) | mBytes.at(mAt + 1) << 8);
        mAt += 2;
        return v;
    }
    uint32_t U24()
    {
        // Three bytes, low one first: 9A 87 01 gives 0x01879A, which is 100250.
        uint32_t v = uint32_t(mBytes.at(mAt) | mBytes.at(mAt + 1) << 8 | mBytes.at(mAt + 2) << 16);
        mAt += 3;
        return v;
    }
    uint32_t U32()
    {
        // Run for its bounds check alone: at() throws if the fourth byte is missing, before the
        // unchecked ReadU32 touches the data.
        mBytes.at(mAt + 3);
        uint32_t v = ReadU32(mBytes, mAt);
        mAt += 4;
        return v;
    }
    float F32()
    {
        mBytes.at(mAt + 3);
        float v = ReadF32(mBytes, mAt);
        mAt += 4;
        return v;
    }
    std::string S()
    {
        std::string text;
        // Text ends at a zero byte, which is stepped over afterwards so the next read starts on
        // the next field. Without a terminator at() throws at the end of the data.
        while (mBytes.at(mAt) != 0)
        {
            text += char(mBytes[mAt++]);
        }
        ++mAt;
        return text;
    }
    bool AtEnd() const { return mAt == mBytes.size(); }

    const std::vector<uint8_t>& mBytes;
    size_t mAt = 0;
};
} // namespace

TEST_F(ServerDelivery, SmallBroadcastsAreMergedInOrderBehindTheWorldTime)
{
    // 255 is the largest size an entry can have, since its length is written in one byte.
    NetPacket a = Message(12, 255, 0xA1);
    NetPacket b = Message(25, 5, 0xB2);
    mServer.Broadcast(&a);
    mServer.Broadcast(&b);
    EXPECT_TRUE(mNet.mSent.empty()) << "merged messages wait for the flush";

    mServer.FlushMergePacket();
    ASSERT_EQ(mNet.mSent.size(), 1u);
    const CapturingNetServer::Sent& batch = mNet.mSent[0];
    EXPECT_EQ(batch.player, nullptr);
    EXPECT_EQ(batch.flags, 8u);
    EXPECT_EQ(batch.channel, 0u);
    Reader reader(batch.bytes);
    EXPECT_EQ(reader.U8(), PACKET_BATCH);
    EXPECT_EQ(reader.F32(), 12.5f);
    // The length counts the type byte: 255 is the type 12 plus the 254 fill bytes read below.
    EXPECT_EQ(reader.U8(), 255);
    EXPECT_EQ(reader.U8(), 12) << "an entry starts with its type";
    for (int i = 1; i < 255; ++i)
    {
        ASSERT_EQ(reader.U8(), 0xA1);
    }
    EXPECT_EQ(reader.U8(), 5);
    EXPECT_EQ(reader.U8(), 25);
    // The four fill bytes after the type, read in one go; as they are all equal, byte order plays
    // no part.
    EXPECT_EQ(reader.U32(), 0xB2B2B2B2u);
    EXPECT_TRUE(reader.AtEnd());

    // The batch starts afresh, and an empty one is not sent.
    mServer.FlushMergePacket();
    EXPECT_EQ(mNet.mSent.size(), 1u);
    // One byte is left, the packet's own type; neither the time nor an entry is in it yet.
    EXPECT_EQ(mServer.mMergePacket.GetSize(), 1u);
}

TEST_F(ServerDelivery, ALargeBroadcastFlushesTheBatchAndGoesAlone)
{
    NetPacket small = Message(12, 9, 0x11);
    // One byte more than a batch entry's length can express, so this message cannot be merged.
    NetPacket large = Message(24, 256, 0x22);
    NetPacket after = Message(25, 5, 0x33);
    mServer.Broadcast(&small);
    mServer.Broadcast(&large);
    mServer.Broadcast(&after);
    mServer.FlushMergePacket();

    // The batch with the small message, the large one alone, then a new batch with the last. If
    // the large message did not push out the waiting batch first, it would overtake the message
    // broadcast before it.
    ASSERT_EQ(mNet.mSent.size(), 3u);
    EXPECT_EQ(mNet.mSent[0].bytes[0], PACKET_BATCH);
    EXPECT_EQ(mNet.mSent[1].bytes.size(), 256u);
    EXPECT_EQ(mNet.mSent[1].bytes[0], 24);
    EXPECT_EQ(mNet.mSent[1].player, nullptr);
    EXPECT_EQ(mNet.mSent[2].bytes[0], PACKET_BATCH);

    // Taken apart, the three sends must give the order in which Broadcast was called.
    std::vector<uint8_t> order;
    for (const CapturingNetServer::Sent& message : mNet.Messages())
    {
        order.push_back(message.bytes[0]);
    }
    EXPECT_EQ(order, (std::vector<uint8_t>{12, 24, 25}));
}

TEST_F(ServerDelivery, ASendToOnePlayerFlushesTheBatchFirst)
{
    NetPacket shared = Message(12, 5, 0x44);
    NetPacket personal = Message(51, 7, 0x55);
    mServer.Broadcast(&shared);
    mServer.Send(mPlayer, &personal);
    // With no player this counts as a broadcast, so it waits in the batch and is missing from the
    // two sends below until the flush makes it the third.
    mServer.Send(nullptr, &shared);

    ASSERT_EQ(mNet.mSent.size(), 2u) << "a send to everyone is a merged broadcast";
    EXPECT_EQ(mNet.mSent[0].bytes[0], PACKET_BATCH);
    EXPECT_EQ(mNet.mSent[0].player, nullptr);
    EXPECT_EQ(mNet.mSent[1].bytes[0], 51);
    EXPECT_EQ(mNet.mSent[1].player, mPlayer);
    EXPECT_EQ(mNet.mSent[1].flags, 8u);
    mServer.FlushMergePacket();
    EXPECT_EQ(mNet.mSent.size(), 3u);
}

TEST_F(ServerDelivery, NothingIsMergedWithMergingOffOrWithoutAWorld)
{
    gSettings.mUsePacketMerging = false;
    NetPacket a = Message(12, 5, 0x01);
    NetPacket b = Message(25, 5, 0x02);
    mServer.Broadcast(&a);
    mServer.Broadcast(&b);
    ASSERT_EQ(mNet.mSent.size(), 2u);
    EXPECT_EQ(mNet.mSent[0].bytes[0], 12);
    EXPECT_EQ(mNet.mSent[1].bytes[0], 25);

    gSettings.mUsePacketMerging = true;
    // A batch opens with the world's time, so without a world the message goes out directly even
    // with merging on.
    mServer.mWorld = nullptr;
    mServer.Broadcast(&a);
    ASSERT_EQ(mNet.mSent.size(), 3u);
    EXPECT_EQ(mNet.mSent[2].bytes[0], 12);
}

TEST_F(ServerDelivery, ObjectMessagesByteForByte)
{
    auto* gate = new CompoundObject(&mWorld);
    gate->mFileName = StringDuplicate("data/objects/gate.cmp");
    gate->mPosition = Vector3(10.5f, 2.0f, -30.0f);
    // Three different angles, so the checks below prove that the middle one, 1.25, is the one
    // sent.
    gate->mRotation = Vector3(0.1f, 1.25f, 0.2f);
    mWorld.AddObject(gate);
    // Drops the reference that came with new. The world keeps its own after AddObject, so the
    // pointer stays usable for the rest of the test.
    gate->Release();
    const uint32_t id = gate->mWorldId.GetValue();
    mNet.mSent.clear();
    // Adding the object may have left messages behind. Clearing mSent is not enough: one still
    // waiting in the batch would be flushed ahead of the first direct send and shift the indexes
    // used below.
    mServer.ResetMergePacket();

    mServer.SendCreateObject(mPlayer, gate);
    // The first creation went out with the default colour index, the second carries 7, so the two
    // captures differ by one trailing byte.
    gate->mColorIndex = 7;
    mServer.SendCreateObject(mPlayer, gate);
    mServer.SendAssignObjectId(mPlayer, gate);
    mServer.SendCompoundObjectAnimation(mPlayer, gate, 0xDEADBEEF, 3.5f);
    mServer.SendStopObjectAnimation(mPlayer, gate, 0xCAFEF00D);
    mServer.SendInteractivity(mPlayer, gate, true);
    mServer.SendDestroyObject(mPlayer, gate);
    ASSERT_EQ(mNet.mSent.size(), 7u);
    for (const CapturingNetServer::Sent& sent : mNet.mSent)
    {
        EXPECT_EQ(sent.player, mPlayer);
    }

    {
        for (int i = 0; i < 2; ++i)
        {
            Reader r(mNet.mSent[i].bytes);
            EXPECT_EQ(r.U8(), PACKET_CREATE_OBJECT);
            EXPECT_EQ(r.U32(), id);
            EXPECT_EQ(r.S(), "data/objects/gate.cmp");
            EXPECT_EQ(r.F32(), 10.5f);
            EXPECT_EQ(r.F32(), 2.0f);
            EXPECT_EQ(r.F32(), -30.0f);
            EXPECT_EQ(r.F32(), 1.25f) << "the yaw";
            if (i == 1)
            {
                EXPECT_EQ(r.U8(), 7);
            }
            EXPECT_TRUE(r.AtEnd()) << "the colour byte only when it is not 255";
        }
    }
    {
        // Same layout as a creation but without the colour byte, even though the index is 7 by
        // now.
        Reader r(mNet.mSent[2].bytes);
        EXPECT_EQ(r.U8(), PACKET_ASSIGN_OBJECT_ID);
        EXPECT_EQ(r.U32(), id);
        EXPECT_EQ(r.S(), "data/objects/gate.cmp");
        EXPECT_EQ(r.F32(), 10.5f);
        EXPECT_EQ(r.F32(), 2.0f);
        EXPECT_EQ(r.F32(), -30.0f);
        EXPECT_EQ(r.F32(), 1.25f);
        EXPECT_TRUE(r.AtEnd());
    }
    {
        Reader r(mNet.mSent[3].bytes);
        EXPECT_EQ(r.U8(), PACKET_PLAY_ANIMATION_SCRIPT);
        EXPECT_EQ(r.U32(), id);
        // The script's 32-bit value goes through as given; SendStopAnimationScript, used with
        // creatures, takes a name and sends its Crc32.
        EXPECT_EQ(r.U32(), 0xDEADBEEFu);
        EXPECT_EQ(r.F32(), 3.5f);
        EXPECT_TRUE(r.AtEnd());
    }
    {
        Reader r(mNet.mSent[4].bytes);
        EXPECT_EQ(r.U8(), PACKET_STOP_ANIMATION_SCRIPT);
        EXPECT_EQ(r.U32(), id);
        EXPECT_EQ(r.U32(), 0xCAFEF00Du);
        EXPECT_TRUE(r.AtEnd());
    }
    {
        Reader r(mNet.mSent[5].bytes);
        EXPECT_EQ(r.U8(), PACKET_SET_INTERACTIVITY);
        EXPECT_EQ(r.U32(), id);
        EXPECT_EQ(r.U8(), 1);
        EXPECT_TRUE(r.AtEnd());
    }
    {
        Reader r(mNet.mSent[6].bytes);
        EXPECT_EQ(r.U8(), PACKET_DESTROY_OBJECT);
        EXPECT_EQ(r.U32(), id);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST_F(ServerDelivery, CreatureMessagesByteForByte)
{
    auto* creature = new Creature(&mWorld);
    auto* target = new Creature(&mWorld);
    mWorld.AddObject(creature);
    mWorld.AddObject(target);
    creature->Release();
    target->Release();

    // These go to everyone and are therefore merged, so the test flushes and reads them through
    // Messages().
    mServer.SendSetTarget(creature, target, true);
    mServer.SendSetTarget(creature, nullptr, false);
    mServer.SendStopAnimationScript(nullptr, creature, "Wave");
    mServer.SendDestroyCreature(nullptr, creature);
    mServer.FlushMergePacket();

    auto messages = mNet.Messages();
    ASSERT_EQ(messages.size(), 4u);
    Reader setTarget(messages[0].bytes);
    EXPECT_EQ(setTarget.U8(), PACKET_SET_TARGET);
    EXPECT_EQ(setTarget.U32(), creature->mWorldId.GetValue());
    EXPECT_EQ(setTarget.U32(), target->mWorldId.GetValue());
    EXPECT_EQ(setTarget.U8(), 1);
    EXPECT_TRUE(setTarget.AtEnd());
    Reader noTarget(messages[1].bytes);
    noTarget.U8();
    noTarget.U32();
    // A missing target is written as id 0 and not left out, so the message keeps its length.
    EXPECT_EQ(noTarget.U32(), 0u);
    EXPECT_EQ(noTarget.U8(), 0);
    Reader stop(messages[2].bytes);
    EXPECT_EQ(stop.U8(), PACKET_STOP_ANIMATION_SCRIPT);
    EXPECT_EQ(stop.U32(), creature->mWorldId.GetValue());
    EXPECT_EQ(stop.U32(), Crc32("Wave"));
    EXPECT_TRUE(stop.AtEnd());
    Reader destroy(messages[3].bytes);
    EXPECT_EQ(destroy.U8(), PACKET_DESTROY_CREATURE);
    EXPECT_EQ(destroy.U32(), creature->mWorldId.GetValue());
    EXPECT_TRUE(destroy.AtEnd());
}

TEST_F(ServerDelivery, InteractivityOffDropsTheObjectAsTarget)
{
    auto* gate = new CompoundObject(&mWorld);
    auto* mine = new Creature(&mWorld);
    auto* other = new Creature(&mWorld);
    // The list's type is spelled out because the pointers have different classes and a plain
    // braced list would not deduce a common one.
    for (WorldObject* o : std::initializer_list<WorldObject*>{gate, mine, other})
    {
        mWorld.AddObject(o);
        o->Release();
    }
    mine->SetTarget(gate, false);
    other->SetTarget(gate, false);

    // To one player: only that player's creature loses the target.
    mPlayer->SetUserPointer(mine);
    mServer.SendInteractivity(mPlayer, gate, false);
    EXPECT_EQ(mine->mTarget.Get(), nullptr);
    EXPECT_EQ(other->mTarget.Get(), gate);

    // To everyone: every creature does.
    mServer.SendInteractivity(nullptr, gate, false);
    EXPECT_EQ(other->mTarget.Get(), nullptr);
    mPlayer->SetUserPointer(nullptr);
}

TEST_F(ServerDelivery, SnapshotPacksEveryLivingCreatureAndAlternatesHalves)
{
    auto* walker = new Creature(&mWorld);
    walker->mPosition = Vector3(100.25f, 3.0f, -200.5f);
    walker->mRotation = 0.5f;
    walker->mBaseAnimationState = 1;
    walker->mSilenced = 1;
    walker->mPoisoned = 1;
    auto* gone = new Creature(&mWorld);
    auto* stone = new Creature(&mWorld);
    stone->mInanimate = true;
    stone->mIncapacitated = 1;
    stone->mInvisible = 1;
    for (Creature* c : {walker, gone, stone})
    {
        mWorld.AddObject(c);
        c->Release();
    }
    // A creature with a removal time is still in the world but must not appear in a snapshot; the
    // value -1, used further down, stands for not removed.
    gone->mRemovedTime = 3.0f;

    struct Expected
    {
        // How many entries the snapshot holds. With 1 the stone has dropped out and its expected
        // status is not looked at.
        size_t creatures;
        // Bit 0x08 tells the halves apart, set in the odd snapshots and clear in the even ones,
        // and the bits above it carry different flags in each half. The walker thus alternates
        // between 0xAF and 0x27, while the stone gives 0x89 and then 0xF1.
        uint8_t walkerStatus;
        uint8_t stoneStatus;
    };
    // Snapshot 1 has parity 1 (second half), then 0, then 1 ...; the
    // unchanged stone is carried until both halves were sent once.
    const Expected expected[] = {
        {2, 0x01 | 0x02 | 0x04 | 0x08 | 0x20 | 0x80, 0x01 | 0x08 | 0x80},
        {2, 0x01 | 0x02 | 0x04 | 0x20, 0x01 | 0x10 | 0x20 | 0x40 | 0x80},
        {1, 0x01 | 0x02 | 0x04 | 0x08 | 0x20 | 0x80, 0},
        {1, 0x01 | 0x02 | 0x04 | 0x20, 0},
    };
    for (const Expected& e : expected)
    {
        mNet.mSent.clear();
        // Snapshots bypass the batch, so no flush is needed before looking at mSent.
        mServer.SendWorldSnapshot();
        ASSERT_EQ(mNet.mSent.size(), 1u);
        EXPECT_EQ(mNet.mSent[0].flags, 0u) << "a snapshot may be lost";
        EXPECT_EQ(mNet.mSent[0].player, nullptr);
        Reader r(mNet.mSent[0].bytes);
        EXPECT_EQ(r.U8(), PACKET_WORLD_SNAPSHOT);
        EXPECT_EQ(r.F32(), 12.5f);
        EXPECT_EQ(r.U32(), walker->mWorldId.GetValue());
        // Positions travel in thousandths: x 100.25 becomes 100250. Height is not sent, and z is
        // negated first, so -200.5 becomes 200500.
        EXPECT_EQ(r.U24(), 100250u);
        EXPECT_EQ(r.U24(), 200500u);
        // Half a turn is added so that angles from -pi up are not negative: 0.5 becomes about
        // 3641.59 and is cut to 3641.
        EXPECT_EQ(r.U16(), uint16_t((0.5f + 3.1415927f) * 1000.0f));
        EXPECT_EQ(r.U8(), e.walkerStatus);
        r.U8();
        r.U8();
        r.U8();
        if (e.creatures == 2)
        {
            EXPECT_EQ(r.U32(), stone->mWorldId.GetValue());
            r.U24();
            r.U24();
            r.U16();
            EXPECT_EQ(r.U8(), e.stoneStatus);
            r.U8();
            r.U8();
            r.U8();
        }
        EXPECT_TRUE(r.AtEnd());
    }
    // The stone is written again as soon as it changes.
    stone->mPosition.x = 5.0f;
    mNet.mSent.clear();
    mServer.SendWorldSnapshot();
    // Type, time and two entries of 16 bytes, 37 in all: the stone is back beside the walker.
    EXPECT_EQ(mNet.mSent[0].bytes.size(), 1u + 4u + 2u * 16u);
}

TEST(PackedValues, OutOfRangeValuesAreClampedNotWrapped)
{
    struct Case
    {
        float value;
        int32_t packed;
    };
    // Three bytes hold at most 16777215, so 16777.215 is the last exact value. Unclamped, 20000
    // would wrap to 3222.784 and put a creature somewhere else entirely. NAN needs a case of its
    // own, as it fails every comparison a clamp makes.
    const Case positions[] = {
        {0.0f, 0},  {1.5f, 1500}, {16777.215f, 0xFFFFFF}, {20000.0f, 0xFFFFFF},
        {-1.0f, 0}, {NAN, 0},     {INFINITY, 0xFFFFFF},
    };
    for (const Case& c : positions)
    {
        EXPECT_EQ(PackPositionComponent(c.value), c.packed) << c.value;
    }
    EXPECT_EQ(PackRotation(-3.1415927f), 0);
    // (100 + pi) * 1000 is about 103142, more than 16 bits hold, so it stops at the maximum.
    EXPECT_EQ(PackRotation(100.0f), 65535);
    EXPECT_EQ(PackRotation(NAN), 0);
    // Half of 255 is 127.5, and the fraction is cut, not rounded.
    EXPECT_EQ(PackFraction(50.0f, 100.0f), 127);
    EXPECT_EQ(PackFraction(100.0f, 100.0f), 255);
    EXPECT_EQ(PackFraction(150.0f, 100.0f), 255);
    EXPECT_EQ(PackFraction(10.0f, 0.0f), 0) << "a pool without a maximum";
}

TEST_F(ServerDelivery, SetInteractivityTellsThePlayerTheTeamOrEveryone)
{
    auto* gate = new CompoundObject(&mWorld);
    mWorld.AddObject(gate);
    gate->Release();
    NetPlayer* lightPlayer = new NetPlayer();
    NetPlayer* darkPlayer = new NetPlayer();
    PlayerRecord lightRecord(&mServer, lightPlayer);
    PlayerRecord darkRecord(&mServer, darkPlayer);
    auto* light = new Creature(&mWorld);
    auto* dark = new Creature(&mWorld);
    // Gets a team but no player record, which makes the server fall back on the team name it is
    // given.
    auto* monster = new Creature(&mWorld);
    for (Creature* c : {light, dark, monster})
    {
        mWorld.AddObject(c);
        c->Release();
    }
    light->mPlayer = &lightRecord;
    dark->mPlayer = &darkRecord;
    light->SetTeam(mWorld.GetTeam("Light Team"));
    dark->SetTeam(mWorld.GetTeam("Dark Team"));
    monster->SetTeam(mWorld.GetTeam("Light Team"));
    // Flush first, then clear: messages from the setup that still wait in the batch would
    // otherwise turn up in the first check.
    mServer.FlushMergePacket();
    mNet.mSent.clear();

    // Also empties the capture, so a call reports just the sends since the one before it.
    auto recipients = [this]()
    {
        std::vector<NetPlayer*> players;
        for (const CapturingNetServer::Sent& sent : mNet.Messages())
        {
            EXPECT_EQ(sent.bytes[0], PACKET_SET_INTERACTIVITY);
            players.push_back(sent.player);
        }
        mNet.mSent.clear();
        return players;
    };

    // The team name given here is the other side's; the creature's own player takes precedence
    // over it.
    mServer.SetInteractivity(gate, true, dark, "Light Team");
    EXPECT_EQ(recipients(), std::vector<NetPlayer*>{darkPlayer}) << "a player's creature: its player";
    // The name is in lower case on purpose: teams are matched without regard to case.
    mServer.SetInteractivity(gate, true, monster, "light team");
    EXPECT_EQ(recipients(), std::vector<NetPlayer*>{lightPlayer}) << "the team's players only";
    mServer.SetInteractivity(gate, false, nullptr, nullptr);
    // The message to everyone is merged and needs the flush; those to single players above went
    // out at once.
    mServer.FlushMergePacket();
    EXPECT_EQ(recipients(), std::vector<NetPlayer*>{nullptr}) << "everyone";
    mServer.SetInteractivity(nullptr, true, nullptr, nullptr);
    EXPECT_TRUE(mNet.mSent.empty());

    // The records are locals and end with this function, while the creatures live on in the world,
    // so their pointers must be cleared here.
    light->mPlayer = nullptr;
    dark->mPlayer = nullptr;
    lightPlayer->Release();
    darkPlayer->Release();
}

TEST_F(ServerDelivery, EffectAndBaseScriptMessagesByteForByteAndNothingForARemovedCreature)
{
    auto* creature = new Creature(&mWorld);
    mWorld.AddObject(creature);
    creature->Release();
    auto* effect = new KnockdownEffect(creature, nullptr);

    mServer.SendAddEffect(creature, effect);
    mServer.SendRemoveEffect(creature, effect);
    mServer.SendBaseAnimationScript(creature, "Idle", "IdleWounded");
    // From here the same three calls must send nothing, which the count of three messages below
    // confirms.
    creature->mRemovedTime = 2.0f;
    mServer.SendAddEffect(creature, effect);
    mServer.SendRemoveEffect(creature, effect);
    mServer.SendBaseAnimationScript(creature, "Dead", "DeadBurnt");
    mServer.FlushMergePacket();

    auto messages = mNet.Messages();
    ASSERT_EQ(messages.size(), 3u);
    const uint8_t types[] = {PACKET_ADD_EFFECT, PACKET_REMOVE_EFFECT};
    // Adding and removing share one layout, the creature's id and the effect's name, and differ in
    // the type byte.
    for (int i = 0; i < 2; ++i)
    {
        Reader r(messages[i].bytes);
        EXPECT_EQ(r.U8(), types[i]);
        EXPECT_EQ(r.U32(), creature->mWorldId.GetValue());
        EXPECT_EQ(r.S(), "Knockdown");
        EXPECT_TRUE(r.AtEnd());
    }
    Reader base(messages[2].bytes);
    EXPECT_EQ(base.U8(), PACKET_SET_BASE_ANIMATION_SCRIPT);
    EXPECT_EQ(base.U32(), creature->mWorldId.GetValue());
    // Both base scripts travel as text, unlike the Crc32 used to stop a script.
    EXPECT_EQ(base.S(), "Idle");
    EXPECT_EQ(base.S(), "IdleWounded");
    EXPECT_TRUE(base.AtEnd());
    // Back to not removed before the fixture takes the world down.
    creature->mRemovedTime = -1.0f;
    effect->Release();
}

TEST_F(ServerDelivery, SnapshotCarriesThePoolFractions)
{
    auto* creature = new Creature(&mWorld);
    creature->mHealth = {50.0f, 200.0f, 0.0f};
    creature->mMana = {10.0f, 10.0f, 0.0f};
    creature->mStamina = {0.0f, 0.0f, 0.0f};
    mWorld.AddObject(creature);
    creature->Release();
    mServer.SendWorldSnapshot();
    Reader r(mNet.mSent.at(0).bytes);
    // These reads skip 18 bytes: type, time, id, two position parts, rotation and status. The
    // three pool bytes follow.
    r.U8();
    r.F32();
    r.U32();
    r.U24();
    r.U24();
    r.U16();
    r.U8();
    // 50 of 200 is 63.75 on the scale of 255, cut to 63.
    EXPECT_EQ(r.U8(), 63);  // a quarter of the health
    EXPECT_EQ(r.U8(), 255); // full mana
    EXPECT_EQ(r.U8(), 0);   // no stamina pool at all

    // A dead creature is sent without health.
    creature->SetState(STATE_DEAD);
    creature->mRemovedTime = -1.0f;
    // Health and mana start at 9, a value neither check expects, so an output left unwritten would
    // be noticed.
    uint8_t status = 0, health = 9, mana = 9, stamina = 9;
    mServer.WriteCreatureStatus(creature, &status, &health, &mana, &stamina);
    // Bit 0x01 marks a living creature. Death clears it and sends health as 0, while mana stays at
    // its full 255.
    EXPECT_EQ(status & 0x01, 0);
    EXPECT_EQ(health, 0);
    EXPECT_EQ(mana, 255);
}
