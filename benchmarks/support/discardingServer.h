#pragma once

// A game server whose network sends nowhere: the benchmarks that tick a
// server world measure the world's work and the making of its messages, not
// a network. The bytes sent are counted, so that a benchmark can show the
// messages were made.

#include "platform/net/netServerInterface.h"
#include "server/server.h"

#include <cstddef>

class World;

class DiscardingNet : public NetServerInterface
{
public:
    bool Start(unsigned short, unsigned short) override;
    bool IsStarted() const override;
    void Stop() override;
    void Send(NetPlayer*, NetPacket& packet, unsigned, unsigned) override;
    bool Receive(NetPacket&) override;
    void Disconnect(NetPlayer*) override;
    void DisconnectAll() override;

    size_t mBytes = 0;
};

// The server of a world, sending through a DiscardingNet. With attach, the
// world knows it as its server until this is destroyed.
class DiscardingServer
{
public:
    explicit DiscardingServer(World& world, bool attach = true);
    ~DiscardingServer();
    DiscardingServer(const DiscardingServer&) = delete;
    DiscardingServer& operator=(const DiscardingServer&) = delete;

    World& mWorld;
    DiscardingNet mNet;
    Server mServer;
    bool mAttached;
};
