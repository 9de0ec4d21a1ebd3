// Reading the shipped bot-match recording from start to end, as a playback
// does when it seeks back to the beginning: every record checked and handed
// on, and the same recording written by the previous protocol version, so
// that every message also runs through the converter.
#include "client/playback.h"
#include "client/recording.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "util/log.h"

#include "mireluneSourcePaths.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
void Quiet(const char*) {}

class MemoryFile : public File
{
public:
    explicit MemoryFile(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}
    unsigned Read(void* buffer, unsigned count) override
    {
        const unsigned left = mPosition < mBytes.size() ? unsigned(mBytes.size()) - mPosition : 0;
        const unsigned got = count < left ? count : left;
        memcpy(buffer, mBytes.data() + mPosition, got);
        memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
        mPosition += got;
        return got;
    }
    unsigned Write(const void*, unsigned) override { return 0; }
    bool Seek(long offset, int origin) override
    {
        const long base = origin == 0 ? 0 : origin == 1 ? long(mPosition) : long(mBytes.size());
        mPosition = unsigned(base + offset);
        return true;
    }
    unsigned Position() override { return mPosition; }
    unsigned Size() override { return unsigned(mBytes.size()); }

private:
    const std::vector<uint8_t>& mBytes;
    unsigned mPosition = 0;
};

std::vector<uint8_t> Shipped()
{
    std::ifstream in(std::filesystem::path(MIRELUNE_GAME_DIR) / kBenchmarkRecordingFile, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The version message says 5 and the actions lose their instance: what the
// converter for that version puts back.
std::vector<uint8_t> AsVersionFive(const std::vector<uint8_t>& current)
{
    std::vector<uint8_t> out(current.begin(), current.begin() + 4);
    size_t at = 4;
    while (at + 8 <= current.size())
    {
        int32_t size;
        memcpy(&size, &current[at + 4], 4);
        std::vector<uint8_t> message(current.begin() + long(at) + 8, current.begin() + long(at) + 8 + size);
        if (message[0] == PACKET_PROTOCOL_VERSION)
            message[1] = 5;
        if ((message[0] == PACKET_START_ACTION || message[0] == PACKET_ACTION_ENDED) && message.size() >= 13)
            message.erase(message.begin() + 9, message.begin() + 13);
        const int32_t newSize = int32_t(message.size());
        out.insert(out.end(), current.begin() + long(at), current.begin() + long(at) + 4);
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(&newSize),
                   reinterpret_cast<const uint8_t*>(&newSize) + 4);
        out.insert(out.end(), message.begin(), message.end());
        at += 8 + size_t(size);
    }
    return out;
}

void Play(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    SetLogSink(Quiet);
    if (bytes.size() <= 4)
    {
        state.SkipWithError("the shipped recording is missing");
        return;
    }
    int64_t messages = 0;
    for (auto _ : state)
    {
        GameRecorder recorder(new MemoryFile(bytes), GameRecorder::kPlayback);
        NetPacket out;
        // The recorded identity sets the clock back to its time; past it
        // everything is due.
        while (!recorder.mEnded)
        {
            recorder.mClock = 1e9f;
            while (recorder.ReadPacket(out))
            {
                benchmark::DoNotOptimize(out.GetData());
                ++messages;
            }
        }
    }
    state.SetItemsProcessed(messages);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void ReadTheShippedRecording(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = Shipped();
    Play(state, bytes);
}

void ReadAndConvertAnOlderRecording(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = AsVersionFive(Shipped());
    Play(state, bytes);
}
} // namespace

BENCHMARK(ReadTheShippedRecording);
BENCHMARK(ReadAndConvertAnOlderRecording);
