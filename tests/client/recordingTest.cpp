/*
 * Tests the game recorder and the converters that lift old recordings to the current message
 * layout. A test builds a recording with RecordingBytes, hands it to a GameRecorder in a
 * MemoryFile, and sees through Drain or ReadPacket which messages come out at a given clock value.
 * For the recording direction, mWritten copies out what the recorder wrote and a second recorder
 * plays it back. The converter tests call the converters directly and compare bytes; the last test
 * plays a version 3 file through the whole chain. The recorder owns the file it is given, so tests
 * allocate it with new and never delete it.
 */
#include "client/recording.h"
#include "client/recordingConverters.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A recording in memory; writes stop after a byte budget, as on a full disk.
class MemoryFile : public File
{
public:
    explicit MemoryFile(std::vector<uint8_t> bytes = {}) : mBytes(std::move(bytes)) {}
    unsigned Read(void* buffer, unsigned count) override
    {
        // A read past the end is short, not an error: the missing tail of the buffer is zeroed and
        // the return value tells how many bytes were real. With 3 bytes left, a read of 8 returns
        // 3 and clears the other 5.
        unsigned got = 0;
        auto* out = static_cast<uint8_t*>(buffer);
        for (; got < count; ++got)
        {
            if (mPosition + got >= mBytes.size())
                break;
            out[got] = mBytes[mPosition + got];
        }
        memset(out + got, 0, count - got);
        mPosition += got;
        return got;
    }
    unsigned Write(const void* buffer, unsigned count) override
    {
        // When the budget would be passed, only the part that still fits is stored. With 20 bytes
        // held and a budget of 30, a write of 35 stores 10 and returns 10; the min keeps the
        // subtraction from wrapping if the file already holds more than its budget.
        unsigned room = mBytes.size() + count > mBudget ? unsigned(mBudget - std::min(mBudget, mBytes.size())) : count;
        const auto* in = static_cast<const uint8_t*>(buffer);
        // Bytes are appended wherever mPosition stands, so a seek before a write does not
        // overwrite anything.
        mBytes.insert(mBytes.end(), in, in + room);
        mPosition = unsigned(mBytes.size());
        // The whole content is copied after each write, so the test's vector stays valid and
        // complete once the recorder has destroyed this file.
        if (mWritten != nullptr)
            *mWritten = mBytes;
        return room;
    }
    bool Seek(long offset, int origin) override
    {
        // Origin 0 counts from the start, 1 from the current position, anything else from the end.
        // A target before the start is refused and leaves the position alone; one past the end is
        // accepted, and the next Read then returns 0.
        const long base = origin == 0 ? 0 : origin == 1 ? long(mPosition) : long(mBytes.size());
        if (base + offset < 0)
            return false;
        mPosition = unsigned(base + offset);
        return true;
    }
    unsigned Position() override { return mPosition; }
    unsigned Size() override { return unsigned(mBytes.size()); }

    std::vector<uint8_t> mBytes;
    unsigned mPosition = 0;
    // The largest size_t means no limit, since no size plus count goes beyond it.
    size_t mBudget = size_t(-1);
    // Where a test sees what was written after the recorder owns the file.
    std::vector<uint8_t>* mWritten = nullptr;
};

// Builds a recording's bytes record by record.
struct RecordingBytes
{
    // A recording opens with these four bytes; the records follow directly, each a 4-byte float
    // time, a 4-byte signed size and then the message.
    std::vector<uint8_t> bytes{'M', 'L', 'G', 'R'};

    // The size is passed apart from the message so that a test can write one that disagrees with
    // the bytes that follow.
    void Raw(float time, int32_t size, const std::vector<uint8_t>& message)
    {
        Append(&time, 4);
        Append(&size, 4);
        bytes.insert(bytes.end(), message.begin(), message.end());
    }
    // The size counts the type byte too, because the message bytes begin with it: a packet with a
    // 4-byte body is recorded with size 5.
    void Add(float time, NetPacket message)
    {
        const unsigned char* data = message.GetMessageBytes();
        Raw(time, int32_t(message.GetSize()), std::vector<uint8_t>(data, data + message.GetSize()));
    }
    void Append(const void* data, size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
};

NetPacket Version(uint32_t version)
{
    NetPacket packet;
    ProtocolVersionMessage{version}.Write(packet);
    return packet;
}

NetPacket Text(PacketType type, const char* text)
{
    NetPacket packet;
    TextMessage{text}.Write(packet, type);
    return packet;
}

// The world time inside the message is separate from the time of the record that carries it, which
// lets a test tell which of the two the recorder uses.
NetPacket Identity(float time)
{
    ThisIsYouMessage message;
    message.mId = 7;
    message.mWorldTime = time;
    NetPacket packet;
    message.Write(packet);
    return packet;
}

// A packet with a raw body, for messages whose content does not matter or has to be given byte by
// byte.
NetPacket Typed(uint8_t type, std::vector<uint8_t> body = {})
{
    NetPacket packet(type);
    if (!body.empty())
        packet.WriteData(body.data(), unsigned(body.size()));
    return packet;
}

// The type byte comes first, so expected values in the tests start with it.
std::vector<uint8_t> BytesOf(NetPacket& packet)
{
    const unsigned char* data = packet.GetMessageBytes();
    return std::vector<uint8_t>(data, data + packet.GetSize());
}

// Every message the recorder releases now, as type bytes.
std::vector<int> Drain(GameRecorder& recorder)
{
    // Reading goes on until the recorder refuses, which means either that the next record is not
    // due or that the file has ended; mEnded tells the two apart.
    std::vector<int> types;
    NetPacket out;
    while (recorder.ReadPacket(out))
        types.push_back(out.GetType());
    return types;
}
} // namespace

TEST(GameRecorder, ReleasesByTheClockOnceTheIdentityIsRead)
{
    // Six records up to the identity and two after it, so both the unclocked and the clocked phase
    // are covered.
    RecordingBytes file;
    file.Add(0.1f, Version(6));
    file.Add(0.2f, Text(PACKET_LOAD_LEVEL, "crossing"));
    file.Add(0.3f, Typed(PACKET_COMBAT_TEXT, {1}));
    file.Add(0.4f, Typed(PACKET_SYSTEM_MESSAGE, {1}));
    file.Add(0.5f, Typed(PACKET_ADD_OPTION, {1}));
    file.Add(12.5f, Identity(3.0f));
    file.Add(13.0f, Typed(PACKET_DESTROY_CREATURE, {1, 2, 3, 4}));
    file.Add(14.0f, Typed(PACKET_DESTROY_OBJECT, {1, 2, 3, 4}));
    GameRecorder recorder(new MemoryFile(file.bytes), GameRecorder::kPlayback);
    // The clock has run further than the identity's time: it jumps back.
    recorder.mClock = 20.0f;

    // Before the identity everything comes at once; the version, the
    // identity and the texts the playback has no use for are not handed on.
    EXPECT_EQ(Drain(recorder), std::vector<int>{PACKET_LOAD_LEVEL});
    // The clock takes the time of the identity's record, 12.5, and not the world time 3.0 inside
    // the message. A version 6 file needs no converters, so the list stays empty.
    EXPECT_TRUE(recorder.mStarted);
    EXPECT_FLOAT_EQ(recorder.mClock, 12.5f);
    EXPECT_TRUE(recorder.mConverters.empty());

    // A record whose time equals the clock is not due yet.
    recorder.mClock = 13.0f;
    EXPECT_TRUE(Drain(recorder).empty());
    // Just past 13.0 only the first of the two waiting records is due; the one at 14.0 stays, so
    // the file has not ended.
    recorder.mClock = 13.01f;
    EXPECT_EQ(Drain(recorder), std::vector<int>{PACKET_DESTROY_CREATURE});
    EXPECT_FALSE(recorder.mEnded);
    recorder.mClock = 100.0f;
    EXPECT_EQ(Drain(recorder), std::vector<int>{PACKET_DESTROY_OBJECT});
    // At the end of the file it has ended, and stays so.
    EXPECT_TRUE(recorder.mEnded);
    NetPacket out;
    EXPECT_FALSE(recorder.ReadPacket(out));
}

TEST(GameRecorder, WithoutAnIdentityEverythingComesInTheFirstRead)
{
    // The records lie 100 seconds and more into the recording, and the test never moves the clock:
    // they come out at once because only an identity starts the timing.
    RecordingBytes file;
    for (int i = 0; i < 5; ++i)
        file.Add(100.0f + float(i), Typed(PACKET_DESTROY_OBJECT, {uint8_t(i), 0, 0, 0}));
    GameRecorder recorder(new MemoryFile(file.bytes), GameRecorder::kPlayback);
    EXPECT_EQ(Drain(recorder).size(), 5u);
    EXPECT_TRUE(recorder.mEnded);
}

TEST(GameRecorder, WritesWhatPlaysBackButNeverTheJoinNorAnOversizedMessage)
{
    std::vector<uint8_t> written;
    auto* file = new MemoryFile();
    file->mWritten = &written;
    {
        // The inner scope destroys the recorder, and its file with it, before the written bytes
        // are examined.
        GameRecorder recorder(file, GameRecorder::kRecording);
        NetPacket load = Text(PACKET_LOAD_LEVEL, "crossing");
        recorder.WritePacket(load, 1.5f);
        JoinMessage join;
        join.mSessionKey = "secret-session-key";
        NetPacket joinPacket;
        join.Write(joinPacket);
        recorder.WritePacket(joinPacket, 2.0f);
        NetPacket huge(PACKET_GAME_MODE);
        // The body alone fills kBufferSize, so with its type byte the message is one byte larger
        // than the buffer.
        std::vector<uint8_t> body(GameRecorder::kBufferSize, 7);
        huge.WriteData(body.data(), unsigned(body.size()));
        recorder.WritePacket(huge, 2.5f);
        // A recorder in recording mode reads nothing.
        NetPacket out;
        EXPECT_FALSE(recorder.ReadPacket(out));
    }
    const std::string text(written.begin(), written.end());
    EXPECT_EQ(text.find("secret-session-key"), std::string::npos);

    GameRecorder playback(new MemoryFile(written), GameRecorder::kPlayback);
    NetPacket out;
    ASSERT_TRUE(playback.ReadPacket(out));
    TextMessage load;
    ASSERT_TRUE(load.Read(out));
    EXPECT_EQ(load.mText, "crossing");
    EXPECT_FALSE(playback.ReadPacket(out));
    EXPECT_TRUE(playback.mEnded);
    // The length is the time of the one record that was written; the refused messages at 2.0 and
    // 2.5 leave no trace in it.
    EXPECT_FLOAT_EQ(playback.GetLength(), 1.5f);
    // In playback nothing is written, so the dispatcher may always call it.
    playback.WritePacket(out, 9.0f);
    EXPECT_EQ(playback.mFile->Size(), written.size());
}

TEST(GameRecorder, AFullDiskStopsTheRecordingAndTheGameGoesOn)
{
    auto* file = new MemoryFile();
    // The text is 27 characters and the record's time and size take 8 bytes more, so this record
    // cannot fit in 30 and the write comes up short.
    file->mBudget = 30;
    GameRecorder recorder(file, GameRecorder::kRecording);
    NetPacket message = Text(PACKET_LOAD_LEVEL, "a level name of some length");
    recorder.WritePacket(message, 1.0f);
    EXPECT_FALSE(recorder.IsRecording());
    // Writing again after the failure must be harmless and must not start the recording anew.
    recorder.WritePacket(message, 2.0f);
    EXPECT_FALSE(recorder.IsRecording());
}

TEST(GameRecorder, BrokenFilesEndThePlaybackWithoutHandingOnBytes)
{
    const NetPacket load = Text(PACKET_LOAD_LEVEL, "crossing");
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int released;
    };
    // Puts one good record before the broken one, so a released count of 1 shows that playback
    // stopped exactly at the damage. The first two cases do without it, as they fail before any
    // record is read.
    auto recording = [&](auto&& build)
    {
        RecordingBytes file;
        file.Add(0.0f, load);
        build(file);
        return file.bytes;
    };
    const std::vector<uint8_t> body(9000, 3);
    const Case cases[] = {
        {"empty file", {}, 0},
        {"wrong magic", {'M', 'L', 'G', 'X', 0, 0, 0, 0}, 0},
        {"size past the end",
         recording(
             [](RecordingBytes& f) {
                 // The size claims 100 bytes while only 2 follow.
                 f.Raw(1.0f, 100, {PACKET_DESTROY_OBJECT, 1});
             }),
         1},
        {"size of the whole buffer",
         recording([&](RecordingBytes& f) { f.Raw(1.0f, int32_t(GameRecorder::kBufferSize), body); }), 1},
        {"negative size",
         recording(
             [](RecordingBytes& f) {
                 f.Raw(1.0f, -5, {1, 2, 3, 4, 5, 6, 7, 8});
             }),
         1},
        {"zero size", recording([](RecordingBytes& f) { f.Raw(1.0f, 0, {}); }), 1},
        {"half a record header",
         recording(
             [](RecordingBytes& f) {
                 // Three bytes where a record's time and size need eight.
                 f.bytes.insert(f.bytes.end(), {1, 2, 3});
             }),
         1},
        {"time not a number", recording([](RecordingBytes& f) { f.Raw(std::nanf(""), 1, {PACKET_DESTROY_OBJECT}); }),
         1},
        {"version below 3", recording([](RecordingBytes& f) { f.Add(1.0f, Version(2)); }), 1},
        {"version message without its number", recording([](RecordingBytes& f) { f.Raw(1.0f, 1, {49}); }), 1},
    };
    for (const Case& c : cases)
    {
        GameRecorder recorder(new MemoryFile(c.bytes), GameRecorder::kPlayback);
        EXPECT_EQ(int(Drain(recorder).size()), c.released) << c.name;
        EXPECT_TRUE(recorder.mEnded) << c.name;
        NetPacket out;
        EXPECT_FALSE(recorder.ReadPacket(out)) << c.name;
    }
    // A file that cannot be opened plays nothing.
    GameRecorder missing("recordedGames/none_such.mlr", GameRecorder::kPlayback);
    EXPECT_TRUE(missing.mEnded);
}

namespace
{
// A creature of version 4: unpacked coordinates, a byte and four dropped
// bytes, then the name when there is one.
NetPacket CreatureOfVersion4(const char* name)
{
    // The tests rely on the order of these fields. Nothing ahead of the name announces it: up to
    // that point the bytes are the same with and without one, so only what is left in the packet
    // tells.
    NetPacket packet(PACKET_CREATE_CREATURE);
    packet.WriteUInt32(0x01000005);
    packet.WriteString("data/creatures/reaver.xml");
    packet.WriteFloat(12.3456f);
    packet.WriteFloat(99.0f);
    packet.WriteFloat(-45.5f);
    packet.WriteFloat(0.5f);
    packet.WriteString("Light");
    packet.WriteUInt8(1);
    packet.WriteUInt32(0xDEADBEEF);
    if (name != nullptr)
        packet.WriteString(name);
    return packet;
}
} // namespace

TEST(RecordingConverters, VersionFourCreaturesArePackedAsVersionFiveWritesThem)
{
    NetPacket in = CreatureOfVersion4("Aldric");
    in.MarkReceived();
    NetPacket out;
    RecordingConverter4 converter;
    ASSERT_TRUE(converter.Convert(in, out));
    // The second string moves ahead of the coordinates and the middle coordinate, 99, is dropped.
    // The others become thousandths without a sign: 12.3456 gives 12345, cut and not rounded, and
    // -45.5 gives 45500. The angle is shifted by pi first, so 0.5 becomes 3641.
    NetPacket expected(PACKET_CREATE_CREATURE);
    expected.WriteUInt32(0x01000005);
    expected.WriteString("data/creatures/reaver.xml");
    expected.WriteString("Light");
    expected.WriteUInt24(12345);
    expected.WriteUInt24(45500);
    expected.WriteUInt16(uint16_t((0.5f + 3.1415927f) * 1000.0f));
    for (uint8_t b : {1, 1, 9, 255, 255, 255, 1})
        expected.WriteUInt8(b);
    expected.WriteString("Aldric");
    EXPECT_EQ(BytesOf(out), BytesOf(expected));

    // Then version 6 reads it as a player with a lifetime of its own.
    RecordingConverter5 next;
    NetPacket current;
    out.MarkReceived();
    ASSERT_TRUE(next.Convert(out, current));
    current.MarkReceived();
    CreateCreatureMessage creature;
    ASSERT_TRUE(creature.Read(current));
    // Nothing may be left over: a converter that wrote a field too many would show here even if
    // the values above it read correctly.
    EXPECT_TRUE(current.IsAtEnd());
    EXPECT_EQ(creature.mName, "Aldric");
    EXPECT_EQ(creature.mKind, CreateCreatureMessage::kPlayer);
    EXPECT_FLOAT_EQ(creature.mLifetime, -1.0f);
    EXPECT_NEAR(creature.mPosition.GetX(), 12.345f, 0.001f);
    EXPECT_NEAR(creature.mPosition.GetZ(), -45.5f, 0.001f);
    EXPECT_EQ(creature.mStatusSecond, 9);

    // A nameless creature is no player; a cut message is refused.
    NetPacket nameless = CreatureOfVersion4(nullptr);
    nameless.MarkReceived();
    ASSERT_TRUE(converter.Convert(nameless, out));
    EXPECT_EQ(out.GetData()[out.GetSize() - 1], 0);
    NetPacket cut;
    // Six bytes less removes the four dropped bytes, the single byte before them and the last byte
    // of the second string.
    const std::vector<uint8_t> whole = BytesOf(nameless);
    cut.SetBytes(whole.data(), unsigned(whole.size() - 6));
    EXPECT_FALSE(converter.Convert(cut, out));
}

TEST(RecordingConverters, VersionFiveActionsGainAnInstance)
{
    RecordingConverter5 converter;
    struct Case
    {
        uint8_t type;
        std::vector<uint8_t> body;
        std::vector<uint8_t> expected;
    };
    // The ids are 4 bytes each, low byte first, and the instance is four zero bytes after them.
    // The version message itself is raised from 5 to 6.
    const Case cases[] = {
        // A start keeps what follows the two ids, after the inserted 0.
        {PACKET_START_ACTION, {1, 0, 0, 0, 2, 0, 0, 0, 9, 8, 7}, {11, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 9, 8, 7}},
        // An end drops it.
        {PACKET_ACTION_ENDED, {1, 0, 0, 0, 2, 0, 0, 0, 9, 8, 7}, {21, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
        {PACKET_PROTOCOL_VERSION, {5, 0, 0, 0}, {49, 6, 0, 0, 0}},
        // Other messages pass unchanged.
        {PACKET_DESTROY_OBJECT, {4, 3, 2, 1}, {25, 4, 3, 2, 1}},
    };
    for (const Case& c : cases)
    {
        NetPacket in = Typed(c.type, c.body);
        in.MarkReceived();
        NetPacket out;
        ASSERT_TRUE(converter.Convert(in, out)) << int(c.type);
        EXPECT_EQ(BytesOf(out), c.expected) << int(c.type);
    }
    // Three bytes cannot hold the two ids, so the conversion has to fail instead of inserting an
    // instance at a wrong place.
    NetPacket shortStart = Typed(PACKET_START_ACTION, {1, 0, 0});
    shortStart.MarkReceived();
    NetPacket out;
    EXPECT_FALSE(converter.Convert(shortStart, out));
}

TEST(GameRecorder, AVersionThreeRecordingRunsThroughEveryConverterInOrder)
{
    RecordingBytes file;
    file.Add(0.0f, Version(3));
    file.Add(0.1f, CreatureOfVersion4("Mira"));
    file.Add(0.2f, Typed(PACKET_ACTION_ENDED, {1, 0, 0, 0, 2, 0, 0, 0, 5}));
    file.Add(0.3f, Version(3));
    file.Add(0.4f, Typed(PACKET_DESTROY_OBJECT, {1, 2, 3, 4}));
    GameRecorder recorder(new MemoryFile(file.bytes), GameRecorder::kPlayback);
    NetPacket out;
    ASSERT_TRUE(recorder.ReadPacket(out));
    // The first read takes in the version message and builds the chain, one converter for each
    // step from 3 to 6. Their order matters, because each expects the layout the one before it
    // leaves.
    ASSERT_EQ(recorder.mConverters.size(), 3u);
    EXPECT_NE(dynamic_cast<RecordingConverter3*>(recorder.mConverters[0]), nullptr);
    EXPECT_NE(dynamic_cast<RecordingConverter4*>(recorder.mConverters[1]), nullptr);
    EXPECT_NE(dynamic_cast<RecordingConverter5*>(recorder.mConverters[2]), nullptr);
    CreateCreatureMessage creature;
    ASSERT_TRUE(creature.Read(out));
    EXPECT_EQ(creature.mName, "Mira");
    ASSERT_TRUE(recorder.ReadPacket(out));
    ActionEndedMessage ended;
    ASSERT_TRUE(ended.Read(out));
    // The trailing 5 is dropped and an instance of 0 put in its place, as in the direct test of
    // the version 5 converter.
    EXPECT_EQ(ended.mHash, 2u);
    EXPECT_EQ(ended.mInstance, 0u);
    // A second version message changes nothing.
    ASSERT_TRUE(recorder.ReadPacket(out));
    EXPECT_EQ(out.GetType(), PACKET_DESTROY_OBJECT);
    // Had the repeated version message added converters, later messages would be converted twice.
    EXPECT_EQ(recorder.mConverters.size(), 3u);
}
