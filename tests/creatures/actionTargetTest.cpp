/*
 * Checks the message form of action targets in both directions: written targets are compared byte
 * by byte, and reading is tested with round trips and hand-built messages. The fixture puts one
 * creature and one compound object into a server world, so ids in a message can resolve to live
 * objects. Its helpers handle payloads without the leading type byte and put that byte back before
 * a read. From valid forms the tests move on to ids of the wrong class, broken input that must
 * leave the old target untouched, the level's bounds, the limit on log lines and reference
 * counting.
 */
#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "platform/net/netPacket.h"
#include "support/flatTerrain.h"
#include "util/log.h"
#include "world/compoundObject.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// A server world with one creature and one compound object registered.
class ActionTargetWire : public testing::Test
{
protected:
    ActionTargetWire() : mWorld(World::kServer)
    {
        mCreature = new Creature(&mWorld);
        mWorld.AddObject(mCreature);
        // The world holds its own reference, so the one that came from new is given back here.
        mCreature->Release();
        mObject = new CompoundObject(&mWorld);
        mWorld.AddObject(mObject);
        mObject->Release();
    }

    // The message bytes after the type byte.
    static std::vector<uint8_t> Payload(NetPacket& packet)
    {
        const unsigned char* bytes = packet.GetMessageBytes();
        return std::vector<uint8_t>(bytes + 1, bytes + packet.GetSize());
    }

    // The written target as a received message, read into `into`.
    bool RoundTrip(const ActionTarget& written, ActionTarget& into)
    {
        NetPacket out(11);
        written.Write(&mWorld, out);
        return ReadBytes(Payload(out), into);
    }

    // Puts the type byte 11 back in front of a payload, so written and hand-built payloads take
    // the same way into Read. The result is that of Read: false for a refused target.
    bool ReadBytes(const std::vector<uint8_t>& payload, ActionTarget& into)
    {
        std::vector<uint8_t> message{11};
        message.insert(message.end(), payload.begin(), payload.end());
        NetPacket in;
        in.SetBytes(message.data(), unsigned(message.size()));
        return into.Read(&mWorld, in);
    }

    // Lays out the kind byte and then each float as four raw bytes in the machine's own order.
    // Four floats make 17 bytes in all, five make 21.
    static std::vector<uint8_t> Bytes(uint8_t kind, std::initializer_list<float> floats)
    {
        std::vector<uint8_t> bytes{kind};
        for (float value : floats)
        {
            uint8_t raw[4];
            std::memcpy(raw, &value, 4);
            bytes.insert(bytes.end(), raw, raw + 4);
        }
        return bytes;
    }

    // The id follows the kind with its low byte first, whatever the machine's order: 0x01020304
    // becomes 04 03 02 01.
    static std::vector<uint8_t> IdBytes(uint8_t kind, uint32_t id)
    {
        return {kind, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    }

    World mWorld;
    // Both pointers are borrowed from the world. A test that removes an object from it must hold a
    // reference of its own to go on using the object.
    Creature* mCreature;
    CompoundObject* mObject;
};

TEST_F(ActionTargetWire, WrittenFormFollowsWhatTheTargetHolds)
{
    struct Case
    {
        const char* what;
        int kind;
        bool creature;
        bool object;
        float direction;
        std::vector<uint8_t> expected;
    };
    const uint32_t creatureId = mCreature->mWorldId.GetValue();
    const uint32_t objectId = mObject->mWorldId.GetValue();
    // The first number of each expected form is the kind as sent. An area has two of them: 6 ends
    // after the radius, while 7 adds the direction as a fifth float. A reference takes the place
    // of position and radius, so those forms are five bytes long.
    const Case cases[] = {
        {"position", TARGET_POSITION, false, false, 0.0f, Bytes(0, {1.0f, 2.0f, -3.0f, 0.5f})},
        {"undirected area", TARGET_AREA, false, false, 0.0f, Bytes(6, {1.0f, 2.0f, -3.0f, 0.5f})},
        {"directed area", TARGET_AREA, false, false, 0.5f, Bytes(7, {1.0f, 2.0f, -3.0f, 0.5f, 0.5f})},
        // A direction belongs to areas only.
        {"position with direction", TARGET_POSITION, false, false, 0.5f, Bytes(0, {1.0f, 2.0f, -3.0f, 0.5f})},
        {"enemy", TARGET_ENEMY, true, false, 0.0f, IdBytes(3, creatureId)},
        {"object", TARGET_OBJECT, false, true, 0.0f, IdBytes(8, objectId)},
        // The creature wins over the object and the kind.
        {"self holding both", TARGET_SELF, true, true, 0.0f, IdBytes(1, creatureId)},
        {"position kind holding an object", TARGET_POSITION, false, true, 0.0f, IdBytes(0, objectId)},
    };
    for (const Case& c : cases)
    {
        ActionTarget target;
        target.mKind = c.kind;
        // Position and radius are set in each case, also where a reference is held, so the
        // comparison shows that they are left out of the message there.
        target.mPosition = Vector3(1.0f, 2.0f, -3.0f);
        target.mRadius = 0.5f;
        target.mDirection = c.direction;
        if (c.creature)
        {
            target.mCreature = mCreature;
        }
        if (c.object)
        {
            target.mObject = mObject;
        }
        NetPacket packet(11);
        target.Write(&mWorld, packet);
        EXPECT_EQ(Payload(packet), c.expected) << c.what;
    }
}

TEST_F(ActionTargetWire, ReadsBackKindsPositionsAndReferences)
{
    ActionTarget area;
    area.mKind = TARGET_AREA;
    area.mPosition = Vector3(4.0f, 0.0f, -8.0f);
    area.mRadius = 2.5f;
    area.mDirection = 0.5f;
    ActionTarget read;
    // The direction makes this go out as kind 7, yet it must come back as TARGET_AREA, since the
    // two sent forms share one kind in memory.
    ASSERT_TRUE(RoundTrip(area, read));
    EXPECT_EQ(read.mKind, TARGET_AREA);
    EXPECT_EQ(read.mDirection, 0.5f);
    EXPECT_EQ(read.mRadius, 2.5f);
    EXPECT_EQ(read.mPosition.z, -8.0f);

    ActionTarget enemy;
    enemy.mKind = TARGET_ENEMY;
    enemy.mCreature = mCreature;
    // Reads into the target that still holds the area, which gives the radius check below an old
    // value to find.
    ASSERT_TRUE(RoundTrip(enemy, read));
    EXPECT_EQ(read.mKind, TARGET_ENEMY);
    EXPECT_EQ(read.GetCreature(), mCreature);
    // Fields the kind does not carry keep their values.
    EXPECT_EQ(read.mRadius, 2.5f);

    ActionTarget object;
    object.mKind = TARGET_OBJECT;
    object.mObject = mObject;
    ActionTarget readObject;
    ASSERT_TRUE(RoundTrip(object, readObject));
    EXPECT_EQ(readObject.GetObject(), mObject);
    EXPECT_EQ(readObject.GetCreature(), nullptr);

    // A creature that has left the world reads back as none.
    mCreature->AddRef();
    mWorld.RemoveObject(mCreature);
    ActionTarget gone;
    // An id that finds no creature is not a broken message: the read succeeds, keeps the kind and
    // leaves the reference empty.
    ASSERT_TRUE(RoundTrip(enemy, gone));
    EXPECT_EQ(gone.mKind, TARGET_ENEMY);
    EXPECT_EQ(gone.GetCreature(), nullptr);
    // The world's reference is gone by now, so the target gives up its own first and the test's
    // reference goes last, which keeps the creature alive for both calls.
    enemy.mCreature.Release();
    mCreature->Release();
}

TEST_F(ActionTargetWire, IdOfAnotherClassNeverPosesAsTheKindsClass)
{
    // The top byte of an id is the class letter and the low 24 bits are the number. If the
    // creature were 0x41000005 and the object 0x42000009, the mixed ids below would be 0x41000009
    // and 0x42000005.
    const uint32_t creatureId = mCreature->mWorldId.GetValue();
    const uint32_t objectId = mObject->mWorldId.GetValue();
    // The object's number with the creature letter, and the reverse.
    const uint32_t creatureLetterObjectNumber = (creatureId & 0xFF000000u) | (objectId & 0x00FFFFFFu);
    const uint32_t objectLetterCreatureNumber = (objectId & 0xFF000000u) | (creatureId & 0x00FFFFFFu);
    // The loop relies on the kinds in this range being consecutive and all naming creatures; a
    // kind of another sort added between them would be tested wrongly here.
    for (uint8_t kind = TARGET_SELF; kind <= TARGET_ANY_CREATURE; ++kind)
    {
        for (uint32_t id : {objectId, creatureLetterObjectNumber, 0xFFFFFFFFu})
        {
            ActionTarget target;
            ASSERT_TRUE(ReadBytes(IdBytes(kind, id), target));
            EXPECT_EQ(target.GetCreature(), nullptr) << int(kind) << " " << std::hex << id;
        }
    }
    for (uint32_t id : {creatureId, objectLetterCreatureNumber})
    {
        ActionTarget target;
        ASSERT_TRUE(ReadBytes(IdBytes(TARGET_OBJECT, id), target));
        EXPECT_EQ(target.GetObject(), nullptr) << std::hex << id;
    }
}

TEST_F(ActionTargetWire, RefusesBrokenTargetsAndKeepsTheOldOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The cases are of three sorts: messages that end too early (the short position has 13 of its
    // 17 bytes), a kind that is not known, and floats that are not finite or out of range. The
    // float cases have their full length, so the values alone must cause the refusal.
    const Case cases[] = {
        {"empty", {}},
        {"position cut short", Bytes(0, {1.0f, 2.0f, 3.0f})},
        {"direction missing", Bytes(7, {1.0f, 2.0f, 3.0f, 1.0f})},
        {"id cut short", {3, 1, 2}},
        {"unknown kind", IdBytes(9, 0)},
        {"not-a-number position", Bytes(0, {nan, 0.0f, 0.0f, 1.0f})},
        {"infinite radius", Bytes(6, {0.0f, 0.0f, 0.0f, inf})},
        {"infinite height", Bytes(6, {0.0f, -inf, 0.0f, 1.0f})},
        {"not-a-number direction", Bytes(7, {0.0f, 0.0f, 0.0f, 1.0f, nan})},
        {"huge position", Bytes(0, {3.0e38f, 0.0f, -3.0e38f, 1.0f})},
        {"huge height", Bytes(6, {1.0f, 1.0e9f, -1.0f, 1.0f})},
        {"negative radius", Bytes(6, {1.0f, 0.0f, -1.0f, -2.0f})},
        {"huge radius", Bytes(6, {1.0f, 0.0f, -1.0f, 1.0e12f})},
    };
    for (const Case& c : cases)
    {
        ActionTarget target;
        // Read has to check the whole message before it changes a field. If it stored the position
        // first, the negative radius case would leave x at 1 instead of 5.
        target.mKind = TARGET_FRIEND;
        target.mCreature = mCreature;
        target.mPosition = Vector3(5.0f, 6.0f, -7.0f);
        target.mRadius = 1.0f;
        EXPECT_FALSE(ReadBytes(c.bytes, target)) << c.what;
        EXPECT_EQ(target.mKind, TARGET_FRIEND) << c.what;
        EXPECT_EQ(target.GetCreature(), mCreature) << c.what;
        EXPECT_EQ(target.mPosition.x, 5.0f) << c.what;
        EXPECT_EQ(target.mRadius, 1.0f) << c.what;
    }
}

TEST_F(ActionTargetWire, GroundTargetsMustLieOnTheLevel)
{
    // 32 x 32 units: x from 0 to 32, z from 0 to -32.
    MakeFlatWalkableTerrain(mWorld, 2, 2);
    // The bounds are inclusive: exactly 32 and -32 is accepted, half a unit beyond is not. The
    // centre alone is held against the level, as a radius of 100 around x = 10 reaches far outside
    // and still passes. The radius has its own limit, which lets 100 through and stops 101.
    const struct
    {
        const char* what;
        Vector3 position;
        float radius;
        bool accepted;
    } cases[] = {
        {"inside", {10.0f, 0.0f, -20.0f}, 3.0f, true},
        {"on the far corner", {32.0f, 0.0f, -32.0f}, 0.0f, true},
        {"beyond the far edge", {32.5f, 0.0f, -10.0f}, 1.0f, false},
        {"before the near edge", {-0.5f, 0.0f, -10.0f}, 1.0f, false},
        {"on the wrong side of z", {10.0f, 0.0f, 4.0f}, 1.0f, false},
        {"a hundred units wide", {10.0f, 0.0f, -20.0f}, 100.0f, true},
        {"wider still", {10.0f, 0.0f, -20.0f}, 101.0f, false},
    };
    for (const auto& c : cases)
    {
        ActionTarget target;
        const bool read = ReadBytes(Bytes(6, {c.position.x, c.position.y, c.position.z, c.radius}), target);
        EXPECT_EQ(read, c.accepted) << c.what;
        if (c.accepted)
        {
            // An accepted position arrives unchanged and is not moved to fit the level.
            EXPECT_EQ(target.mPosition, c.position) << c.what;
        }
    }
}

namespace
{
std::vector<std::string> gLogLines;
// Copies the text into a string, so the list does not depend on how long the caller keeps its
// buffer.
void KeepLine(const char* line)
{
    gLogLines.emplace_back(line);
}
} // namespace

TEST_F(ActionTargetWire, AFloodOfRefusedTargetsDoesNotFloodTheLog)
{
    const LogSink saved = GetLogSink();
    SetLogSink(KeepLine);
    gLogLines.clear();
    for (int i = 0; i < 5000; ++i)
    {
        ActionTarget target;
        EXPECT_FALSE(ReadBytes(IdBytes(9, 0), target));
    }
    // The old sink returns before the checks, so later log lines take their usual way and the list
    // no longer changes.
    SetLogSink(saved);
    // Earlier refusals in this program count too, so only the bounds are
    // known: at most the first twenty, then one in a thousand.
    EXPECT_GE(gLogLines.size(), 4u);
    // Twenty first lines and five for the thousands among 5000 refusals make 25. If earlier tests
    // used up the twenty, the five that remain still pass the lower bound of 4.
    EXPECT_LE(gLogLines.size(), 25u);
    for (const std::string& line : gLogLines)
    {
        EXPECT_NE(line.find("unknown target kind 9"), std::string::npos) << line;
    }
}

TEST_F(ActionTargetWire, CreatureTargetFollowsItsCreature)
{
    ActionTarget target;
    target.mKind = TARGET_ENEMY;
    target.mCreature = mCreature;
    target.mPosition = Vector3(1.0f, 1.0f, 1.0f);
    target.mDirection = 0.25f;
    // The creature moves after the target was filled in. The getters must answer from the
    // creature, while the target's own mPosition keeps its x of 1.
    mCreature->mPosition = Vector3(10.0f, 0.0f, -20.0f);
    mCreature->mRotation = 1.5f;
    EXPECT_EQ(target.GetPosition().x, 10.0f);
    EXPECT_EQ(target.GetPosition().z, -20.0f);
    EXPECT_EQ(target.GetDirection(), 1.5f);
    EXPECT_EQ(target.mPosition.x, 1.0f);

    // Copies count their references and give them back.
    const unsigned before = mCreature->GetNumReferences();
    {
        // The count taken before already includes the reference of target. The copy and the
        // assignment add one each, and the end of the block gives both back.
        ActionTarget copy = target;
        ActionTarget assigned;
        assigned = copy;
        EXPECT_EQ(mCreature->GetNumReferences(), before + 2);
    }
    EXPECT_EQ(mCreature->GetNumReferences(), before);

    ActionTarget objectTarget;
    objectTarget.mObject = mObject;
    objectTarget.mPosition = Vector3(3.0f, 0.0f, -3.0f);
    objectTarget.mDirection = 0.75f;
    // With an object and no creature, the getters answer with the target's own stored position and
    // direction.
    EXPECT_EQ(objectTarget.GetPosition().x, 3.0f);
    EXPECT_EQ(objectTarget.GetDirection(), 0.75f);
}
} // namespace
