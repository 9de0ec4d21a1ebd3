/*
 * Writes received messages to a file with their time stamps and plays them back through the same
 * packet type. Recording appends a header and the message bytes for each accepted packet. Playback
 * reads one record at a time, runs it through a chain of version converters, handles the version
 * and identity messages itself and returns the next one that is due. The chain is empty until the
 * version message has been read, so that message has to come before any that need converting. Any
 * failure in playback sets mEnded, after which ReadPacket returns false.
 */
#include "client/recording.h"

#include "client/recordingConverters.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "util/format.h"
#include "util/gameClock.h"
#include "util/log.h"
#include "util/math/quaternion.h"
#include "util/string.h"
#include "world/camera.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

GameRecorder* gGameRecorder = nullptr;

namespace
{
const char kMagic[GameRecorder::kHeaderSize] = {'M', 'L', 'G', 'R'};

float ReadFloat(File* file)
{
    // Zeroed first, so a short read yields defined bytes.
    unsigned char bytes[4] = {0, 0, 0, 0};
    file->Read(bytes, 4);
    // Built byte by byte, which gives the same result on any host byte order: 00 00 80 3F becomes
    // 0x3F800000, which is 1.0.
    uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

void PutUInt32(unsigned char* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(value >> (8 * i));
}
} // namespace

GameRecorder::GameRecorder(const char* path, int mode)
{
    // Binary mode keeps the C library from translating line ends inside message bytes.
    const char* fopenMode = mode == kRecording ? "wb" : "rb";
    File* file = GetStorage()->OpenFile(path, fopenMode);
    if (file == nullptr)
        LogError("Could not open the recording \"%s\"", path);
    // A null file is passed on as well; Open turns it into a recorder that has ended.
    Open(file, mode);
}

GameRecorder::GameRecorder(File* file, int mode)
{
    Open(file, mode);
}

void GameRecorder::Open(File* file, int mode)
{
    // Game time: a test that owns the clock records the same times on every
    // machine.
    mStartTime = GameClock::Now();
    mMode = mode;
    mFile = file;
    if (mFile == nullptr)
    {
        mEnded = true;
        return;
    }
    if (mode == kRecording)
    {
        if (mFile->Write(kMagic, kHeaderSize) != kHeaderSize)
        {
            LogError("Could not write the recording; the game goes on unrecorded");
            delete mFile;
            // IsRecording tests this pointer, so clearing it turns later writes into no-ops and
            // keeps the destructor from deleting the file twice.
            mFile = nullptr;
        }
        return;
    }
    unsigned char magic[kHeaderSize];
    if (mFile->Size() < kHeaderSize || mFile->Read(magic, kHeaderSize) != kHeaderSize ||
        memcmp(magic, kMagic, kHeaderSize) != 0)
        StopPlayback("Not a game recording, stopping playback");
}

GameRecorder::~GameRecorder()
{
    for (RecordingConverter* converter : mConverters)
        delete converter;
    delete mFile;
}

void GameRecorder::WritePacket(NetPacket& message)
{
    WritePacket(message, float(GameClock::Now() - mStartTime));
}

void GameRecorder::WritePacket(NetPacket& message, float time)
{
    if (!IsRecording())
        return;
    // The join carries the session key; it is the client's own message and
    // never belongs in a file that players pass around.
    if (message.GetType() == PACKET_JOIN)
        return;
    const unsigned size = message.GetSize();
    // The same upper limit as in ReadPacket: 8191 bytes pass, 8192 do not.
    if (size == 0 || size >= kBufferSize)
    {
        LogWarning("A message of type %u and %u bytes is too long for the recording; it is left out",
                   unsigned(message.GetType()), size);
        return;
    }
    unsigned char header[kRecordHeaderSize];
    uint32_t timeBits;
    memcpy(&timeBits, &time, 4);
    PutUInt32(header, timeBits);
    PutUInt32(header + 4, size);
    const unsigned char* bytes = message.GetMessageBytes();
    // If the second write fails, the file ends in a partial record. Playback still delivers the
    // whole records before it and then stops at the size check.
    if (mFile->Write(header, kRecordHeaderSize) != kRecordHeaderSize || mFile->Write(bytes, size) != size)
    {
        LogError("Could not write the recording (is the disk full?); the game goes on unrecorded");
        delete mFile;
        mFile = nullptr;
    }
}

void GameRecorder::StopPlayback(const char* why)
{
    LogError("%s", why);
    // The file stays open until the destructor; this flag alone keeps ReadPacket from going on.
    mEnded = true;
}

float GameRecorder::GetLength()
{
    if (mMode != kPlayback || mFile == nullptr)
        return 0.0f;
    // A walk over the record headers from the start; the read position is
    // kept.
    const unsigned position = mFile->Position();
    const unsigned size = mFile->Size();
    float length = 0.0f;
    unsigned at = kHeaderSize;
    while (at + kRecordHeaderSize <= size)
    {
        mFile->Seek(long(at), 0);
        const float time = ReadFloat(mFile);
        const unsigned recordSize = mFile->ReadUInt();
        // The loop condition guarantees that the subtraction cannot wrap. With a size of 40 and a
        // record at 4, up to 28 message bytes fit. A bad record ends the walk, and the length
        // found so far is returned.
        if (recordSize == 0 || recordSize >= kBufferSize || recordSize > size - at - kRecordHeaderSize)
            break;
        // Keeps the largest stamp, so a record out of order cannot shorten the result; NaN and
        // infinity are passed over.
        if (std::isfinite(time) && time > length)
            length = time;
        at += kRecordHeaderSize + recordSize;
    }
    mFile->Seek(long(position), 0);
    return length;
}

bool GameRecorder::ApplyConverters(NetPacket& out)
{
    // Each converter raises the message by one version, so the output of one is the input of the
    // next. With no converters the message stays as it was read.
    for (RecordingConverter* converter : mConverters)
    {
        mScratch.Reset(0);
        // Position 1 is just past the type byte, where Convert expects to start.
        out.SetReadPosition(1);
        if (!converter->Convert(out, mScratch))
        {
            StopPlayback("Unable to convert packet from MLR file, stopping playback");
            return false;
        }
        // The two exchange buffers: no copy, and the old one is reused.
        std::swap(out, mScratch);
        out.SetReadPosition(1);
        out.MarkReceived();
    }
    return true;
}

bool GameRecorder::SetVersion(NetPacket& message)
{
    const uint32_t version = message.ReadUInt32();
    if (message.HasError())
    {
        StopPlayback("Corrupted MLR file, stopping playback");
        return false;
    }
    // The first version message names the recording's protocol; later ones
    // have run through the chain already.
    if (mVersionKnown)
        return true;
    // From here on version messages are accepted without adding converters; a second pass would
    // put the chain in twice.
    mVersionKnown = true;
    if (version < 3)
    {
        StopPlayback("Unable to convert older MLR file, stopping playback");
        return false;
    }
    // Order matters: a version 4 recording played at protocol 6 gets the converter from 4 first
    // and then the one from 5. A recording at the current version gets none.
    for (uint32_t from = version; from < kProtocolVersion; ++from)
        mConverters.push_back(CreateRecordingConverter(from));
    return true;
}

bool GameRecorder::ReadPacket(NetPacket& out)
{
    if (mMode != kPlayback || mEnded || mFile == nullptr)
        return false;
    // Loops past messages that playback handles or drops itself, so one call may consume several
    // records before it returns one.
    for (;;)
    {
        const unsigned size = mFile->Size();
        const unsigned position = mFile->Position();
        if (position >= size)
        {
            mEnded = true;
            return false;
        }
        // The position is below the size here, so the unsigned difference cannot wrap.
        if (size - position < kRecordHeaderSize)
        {
            StopPlayback("Corrupted MLR file, stopping playback");
            return false;
        }
        const float time = ReadFloat(mFile);
        // Tested before the clock, since a NaN stamp compares false with everything and would
        // count as due.
        if (!std::isfinite(time))
        {
            StopPlayback("Corrupted MLR file, stopping playback");
            return false;
        }
        // Until the identity message has been read, records are released at once. Afterwards a
        // record waits until the clock is past its stamp: one stamped 5.0 is still held at 5.0.
        if (mStarted && time >= mClock)
        {
            // Steps back over the four stamp bytes, so the next call reads this record from its
            // start.
            mFile->Seek(-4, 1);
            return false;
        }
        // Read as signed: a negative size is as wrong as one past the end.
        const int32_t recordSize = int32_t(mFile->ReadUInt());
        if (recordSize < 1 || unsigned(recordSize) >= kBufferSize ||
            unsigned(recordSize) > size - position - kRecordHeaderSize)
        {
            StopPlayback("Corrupted MLR file, stopping playback");
            return false;
        }
        if (mFile->Read(mBuffer, unsigned(recordSize)) != unsigned(recordSize))
        {
            StopPlayback("Corrupted MLR file, stopping playback");
            return false;
        }
        out.SetBytes(mBuffer, unsigned(recordSize));
        if (!ApplyConverters(out))
            return false;
        // The type is taken after conversion, so the cases see the current form of the message.
        switch (out.GetType())
        {
        case PACKET_PROTOCOL_VERSION:
            if (!SetVersion(out))
                return false;
            continue;
        case PACKET_THIS_IS_YOU:
            // The player's creature is never named in playback; from here on
            // the recording runs by its clock.
            mStarted = true;
            // Moves the clock to this record's stamp, so time spent before the identity arrived is
            // not waited out again.
            mClock = time;
            continue;
        case PACKET_COMBAT_TEXT:
        case PACKET_SYSTEM_MESSAGE:
        case PACKET_ADD_OPTION:
            continue;
        default:
            // Puts the reader back behind the type byte, where the caller starts on the message
            // fields.
            out.SetReadPosition(1);
            return true;
        }
    }
}

void StartGameRecording()
{
    // Covers playback too, which uses the same pointer: recording cannot start while a playback
    // recorder exists.
    if (gGameRecorder != nullptr)
        return;
    std::string folder;
    if (GetStorage()->ResolvePath("recordedGames", folder))
    {
        std::error_code error;
        // The error-code form does not throw. An existing folder is no error, and a real failure
        // shows up when the file is opened.
        std::filesystem::create_directories(folder, error);
    }
    String path;
    ExpandFileNamePattern("recordedGames/%date%_%num3%.mlr", path);
    LogInfo("Recording the game into \"%s\"", path.GetText());
    gGameRecorder = new GameRecorder(path.GetText(), GameRecorder::kRecording);
}

void StopGameRecording()
{
    delete gGameRecorder;
    gGameRecorder = nullptr;
}

void RecordReceivedMessage(NetPacket& message)
{
    if (gGameRecorder != nullptr)
        gGameRecorder->WritePacket(message);
}

void RecordCameraKey(float worldTime)
{
    // Checked before the key is built, so nothing is computed during playback or after a failed
    // write has closed the file.
    if (gGameRecorder == nullptr || !gGameRecorder->IsRecording() || gCamera == nullptr)
        return;
    RecordedCameraMessage key;
    // The key carries world time, while the record around it is stamped with seconds since the
    // recording began; the two clocks need not agree.
    key.mTime = worldTime;
    key.mPosition = gCamera->GetPosition();
    Quaternion rotation;
    QuaternionRotationMatrix(&rotation, &gCamera->mOrientationPart.GetRotationMatrix());
    key.mRotation[0] = rotation.x;
    key.mRotation[1] = rotation.y;
    key.mRotation[2] = rotation.z;
    key.mRotation[3] = rotation.w;
    NetPacket packet;
    key.Write(packet);
    gGameRecorder->WritePacket(packet);
}
