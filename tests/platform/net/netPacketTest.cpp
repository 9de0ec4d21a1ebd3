/*
 * Writes fields into a NetPacket, compares the exact bytes of the message and reads them back. The
 * type takes the first byte and counts in the size, so reading starts at position 1. Reading too
 * far has two outcomes: a packet built here asserts, while one that was received, through SetBytes
 * or by having a sender, enters an error state and yields zeros. Copies get a buffer of their own
 * and hold a counted reference to the sender.
 */
#include "platform/net/netPacket.h"
#include "platform/net/netPlayer.h"
#include "support/assertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// A plain struct local to this test is enough for WriteVector3 and ReadVector3, which need no
// particular vector class.
struct Point
{
    float x, y, z;
};

std::vector<unsigned char> Bytes(const NetPacket& packet)
{
    // GetMessageBytes is called on a copy, so the packet under test can stay const and keeps its
    // buffer as it was. The bytes go into the vector before that copy is destroyed.
    NetPacket copy(packet);
    const unsigned char* bytes = copy.GetMessageBytes();
    return std::vector<unsigned char>(bytes, bytes + copy.GetSize());
}
} // namespace

TEST(NetPacket, NewPacketGrowsToExactlyTheSizeNeededAndKeepsItsBufferOnReset)
{
    NetPacket packet(7);
    EXPECT_EQ(packet.GetType(), 7);
    // The size counts the type byte even before any buffer exists, hence size 1 with capacity 0
    // and null data.
    EXPECT_EQ(packet.GetSize(), 1u);
    EXPECT_EQ(packet.GetReadPosition(), 1u);
    EXPECT_EQ(packet.GetCapacity(), 0u);
    EXPECT_EQ(packet.GetData(), nullptr);

    const unsigned char four[4] = {1, 2, 3, 4};
    EXPECT_EQ(packet.WriteData(four, 4), 4u);
    EXPECT_EQ(packet.GetSize(), 5u);
    // Growth leaves no spare room: 1 + 4 = 5 bytes, then 5 + 2 = 7 after the 16-bit value.
    EXPECT_EQ(packet.GetCapacity(), 5u);
    packet.WriteUInt16(0x0605);
    EXPECT_EQ(packet.GetCapacity(), 7u);
    EXPECT_EQ(Bytes(packet), (std::vector<unsigned char>{7, 1, 2, 3, 4, 5, 6}));

    // Reset keeps the 7 bytes of storage. The next message needs 1 + 4 = 5, so it fits and the
    // address must not change.
    const unsigned char* buffer = packet.GetData();
    packet.Reset(9);
    EXPECT_EQ(packet.GetSize(), 1u);
    EXPECT_EQ(packet.GetReadPosition(), 1u);
    packet.WriteUInt32(0xDDCCBBAA);
    EXPECT_EQ(packet.GetData(), buffer);
    EXPECT_EQ(packet.GetCapacity(), 7u);
    EXPECT_EQ(Bytes(packet), (std::vector<unsigned char>{9, 0xAA, 0xBB, 0xCC, 0xDD}));
}

TEST(NetPacket, EveryFieldTypeRoundTripsInLittleEndianLayout)
{
    NetPacket packet(42);
    packet.WriteUInt8(0xFE);
    packet.WriteUInt16(0xBEEF);
    packet.WriteInt16(-2);
    packet.WriteUInt24(0x12345678); // only the low three bytes travel
    packet.WriteUInt32(0xCAFEF00D);
    packet.WriteInt32(-123456789);
    packet.WriteFloat(-1.5f);
    packet.WriteFloat(std::numeric_limits<float>::infinity());
    packet.WriteString("ab");
    packet.WriteString("");
    packet.WriteVector3(Point{1.0f, -2.0f, 1e30f});
    const unsigned char raw[3] = {0, 0xFF, 0x80};
    packet.WriteData(raw, 3);

    const std::vector<unsigned char> expected = {
        42,   0xFE, 0xEF, 0xBE, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x0D, 0xF0, 0xFE, 0xCA, 0xEB, 0x32,
        0xA4, 0xF8, 0x00, 0x00, 0xC0, 0xBF, 0x00, 0x00, 0x80, 0x7F, 'a',  'b',  0,    0,
    };
    const std::vector<unsigned char> all = Bytes(packet);
    // The table covers the first 29 bytes, up to the zero of the empty string. The vector adds 12
    // and the raw data 3, and their contents are checked by reading them back below.
    ASSERT_EQ(all.size(), expected.size() + 12 + 3);
    EXPECT_EQ(std::vector<unsigned char>(all.begin(), all.begin() + expected.size()), expected);

    // Read back both as built here and as received from outside.
    for (bool received : {false, true})
    {
        SCOPED_TRACE(received ? "received" : "built here");
        NetPacket reader;
        if (received)
        {
            reader.SetBytes(all.data(), static_cast<unsigned>(all.size()));
        }
        else
        {
            // Nothing has been read from the source packet, so the assigned reader also starts at
            // position 1.
            reader = packet;
        }
        EXPECT_EQ(reader.GetType(), 42);
        EXPECT_EQ(reader.ReadUInt8(), 0xFE);
        EXPECT_EQ(reader.ReadUInt16(), 0xBEEF);
        EXPECT_EQ(reader.ReadInt16(), -2);
        EXPECT_EQ(reader.ReadUInt24(), 0x345678u);
        EXPECT_EQ(reader.ReadUInt32(), 0xCAFEF00Du);
        EXPECT_EQ(reader.ReadInt32(), -123456789);
        EXPECT_EQ(reader.ReadFloat(), -1.5f);
        EXPECT_TRUE(std::isinf(reader.ReadFloat()));
        const unsigned before = reader.GetReadPosition();
        const char* text = reader.ReadString();
        EXPECT_STREQ(text, "ab");
        // The position moves past the two letters and the terminating zero. The text points into
        // the packet's buffer, so it is valid only as long as that buffer is kept unchanged.
        EXPECT_EQ(reader.GetReadPosition(), before + 3);
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(text), reader.GetData() + before); // not a copy
        EXPECT_STREQ(reader.ReadString(), "");
        Point p{};
        reader.ReadVector3(p);
        EXPECT_EQ(p.x, 1.0f);
        EXPECT_EQ(p.y, -2.0f);
        EXPECT_EQ(p.z, 1e30f);
        unsigned char back[3] = {9, 9, 9};
        EXPECT_TRUE(reader.ReadData(back, 3));
        EXPECT_EQ(std::memcmp(back, raw, 3), 0);
        EXPECT_TRUE(reader.IsAtEnd());
        EXPECT_FALSE(reader.HasError());
    }
}

TEST(NetPacket, SetBytesReplacesTheMessageAndReusesALargerBuffer)
{
    unsigned char ten[10] = {57, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    NetPacket packet(3);
    // The packet is written and partly read first, so that SetBytes has an old size, type and read
    // position to replace.
    packet.WriteUInt32(1);
    packet.ReadUInt16();
    packet.SetBytes(ten, 10);
    EXPECT_EQ(packet.GetType(), 57);
    EXPECT_EQ(packet.GetSize(), 10u);
    EXPECT_EQ(packet.GetReadPosition(), 1u);
    EXPECT_EQ(packet.GetCapacity(), 10u);
    EXPECT_TRUE(packet.IsReceived());

    const unsigned char* buffer = packet.GetData();
    const unsigned char four[4] = {12, 0, 0, 0};
    packet.SetBytes(four, 4);
    // Four bytes fit into the ten already held, so the buffer stays and only the size shrinks.
    EXPECT_EQ(packet.GetData(), buffer);
    EXPECT_EQ(packet.GetCapacity(), 10u);
    EXPECT_EQ(packet.GetType(), 12);
    EXPECT_EQ(packet.ReadUInt24(), 0u);
    EXPECT_TRUE(packet.IsAtEnd());

    // Bytes taken from the packet's own buffer (a batch entry re-read in place).
    unsigned char batch[6] = {57, 4, 30, 0xAA, 0xBB, 0xCC};
    packet.SetBytes(batch, 6);
    packet.SetReadPosition(2);
    // Source and target overlap: bytes 2 to 5 move to the front of the same buffer, which a plain
    // memcpy does not allow. The first of them, 30, becomes the new type.
    packet.SetBytes(packet.GetData() + 2, 4);
    EXPECT_EQ(Bytes(packet), (std::vector<unsigned char>{30, 0xAA, 0xBB, 0xCC}));
}

TEST(NetPacket, ShortReceivedPacketsSetTheErrorStateAndReadNothing)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        std::function<void(NetPacket&)> read;
    };
    const std::vector<Case> cases = {
        {"four bytes with three left", {1, 0xA, 0xB, 0xC}, [](NetPacket& p) { EXPECT_EQ(p.ReadUInt32(), 0u); }},
        {"float with three left", {1, 0xA, 0xB, 0xC}, [](NetPacket& p) { EXPECT_EQ(p.ReadFloat(), 0.0f); }},
        {"u24 with two left", {1, 0xA, 0xB}, [](NetPacket& p) { EXPECT_EQ(p.ReadUInt24(), 0u); }},
        {"u16 from the type byte alone", {1}, [](NetPacket& p) { EXPECT_EQ(p.ReadUInt16(), 0u); }},
        {"text without its zero", {1, 'a', 'b'}, [](NetPacket& p) { EXPECT_STREQ(p.ReadString(), ""); }},
        {"text at the end", {1}, [](NetPacket& p) { EXPECT_STREQ(p.ReadString(), ""); }},
        {"data longer than what is left",
         {1, 5, 6},
         [](NetPacket& p)
         {
             unsigned char out[4] = {9, 9, 9, 9};
             EXPECT_FALSE(p.ReadData(out, 4));
             // The OR of the four bytes is zero only if each of them was overwritten, including
             // the two for which data was there.
             EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0); // zeroed, not left undefined
         }},
        {"bytes longer than what is left", {1, 5}, [](NetPacket& p) { EXPECT_EQ(p.ReadBytes(2), nullptr); }},
        {"read position beyond the end", {1, 5}, [](NetPacket& p) { p.SetReadPosition(3); }},
        {"a huge length", {1, 5}, [](NetPacket& p) { EXPECT_EQ(p.ReadBytes(0xFFFFFFFFu), nullptr); }},
    };
    // In the case of the huge length, position 1 + 0xFFFFFFFF wraps to 0 in 32 bits. The length
    // must therefore be compared with what is left, not added to the position.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetPacket packet;
        packet.SetBytes(c.bytes.data(), static_cast<unsigned>(c.bytes.size()));
        EXPECT_FALSE(packet.HasError());
        c.read(packet);
        EXPECT_TRUE(packet.HasError());
        // A failed read must not leave the position past the end, or the unsigned count of bytes
        // left would wrap to a huge number.
        EXPECT_LE(packet.GetReadPosition(), packet.GetSize());
        // The error is sticky: later reads yield zero even where bytes would fit.
        packet.SetReadPosition(1);
        // For the bytes {1, 5}, for example, the 5 is in reach again at position 1, yet 0 is
        // returned.
        EXPECT_EQ(packet.ReadUInt8(), 0);
        EXPECT_STREQ(packet.ReadString(), "");
        EXPECT_TRUE(packet.HasError());
        // A new message starts clean.
        packet.Reset(4);
        EXPECT_FALSE(packet.HasError());
    }

    NetPacket empty(8);
    empty.SetBytes(nullptr, 0);
    // An empty message lacks even a type byte, so it is an error at once. The old type 8 is gone,
    // and the size stays 1 because the type is always counted.
    EXPECT_TRUE(empty.HasError());
    EXPECT_EQ(empty.GetType(), 0);
    EXPECT_EQ(empty.GetSize(), 1u);
    EXPECT_EQ(empty.ReadUInt8(), 0);
}

TEST(NetPacketDeathTest, ShortReadOfAPacketBuiltHereAsserts)
{
    // Without assertions the short reads below would not end the process, and EXPECT_DEATH would
    // fail.
    SKIP_WITHOUT_ASSERTIONS();
    NetPacket packet(1);
    packet.WriteData("abc", 3);
    // Three bytes are left and four are wanted, the same shortage that only sets the error state
    // in a received packet.
    EXPECT_DEATH(packet.ReadUInt32(), "Trying to read data from a packet which has no more");
    NetPacket text(1);
    // WriteData adds no terminating zero, unlike WriteString, so ReadString finds no end to the
    // text.
    text.WriteData("ab", 2);
    EXPECT_DEATH(text.ReadString(), "Trying to read a text from a packet which has no more");
}

TEST(NetPacket, CopiesCarryContentsPositionAndACountedSender)
{
    // A new player starts with one reference, held by this test. It is given up with Release at
    // the end, not with delete.
    NetPlayer* player = new NetPlayer();
    {
        NetPacket packet(5);
        packet.WriteUInt32(77);
        packet.WriteString("x");
        packet.SetSender(player);
        EXPECT_EQ(player->GetNumReferences(), 2u);
        EXPECT_TRUE(packet.IsReceived()); // a packet from a player is outside input
        // Reading four bytes moves the position from 1 to 5, and the copy below has to continue
        // from there.
        packet.ReadUInt32();

        NetPacket copy(packet);
        EXPECT_EQ(player->GetNumReferences(), 3u);
        EXPECT_EQ(copy.GetSender(), player);
        EXPECT_EQ(copy.GetReadPosition(), 5u);
        EXPECT_STREQ(copy.ReadString(), "x");
        EXPECT_NE(copy.GetData(), packet.GetData());

        NetPacket assigned;
        assigned = copy;
        EXPECT_EQ(player->GetNumReferences(), 4u);
        // Moving hands over the reference, so the count stays at 4 and the source is left without
        // a sender.
        NetPacket moved(std::move(assigned));
        EXPECT_EQ(player->GetNumReferences(), 4u);
        EXPECT_EQ(assigned.GetSender(), nullptr);
        EXPECT_EQ(Bytes(moved), Bytes(packet));

        copy.SetSender(nullptr);
        // The remaining references belong to this test, the first packet and the moved one. The
        // last two end with the scope, which leaves 1.
        EXPECT_EQ(player->GetNumReferences(), 3u);
    }
    EXPECT_EQ(player->GetNumReferences(), 1u);
    player->Release();
}

TEST(NetPacket, MessageBytesCarryTheTypeSetAfterWriting)
{
    NetPacket packet;
    // A packet without any buffer still produces its type byte.
    EXPECT_EQ(Bytes(packet), (std::vector<unsigned char>{0}));
    packet.WriteUInt8(3);
    // The type is set after the payload was written, so it has to reach the first byte when the
    // message is taken, and the 3 behind it must survive.
    packet.SetType(128);
    EXPECT_EQ(Bytes(packet), (std::vector<unsigned char>{128, 3}));
}
