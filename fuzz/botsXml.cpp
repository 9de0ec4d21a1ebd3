// Loads outside text as data/bots.xml, the bot descriptions a host may edit,
// and has a server bring bots in from it: by a chat command naming a class
// and a team, and by balancing the teams up to a number. The first byte
// chooses the command's class and team and the number, the rest is the file.
// Whatever it holds, every bot that comes is a creature of a character class
// in the server's world, and the game ends cleanly.
#include "creatures/creature.h"
#include "fuzz/fuzzServer.h"
#include "mireluneSourcePaths.h"
#include "platform/net/netPacket.h"
#include "platform/net/netServerInterface.h"
#include "platform/storage/storage.h"
#include "server/server.h"
#include "util/random.h"
#include "world/world.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

using FuzzSupport::Check;
using FuzzSupport::SilentNetServer;

namespace
{
bool MakeScratchFolder()
{
    if (!FuzzSupport::EnterScratchGameFolder("botsXml", MIRELUNE_GAME_DIR, {"data"}))
    {
        return false;
    }
    std::error_code error;
    std::filesystem::remove(Server::kBotsFile, error);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = MakeScratchFolder();
    if (!ready || size < 1 || size > (64u << 10) || !FuzzSupport::WriteFile(Server::kBotsFile, data + 1, size - 1))
    {
        return 0;
    }
    const char* classes[] = {"Templar", "Witch", "Reaver", "Seeker", "Shadowblade", "Prowler", "", "Nobody"};
    const char* teams[] = {"Light", "Dark"};
    const std::string line = std::string("/addBot ") + classes[data[0] & 7] + " " + teams[(data[0] >> 3) & 1];

    SeedRand15(data[0]);
    SilentNetServer net;
    Server server;
    server.mNet = &net;
    server.mServerId = 1;
    World* world = new World(World::kServer);
    world->SetServer(&server);
    server.mWorld = world;
    server.AddBotFromChatLine(line.c_str());
    server.mUseBotsUpTo = uint32_t(data[0] >> 4) % 6;
    world->mTimeStep = 0.5f;
    for (int i = 0; i < 4; ++i)
    {
        server.BalanceBots();
    }
    for (Creature* bot : server.mBots)
    {
        Check(bot->mIsBot && world->mCreatures.Contains(bot));
        const Vector3 position = bot->GetPosition();
        Check(std::isfinite(position.x) && std::isfinite(position.z));
    }
    server.StopGame();
    return 0;
}
