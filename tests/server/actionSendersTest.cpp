#include "../creatures/actionTestSupport.h"

#include "server/packetType.h"
#include "util/crc32.h"

namespace
{
using ActionSenders = ActionFixture;

std::vector<uint8_t> U32(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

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
    ActionTarget area;
    area.mKind = TARGET_AREA;
    area.mPosition = Vector3(4.0f, 0.0f, -4.0f);
    area.mRadius = 3.0f;
    mServer.SendStartAction(mCreature, mSkill, area);
    const auto areaStart = SentOfType(PACKET_START_ACTION);
    ASSERT_EQ(areaStart.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(areaStart[0].bytes.begin() + 29, areaStart[0].bytes.end()),
              Join({{TARGET_AREA}, F32(4.0f), F32(0.0f), F32(-4.0f), F32(3.0f)}));
}

TEST_F(ActionSenders, PersonalMessagesGoToTheOwnerOnly)
{
    // Without a player: no queued action to clear; a combat text reaches
    // everyone.
    mServer.SendUnqueueAction(mCreature);
    EXPECT_TRUE(mNet.mSent.empty());
    Creature* other = AddCreature();
    mServer.SendCombatText(mCreature, other, 2, "Miss", true);
    auto texts = SentOfType(PACKET_COMBAT_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].player, nullptr);
    EXPECT_EQ(texts[0].bytes,
              Join({{PACKET_COMBAT_TEXT}, U32(other->mWorldId.GetValue()), {2, 'M', 'i', 's', 's', 0, 1}}));

    MakePlayer(mCreature);
    mNet.mSent.clear();
    mServer.SendUnqueueAction(mCreature);
    ASSERT_EQ(mNet.mSent.size(), 1u);
    EXPECT_EQ(mNet.mSent[0].player, mPlayer);
    EXPECT_EQ(mNet.mSent[0].bytes, Join({{PACKET_UNQUEUE_ACTION}, U32(mCreature->mWorldId.GetValue())}));

    // A recipient that is being removed hears nothing.
    mNet.mSent.clear();
    mCreature->mRemovedTime = 4.0f;
    mServer.SendCombatText(mCreature, mCreature, 0, "Interrupted", false);
    EXPECT_TRUE(mNet.mSent.empty());
    mCreature->mRemovedTime = -1.0f;
}
} // namespace
