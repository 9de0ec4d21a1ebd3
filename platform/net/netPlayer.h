#pragma once

#include "util/sharedObject.h"

#include <cstdint>

// One remote end of a game connection as the game sees it: its IPv4 address,
// its port, and one pointer the game keeps on it (the server points it at the
// player's creature). Reference counted: connection events and received
// packets carry it, and the server's player records hold it, so it outlives
// the connection it stood for. The transport that made it keeps a handle to
// its own connection object inside; the handle is cleared when the
// connection ends, after which sends to the player go nowhere.
class NetPlayer : public SharedObject
{
public:
    NetPlayer();
    // address: the four bytes of the IPv4 address, most significant first.
    NetPlayer(const unsigned char address[4], unsigned short port);

    // The four bytes of the IPv4 address, most significant first
    // (127.0.0.1 is {127, 0, 0, 1}).
    const unsigned char* GetAddress() const { return mAddress; }
    // "a.b.c.d", as log lines write it.
    const char* GetAddressText() const { return mAddressText; }
    unsigned short GetPort() const { return mPort; }
    // A number no other player of this process has had or will have: unlike
    // the player's address in memory, it is never reused by a later
    // connection, so it may stand for the connection after it has ended.
    uint64_t GetSerial() const { return mSerial; }

    void* GetUserPointer() const { return mUserPointer; }
    void SetUserPointer(void* pointer) { mUserPointer = pointer; }

    // The transport's own connection object, or null once the connection
    // has ended. Only the transport that made the player reads it.
    void* GetConnection() const { return mConnection; }
    void SetConnection(void* connection) { mConnection = connection; }

protected:
    ~NetPlayer() override;

private:
    unsigned char mAddress[4];
    char mAddressText[16];
    unsigned short mPort;
    uint64_t mSerial;
    void* mUserPointer;
    void* mConnection;
};
