/*
 * Checks the bytes and the recipients of the messages the server sends about actions, combat text
 * and animation scripts. A test drives the fixture's creature or calls a sender directly, then
 * picks the captured messages by type and compares them with bytes built by U32, F32 and Join. A
 * captured null player stands for a broadcast, so the tests also check who was addressed. The
 * capture list keeps growing, so it is cleared wherever earlier messages would blur a later check.
 */
#include "support/actionTestSupport.h"

#include "server/packetType.h"
#include "server/playerRecord.h"
#include "util/crc32.h"

namespace
{
using ActionSenders = ActionFixture;

// Lowest byte first, whatever the host's order: 0x01020304 becomes 04 03 02 01.
std::vector<uint8_t> U32(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// Copies the bit pattern instead of converting the number, so 1.0f becomes 0x3F800000 and goes out
// as 00 00 80 3F.
std::vector<uint8_t> F32(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return U32(bits);
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& part : parts)
    {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

TEST_F(ActionSenders, StartWithACreatureTargetAndEndCarryNameHashAndInstance)
{
    Creature* other = AddCreature();
    other->mPosition = Vector3(7.0f, 0.5f, -9.0f);
    other->mRotation = -1.0f;
    mCreature->mPosition = Vector3(1.0f, 2.0f, -3.0f);
    mCreature->mRotation = 0.25f;
    ActionTarget target;
    target.mKind = TARGET_ENEMY;
    target.mCreature = other;
    mSkill->mTargetKind = TARGET_ENEMY;
    // Using the action moves the instance on before the start is sent: from 6 here to the 7
    // expected in both the start and the end message.
    mSkill->mInstanceId = 6;
    ASSERT_TRUE(mCreature->UseAction(mSkill, target, -1));
    const auto starts = SentOfType(PACKET_START_ACTION);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].bytes, Join({{PACKET_START_ACTION},
                                     U32(mCreature->mWorldId.GetValue()),
                                     U32(Crc32("Fireball")),
                                     U32(7),
                                     F32(1.0f),
                                     F32(2.0f),
                                     F32(-3.0f),
                                     F32(0.25f),
                                     {TARGET_ENEMY},
                                     U32(other->mWorldId.GetValue()),
                                     F32(7.0f),
                                     F32(0.5f),
                                     F32(-9.0f),
                                     F32(-1.0f)}));

    mServer.SendActionEnded(mCreature, Playing(0));
    const auto ends = SentOfType(PACKET_ACTION_ENDED);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].player, nullptr);
    EXPECT_EQ(ends[0].bytes,
              Join({{PACKET_ACTION_ENDED}, U32(mCreature->mWorldId.GetValue()), U32(Crc32("Fireball")), U32(7)}));

    // An area start carries its place and radius.
    mNet.mSent.clear();
    // This start is sent without UseAction, so the skill and creature keep their state and just
    // the target part of the message differs.
    ActionTarget area;
    area.mKind = TARGET_AREA;
    area.mPosition = Vector3(4.0f, 0.0f, -4.0f);
    area.mRadius = 3.0f;
    mServer.SendStartAction(mCreature, mSkill, area);
    const auto areaStart = SentOfType(PACKET_START_ACTION);
    ASSERT_EQ(areaStart.size(), 1u);
    // The first 29 bytes are the part before the target: 1 for the type, 4 each for creature, name
    // hash and instance, 12 for the position and 4 for the rotation.
    EXPECT_EQ(std::vector<uint8_t>(areaStart[0].bytes.begin() + 29, areaStart[0].bytes.end()),
              Join({{TARGET_AREA}, F32(4.0f), F32(0.0f), F32(-4.0f), F32(3.0f)}));
}

TEST_F(ActionSenders, PersonalMessagesGoToTheOwnerOrToNobody)
{
    Creature* other = AddCreature();
    // A null player on the wire means everyone, so a creature without a
    // connected owner must hear nothing of its own affairs.
    PlayerRecord unconnected(&mServer, nullptr);
    const struct
    {
        const char* what;
        PlayerRecord* record;
        bool connected;
    } cases[] = {
        {"no player", nullptr, false},
        {"a record without a connection", &unconnected, false},
        {"a connected player", nullptr, true},
    };
    for (const auto& c : cases)
    {
        if (c.connected)
        {
            MakePlayer(mCreature);
        }
        else
        {
            // Set afresh in each unconnected case, so the creature is a player with a record in
            // one and no player at all in the other.
            mCreature->mPlayer = c.record;
            mCreature->mIsPlayer = c.record != nullptr;
        }
        NetPlayer* owner = c.connected ? mPlayer : nullptr;
        mNet.mSent.clear();

        EXPECT_EQ(mServer.SendUnqueueAction(mCreature), c.connected) << c.what;
        mServer.SendCombatText(mCreature, other, 2, "Miss", true);
        mCreature->RecalculateAttributes();
        mCreature->ClearOrder();

        // The calls above must produce at least one message of each of these types when the owner
        // is connected, and none of them otherwise.
        const uint8_t types[] = {PACKET_UNQUEUE_ACTION, PACKET_COMBAT_TEXT, PACKET_CREATURE_POOLS};
        for (uint8_t type : types)
        {
            const auto sent = SentOfType(type);
            if (!c.connected)
            {
                EXPECT_TRUE(sent.empty()) << c.what << ", message " << int(type);
                continue;
            }
            ASSERT_FALSE(sent.empty()) << "message " << int(type);
            for (const CapturingNetServer::Sent& one : sent)
            {
                EXPECT_EQ(one.player, owner) << "message " << int(type);
            }
        }
        if (c.connected)
        {
            const auto unqueue = SentOfType(PACKET_UNQUEUE_ACTION);
            EXPECT_EQ(unqueue[0].bytes, Join({{PACKET_UNQUEUE_ACTION}, U32(mCreature->mWorldId.GetValue())}));
            // The text travels with its terminating zero, and the last byte is the flag passed as
            // true.
            EXPECT_EQ(SentOfType(PACKET_COMBAT_TEXT)[0].bytes,
                      Join({{PACKET_COMBAT_TEXT}, U32(other->mWorldId.GetValue()), {2, 'M', 'i', 's', 's', 0, 1}}));
        }
    }

    // A recipient that is being removed hears nothing.
    mNet.mSent.clear();
    // Any value but -1 marks the creature as leaving. It is still connected here, so the mark
    // alone has to silence the message.
    mCreature->mRemovedTime = 4.0f;
    mServer.SendCombatText(mCreature, mCreature, 0, "Interrupted", false);
    EXPECT_TRUE(mNet.mSent.empty());
    mCreature->mRemovedTime = -1.0f;
}

TEST_F(ActionSenders, ABaseScriptWithoutANameIsNotSent)
{
    // Either name being null drops the message; the third call, with both present, shows that the
    // sender does work.
    mServer.SendBaseAnimationScript(mCreature, "Idle", nullptr);
    mServer.SendBaseAnimationScript(mCreature, nullptr, "IdleWounded");
    EXPECT_TRUE(mNet.mSent.empty());
    mServer.SendBaseAnimationScript(mCreature, "Idle", "IdleWounded");
    EXPECT_EQ(SentOfType(PACKET_SET_BASE_ANIMATION_SCRIPT).size(), 1u);
}
} // namespace
