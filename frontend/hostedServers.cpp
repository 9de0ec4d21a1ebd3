#include "frontend/hostedServers.h"

#include "app/settings.h"
#include "client/client.h"
#include "server/registeredServer.h"

#include <deque>

namespace
{
// Owned here for the whole run: a new login replaces the account the guild
// games came from while their servers may still run.
std::deque<int> gGuildGameIds;
} // namespace

namespace HostedServers
{
RegisteredServer* Find(unsigned id)
{
    if (gClient.mPlayer == nullptr)
        return nullptr;
    for (RegisteredServer* server : gClient.mPlayer->mHostedServers)
        if (server->mServerId == id)
            return server;
    return nullptr;
}

RegisteredServer* Get(unsigned id)
{
    if (gClient.mPlayer == nullptr)
        return nullptr;
    if (RegisteredServer* server = Find(id))
        return server;
    RegisteredServer* server = new RegisteredServer();
    server->mServerId = id;
    server->mLocalMode = gSettings.mLocalMode;
    gClient.mPlayer->mHostedServers.push_back(server);
    return server;
}

bool IsRunning(unsigned id)
{
    const RegisteredServer* server = Find(id);
    // A thread that ended by itself leaves a stopped server.
    return server != nullptr && server->IsThreadRunning();
}

void SetGuildGame(RegisteredServer* server, int guildGameId)
{
    if (server == nullptr)
        return;
    if (guildGameId < 0)
    {
        server->mGuildGameId = nullptr;
        return;
    }
    gGuildGameIds.push_back(guildGameId);
    server->mGuildGameId = &gGuildGameIds.back();
}

int GetGuildGame(const RegisteredServer* server)
{
    return server != nullptr && server->mGuildGameId != nullptr ? *server->mGuildGameId : -1;
}
} // namespace HostedServers
