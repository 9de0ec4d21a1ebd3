/*
 * Runs a real Server on a network without sockets: starting succeeds, sending only adds to a byte
 * count, and receiving reports that nothing has come.
 */
#include "benchmarks/support/discardingServer.h"

#include "platform/net/netPacket.h"
#include "world/world.h"

bool DiscardingNet::Start(unsigned short, unsigned short)
{
    return true;
}

bool DiscardingNet::IsStarted() const
{
    return true;
}

void DiscardingNet::Stop() {}

void DiscardingNet::Send(NetPlayer*, NetPacket& packet, unsigned, unsigned)
{
    mBytes += packet.GetSize();
}

bool DiscardingNet::Receive(NetPacket&)
{
    return false;
}

void DiscardingNet::Disconnect(NetPlayer*) {}

void DiscardingNet::DisconnectAll() {}

DiscardingServer::DiscardingServer(World& world, bool attach) : mWorld(world), mAttached(attach)
{
    mServer.mNet = &mNet;
    mServer.mWorld = &world;
    if (attach)
        world.SetServer(&mServer);
}

DiscardingServer::~DiscardingServer()
{
    // The world is used here, so an attached one must outlive this object.
    if (mAttached)
        mWorld.SetServer(nullptr);
}
