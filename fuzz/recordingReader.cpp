// Plays outside bytes back as a game recording: the reader walks its records
// with a clock that moves on in steps, the converter chain rewrites what the
// recording's version asks for, and every released message also goes
// through each converter on its own and, when it is a camera key, to a
// playback camera. Whatever the bytes, nothing reads beyond a record or a
// message, and every released message fits the record buffer.
#include "client/recording.h"
#include "client/recordingConverters.h"
#include "fuzzSupport.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "util/log.h"
#include "world/camera.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
void Quiet(const char*) {}

class MemoryFile : public File
{
public:
    MemoryFile(const uint8_t* data, size_t size) : mBytes(data, data + size) {}
    unsigned Read(void* buffer, unsigned count) override
    {
        const unsigned left = mPosition < mBytes.size() ? unsigned(mBytes.size()) - mPosition : 0;
        const unsigned got = std::min(count, left);
        if (got != 0)
            memcpy(buffer, mBytes.data() + mPosition, got);
        memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
        mPosition += got;
        return got;
    }
    unsigned Write(const void*, unsigned) override { return 0; }
    bool Seek(long offset, int origin) override
    {
        const long base = origin == 0 ? 0 : origin == 1 ? long(mPosition) : long(mBytes.size());
        if (base + offset < 0)
            return false;
        mPosition = unsigned(base + offset);
        return true;
    }
    unsigned Position() override { return mPosition; }
    unsigned Size() override { return unsigned(mBytes.size()); }

private:
    std::vector<uint8_t> mBytes;
    unsigned mPosition = 0;
};

// Each converter on its own: a refused message is fine, a converted one is
// read as the next version would read it.
void ConvertAlone(NetPacket& message)
{
    static RecordingConverter3 three;
    static RecordingConverter4 four;
    static RecordingConverter5 five;
    RecordingConverter* converters[] = {&three, &four, &five};
    const unsigned char* bytes = message.GetMessageBytes();
    const std::vector<uint8_t> copy(bytes, bytes + message.GetSize());
    for (RecordingConverter* converter : converters)
    {
        NetPacket in;
        in.SetBytes(copy.data(), unsigned(copy.size()));
        NetPacket out;
        if (!converter->Convert(in, out))
            continue;
        out.MarkReceived();
        out.SetReadPosition(1);
        if (out.GetType() == PACKET_CREATE_CREATURE)
        {
            CreateCreatureMessage creature;
            creature.Read(out);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (SetLogSink(Quiet), true);
    (void)quiet;
    if (size < 1 || size > 1 << 20)
        return 0;
    // The first byte chooses the clock's step and whether the magic is given
    // (so that the fuzzer need not find it) or taken from the input.
    const uint8_t control = data[0];
    std::vector<uint8_t> bytes;
    if ((control & 1) != 0)
        bytes = {'M', 'L', 'G', 'R'};
    bytes.insert(bytes.end(), data + 1, data + size);
    GameRecorder recorder(new MemoryFile(bytes.data(), bytes.size()), GameRecorder::kPlayback);
    const float step = float(control >> 1) * 0.05f;
    PlaybackCamera camera;
    NetPacket out;
    // Each read consumes a record or ends the playback; a step of 0 would
    // hold the clock, so a frame limit ends that case.
    for (int frame = 0; frame < 4096 && !recorder.mEnded; ++frame)
    {
        recorder.mClock += step;
        while (recorder.ReadPacket(out))
        {
            FuzzSupport::Check(out.GetSize() >= 1 && out.GetSize() < GameRecorder::kBufferSize + 16);
            FuzzSupport::Check(out.IsReceived());
            if (out.GetType() == PACKET_RECORDED_CAMERA)
            {
                RecordedCameraMessage key;
                if (key.Read(out))
                    camera.AddKey(key.mTime, key.mPosition,
                                  Quaternion(key.mRotation[0], key.mRotation[1], key.mRotation[2], key.mRotation[3]));
                camera.UpdateAt(key.mTime);
            }
            ConvertAlone(out);
        }
        if (step == 0.0f && frame > 2)
            break;
    }
    recorder.GetLength();
    return 0;
}
