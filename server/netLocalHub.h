#pragma once

#include "platform/system/lock.h"

#include <cstdint>
#include <vector>

class NetLocalClient;
class NetLocalServer;

// Where the in-process game server and the clients of the same process find
// each other. A server registers itself when it is made and a client finds
// the newest one when it connects; a client registers itself so that the
// server's messages reach it. Each side unregisters in its destructor, under
// the lock the other side takes to reach it, so that once a destructor has
// passed that point nothing of the other side is inside the object or can
// enter it.
//
// Every connection has a number of its own, never reused while the process
// runs. The two sides name connections only by these numbers and never share
// a NetPlayer: a player's reference count belongs to the server's thread.
//
// Lock order: the server lock, then a server's player lock, then the client
// lock. Both are re-entrant: closing every connection of a server goes
// through its single-connection operation with the locks already held.
class NetLocalHub
{
public:
    // The one hub of the process, made on first use and never destroyed, so
    // that a server thread still ending while the program exits finds it.
    static NetLocalHub& Get();

    NetLocalHub(const NetLocalHub&) = delete;
    NetLocalHub& operator=(const NetLocalHub&) = delete;

    // Guards the list of servers, every local server's queue of received
    // packets and its open connections, and the connection counter.
    RecursiveLock& GetServerLock() { return mServerLock; }
    // Guards the list of clients and every local client's queue and
    // connection number.
    RecursiveLock& GetClientLock() { return mClientLock; }

    // With the server lock held: the newest server, or null.
    NetLocalServer* GetServer() const;
    // With the server lock held: the server that has this connection open.
    NetLocalServer* FindServer(uint32_t connection) const;
    // With the server lock held: a number for a new connection.
    uint32_t NewConnection();

    // With the client lock held: the client whose connection this is.
    NetLocalClient* FindClient(uint32_t connection) const;

    // Each takes its lock. A newer server takes new connections; an older
    // one keeps those it has until it closes them.
    void RegisterServer(NetLocalServer* server);
    void UnregisterServer(NetLocalServer* server);
    void RegisterClient(NetLocalClient* client);
    void UnregisterClient(NetLocalClient* client);

private:
    NetLocalHub() = default;

    RecursiveLock mServerLock;
    std::vector<NetLocalServer*> mServers; // oldest first; not owned
    uint32_t mLastConnection = 0;

    RecursiveLock mClientLock;
    std::vector<NetLocalClient*> mClients; // not owned
};
