#pragma once

class NetPacket;
class NetPlayer;

// The server end of the game's transport. The network server and the
// in-process server implement it, and the game server cannot tell them apart.
//
// Received packets carry their sender. Besides the messages of the peers, the
// transport delivers its own events as one-byte packets: 255 when a player
// has connected and 254 when it has gone (either side ending the connection,
// or the peer falling silent).
class NetServerInterface
{
public:
    virtual ~NetServerInterface() = default;

    // Opens the endpoint for up to maximumPlayers players on a port.
    virtual bool Start(unsigned short maximumPlayers, unsigned short port) = 0;
    virtual bool IsStarted() const = 0;
    // Ends every connection and closes the endpoint.
    virtual void Stop() = 0;
    // Sends a copy of the packet to one player, or to every player when the
    // player is null; the caller may reuse the packet at once. flags 8 (and
    // any value with that bit) asks for reliable delivery in order, 0 for a
    // message that may be lost; channel is the ordered stream to use.
    virtual void Send(NetPlayer* player, NetPacket& packet, unsigned flags, unsigned channel) = 0;
    // Fills the packet with the next received message or event and its
    // sender; false when nothing is waiting.
    virtual bool Receive(NetPacket& packet) = 0;
    // Ends one connection once what was sent to it has gone out; its 254
    // follows.
    virtual void Disconnect(NetPlayer* player) = 0;
    virtual void DisconnectAll() = 0;
};
