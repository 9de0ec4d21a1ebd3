#pragma once

// What the targets that run a server share: a transport that sends nowhere
// and the join of a player through the server's own messages.
#include "fuzz/fuzzSupport.h"
#include "platform/net/netPacket.h"
#include "platform/net/netPlayer.h"
#include "platform/net/netServerInterface.h"
#include "server/packetType.h"
#include "server/playerRecord.h"
#include "server/server.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FuzzSupport
{
// Sends nowhere (every message it is given has a type); keeps the
// connections the server ended, which a transport reports later.
class SilentNetServer : public NetServerInterface
{
public:
    bool Start(unsigned short, unsigned short) override { return true; }
    bool IsStarted() const override { return true; }
    void Stop() override {}
    void Send(NetPlayer*, NetPacket& packet, unsigned, unsigned) override { Check(packet.GetSize() >= 1); }
    bool Receive(NetPacket&) override { return false; }
    void Disconnect(NetPlayer* player) override { mDisconnected.push_back(player); }
    void DisconnectAll() override {}
    std::vector<NetPlayer*> mDisconnected;
};

// The written message as the transport hands it to the server.
inline void Deliver(Server& server, NetPlayer* player, NetPacket& written)
{
    NetPacket received;
    received.SetBytes(written.GetMessageBytes(), written.GetSize());
    received.MarkReceived();
    received.SetSender(player);
    server.HandlePacket(&received);
}

// Joins the player, checks its character out as the master would and
// reports the level loaded: it then has a creature of the class in the team.
inline PlayerRecord* JoinPlayer(Server& server, NetPlayer* player, uint32_t playerId, uint8_t team,
                                const char* className, const std::string& name)
{
    NetPacket join(PACKET_JOIN);
    join.WriteUInt32(playerId);
    join.WriteUInt32(0);
    join.WriteString("key");
    Deliver(server, player, join);
    PlayerRecord* record = server.FindPlayerRecord(player);
    Check(record != nullptr);
    record->mTeam = team;
    const std::string reply = "<success><character name=\"" + name + "\" className=\"" + className +
                              "\" experience=\"10\" rating=\"1000\" /></success>";
    server.OnCharacterCheckout(record, reply.c_str());
    NetPacket loaded(PACKET_LEVEL_LOADED);
    Deliver(server, player, loaded);
    return record;
}
} // namespace FuzzSupport
