/*
 * Feeds a client world with the messages a server would send and times how long it takes to digest
 * them frame after frame. Setup and measured frames share one route: a message struct is written
 * into a packet, and Dispatch passes its bytes to the client's receive handler. EnterGame has to
 * come first, since it loads the level, creates the creatures that later messages name by id and
 * picks the player's own. The session is left after the loop, while the device and the text
 * overlay stay for the next run.
 */
#include <benchmark/benchmark.h>

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/floatingTextOverlay.h"
#include "client/gameScreen.h"
#include "creatures/creature.h"
#include "mireluneSourcePaths.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/net/netPacket.h"
#include "platform/storage/storage.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "util/log.h"
#include "world/globalState.h"
#include "world/sortedRenderList.h"
#include "world/world.h"
#include "world/worldObject.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

void Quiet(const char*) {}

// Packs the creature type and a number into one id value. The same number gives the same id, which
// is how snapshots and batches find the creatures that EnterGame made.
uint32_t CreatureId(uint32_t number)
{
    WorldId id;
    id.SetType(WorldId::CREATURE);
    id.SetNumber(number);
    return id.GetValue();
}

// The handler reads from a second packet set from the written bytes, so the caller's packet is
// only ever a writing buffer and can be reused for the next message.
void Dispatch(NetPacket& message)
{
    const unsigned char* bytes = message.GetMessageBytes();
    NetPacket packet;
    packet.SetBytes(bytes, message.GetSize());
    HandleReceivedMessage(packet);
}

// The null device: the creatures' models and the terrain's buffers are made
// as on a real one, without drawing.
Window* gWindow = nullptr;
std::unique_ptr<Device3D> gDevice;

// The shipped level in a client world, through the server's own messages.
bool EnterGame(int creatures)
{
    // The benchmark library calls the function several times, with each count and while it settles
    // on the iterations, so the device is made once and kept.
    if (gDevice == nullptr)
    {
        gWindow = CreateProgramWindow("clientFrame", 0, 0, 64, 64, true);
        gDevice = std::make_unique<Device3D>(gWindow, true);
        gApplication.mDevice = gDevice.get();
    }
    const fs::path folder = fs::temp_directory_path() / "mirelune-bench-clientFrame";
    // Clears what an earlier run left. Removing a link leaves its target alone, so the shipped
    // folders are not touched.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* sub : {"data", "levels", "system"})
        fs::create_directory_symlink(fs::path(MIRELUNE_GAME_DIR) / sub, folder / sub);
    fs::current_path(folder);
    GetStorage()->SetRoot(folder.c_str());
    SetLogSink(Quiet);
    gSettings.mUsePacketMerging = true;
    gClient.mMessageLog.Init(5);
    if (gFloatingTextOverlay == nullptr)
        gFloatingTextOverlay = new FloatingTextOverlay(nullptr);

    NetPacket message;
    TextMessage{"crossing"}.Write(message, PACKET_LOAD_LEVEL);
    Dispatch(message);
    if (gClient.mWorld == nullptr)
        return false;
    // Numbers start at 1 and place the creatures in rows of eight, 4 units apart: number 1 stands
    // at (24, -20), number 8 opens the next row at (20, -24).
    for (int i = 1; i <= creatures; ++i)
    {
        CreateCreatureMessage create;
        create.mId = CreatureId(uint32_t(i));
        create.mFile = "data/creatures/reaver.xml";
        create.mTeam = i % 2 ? "Light" : "Dark";
        create.mPosition =
            PackedPosition::From(Vector3(20.0f + float(i % 8) * 4.0f, 0.0f, -20.0f - float(i / 8) * 4.0f), 0.0f);
        create.mStatusFirst = 0x05;
        create.mStatusSecond = 0x0D;
        create.mHealth = 255;
        create.mKind = CreateCreatureMessage::kPlayer;
        create.mName = "Player" + std::to_string(i);
        create.Write(message);
        Dispatch(message);
    }
    // Creature 1 must already exist when it is named as the player's own; the return value tells
    // whether that took effect.
    ThisIsYouMessage you;
    you.mId = CreatureId(1);
    you.Write(message);
    Dispatch(message);
    return gGlobalState.playerCharacter != nullptr;
}
} // namespace

// One client frame's work on the CPU with n creatures in view, as the
// server feeds it: a snapshot moving every creature, a batch of small
// messages (pools, combat texts, chat), the world's update and queueing
// every object for drawing. The drawing itself is not measured.
static void BM_ClientFrame(benchmark::State& state)
{
    const int creatures = int(state.range(0));
    if (!EnterGame(creatures))
    {
        state.SkipWithError("the level did not load");
        return;
    }
    World* world = gClient.mWorld;
    SortedRenderList renderList;
    NetPacket snapshot;
    NetPacket batch;
    NetPacket entry;
    // Starts from the world's own clock, so that the snapshot times carry on from it.
    float time = float(world->mTime);
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        time += 1.0f / 60.0f;
        WorldSnapshotMessage message;
        message.mWorldTime = time;
        for (int i = 1; i <= creatures; ++i)
        {
            WorldSnapshotMessage::Entry one;
            one.mId = CreatureId(uint32_t(i));
            // Each creature circles (40, -40) at radius 15, one radian apart from its neighbour in
            // number. A frame adds 0.01 radian, or about 0.15 units of path.
            const float angle = float(frame) * 0.01f + float(i);
            one.mPosition = PackedPosition::From(
                Vector3(40.0f + 15.0f * std::cos(angle), 0.0f, -40.0f + 15.0f * std::sin(angle)), angle);
            one.mStatus = 0x07;
            one.mHealth = 200;
            message.mEntries.push_back(one);
        }
        message.Write(snapshot);
        Dispatch(snapshot);

        batch.Reset(PACKET_BATCH);
        batch.WriteFloat(time);
        // Ids 1 to 8 exist in each run because the smallest has eight creatures. Odd ids get
        // pools, even ids a combat text.
        for (int i = 1; i <= 8; ++i)
        {
            if (i % 2)
                CreaturePoolsMessage{CreatureId(uint32_t(i)), 100.0f, 50.0f, 80.0f, 1.0f, 200, 100, 50}.Write(entry);
            else
                CombatTextMessage{CreatureId(uint32_t(i)), 1, "-12", 0}.Write(entry);
            // Each entry is preceded by its length in a single byte, so an entry may not exceed
            // 255 bytes.
            batch.WriteUInt8(uint8_t(entry.GetSize()));
            batch.WriteData(entry.GetMessageBytes(), entry.GetSize());
        }
        Dispatch(batch);

        world->Update(1.0f / 60.0f);
        gFloatingTextOverlay->Update(1.0f / 60.0f);
        // Without this the list would keep the previous frame's entries and grow with the
        // iterations.
        renderList.Clear();
        for (WorldObject* object : world->mObjects)
            object->QueueForRender(&renderList);
        for (Creature* creature : world->mCreatures)
            creature->QueueForRender(&renderList);
        benchmark::DoNotOptimize(renderList.GetCount());
    }
    state.counters["creatures"] = double(world->mCreatures.Size());
    LeaveGameSession();
}
BENCHMARK(BM_ClientFrame)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
