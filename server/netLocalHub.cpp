/*
 * Keeps the process's local servers and clients in two lists of plain pointers, so that either end
 * of a connection can look the other up by its number. The register and unregister methods take
 * the matching lock themselves; the lookups and the counter take none, so their caller must hold
 * it for as long as it uses the returned pointer.
 */
#include "server/netLocalHub.h"

#include "server/netLocalClient.h"
#include "server/netLocalServer.h"

#include <algorithm>

NetLocalHub& NetLocalHub::Get()
{
    static NetLocalHub* hub = new NetLocalHub();
    return *hub;
}

NetLocalServer* NetLocalHub::GetServer() const
{
    return mServers.empty() ? nullptr : mServers.back();
}

NetLocalServer* NetLocalHub::FindServer(uint32_t connection) const
{
    for (NetLocalServer* server : mServers)
    {
        if (server->HasLink(connection))
        {
            return server;
        }
    }
    return nullptr;
}

uint32_t NetLocalHub::NewConnection()
{
    ++mLastConnection;
    // After 4294967295 the increment wraps to 0, so this second step makes the next number 1.
    if (mLastConnection == 0)
    {
        ++mLastConnection; // 0 means no connection
    }
    return mLastConnection;
}

NetLocalClient* NetLocalHub::FindClient(uint32_t connection) const
{
    if (connection == 0)
    {
        return nullptr;
    }
    for (NetLocalClient* client : mClients)
    {
        if (client->mConnection == connection)
        {
            return client;
        }
    }
    return nullptr;
}

void NetLocalHub::RegisterServer(NetLocalServer* server)
{
    ScopedLock lock(mServerLock);
    // Removing first keeps a server in the list once at most; registering it again moves it to the
    // back, where GetServer looks.
    mServers.erase(std::remove(mServers.begin(), mServers.end(), server), mServers.end());
    mServers.push_back(server);
}

void NetLocalHub::UnregisterServer(NetLocalServer* server)
{
    ScopedLock lock(mServerLock);
    mServers.erase(std::remove(mServers.begin(), mServers.end(), server), mServers.end());
}

void NetLocalHub::RegisterClient(NetLocalClient* client)
{
    ScopedLock lock(mClientLock);
    mClients.erase(std::remove(mClients.begin(), mClients.end(), client), mClients.end());
    mClients.push_back(client);
}

void NetLocalHub::UnregisterClient(NetLocalClient* client)
{
    ScopedLock lock(mClientLock);
    mClients.erase(std::remove(mClients.begin(), mClients.end(), client), mClients.end());
}
