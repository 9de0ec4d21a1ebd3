#pragma once

// The two connection floods a game server must let joiners through: peers
// that ask for a connection and never confirm the transport's answer, and
// peers that complete the handshake and never say a word. Each floods from
// addresses of its own in 127.0.0.0/8 (the whole block reaches the
// loopback), so that the per-address limit sees many senders, while joiners
// come from 127.0.0.1. The transport tests and the soak benchmark use them;
// header only, and free of the test framework.

#include <enet/enet.h>

#include <cstdint>
#include <deque>

// One socket on 127.0.0.x that sends the transport's connection request
// again and again, each time as a new connection, and never confirms one.
struct HalfOpenFlooder
{
    ENetSocket mSocket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    enet_uint32 mNextId = 1;

    HalfOpenFlooder() = default;
    HalfOpenFlooder(const HalfOpenFlooder&) = delete;
    HalfOpenFlooder& operator=(const HalfOpenFlooder&) = delete;
    ~HalfOpenFlooder() { enet_socket_destroy(mSocket); }

    bool Bind(unsigned char last)
    {
        ENetAddress address;
        address.host = ENET_HOST_TO_NET_32((127u << 24) | last);
        address.port = 0;
        return mSocket != ENET_SOCKET_NULL && enet_socket_bind(mSocket, &address) == 0;
    }

    void Send(unsigned short port, unsigned count)
    {
        ENetAddress to;
        enet_address_set_host(&to, "127.0.0.1");
        to.port = port;
        for (unsigned i = 0; i < count; ++i)
        {
            struct
            {
                ENetProtocolHeader header;
                ENetProtocolConnect connect;
            } __attribute__((packed)) datagram = {};
            datagram.header.peerID = ENET_HOST_TO_NET_16(unsigned(ENET_PROTOCOL_MAXIMUM_PEER_ID) |
                                                         unsigned(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME));
            datagram.connect.header.command = static_cast<enet_uint8>(unsigned(ENET_PROTOCOL_COMMAND_CONNECT) |
                                                                      unsigned(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
            datagram.connect.header.channelID = 0xFF;
            datagram.connect.header.reliableSequenceNumber = ENET_HOST_TO_NET_16(1);
            datagram.connect.mtu = ENET_HOST_TO_NET_32(1400);
            datagram.connect.windowSize = ENET_HOST_TO_NET_32(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
            datagram.connect.channelCount = ENET_HOST_TO_NET_32(1);
            datagram.connect.packetThrottleInterval = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_INTERVAL);
            datagram.connect.packetThrottleAcceleration = ENET_HOST_TO_NET_32(2);
            datagram.connect.packetThrottleDeceleration = ENET_HOST_TO_NET_32(2);
            datagram.connect.connectID = mNextId++;
            ENetBuffer buffer;
            buffer.data = &datagram;
            buffer.dataLength = sizeof(datagram);
            enet_socket_send(mSocket, &to, &buffer, 1);
        }
    }
};

// Peers that complete the handshake and then only answer the transport,
// from 127.0.0.2 up to 127.0.0.(1 + addresses); at most `alive` of them at
// once, the oldest vanishing without a goodbye as a new one starts.
struct SilentHandshakes
{
    unsigned short mPort = 0;
    unsigned mAddresses = 16;
    size_t mAlive = 48;
    unsigned mStarted = 0;
    std::deque<ENetHost*> mHosts;

    SilentHandshakes() = default;
    SilentHandshakes(const SilentHandshakes&) = delete;
    SilentHandshakes& operator=(const SilentHandshakes&) = delete;
    ~SilentHandshakes()
    {
        for (ENetHost* host : mHosts)
        {
            enet_host_destroy(host);
        }
    }

    void StartOne()
    {
        ENetAddress local;
        local.host = ENET_HOST_TO_NET_32((127u << 24) | (2 + mStarted % mAddresses));
        local.port = 0;
        ENetHost* host = enet_host_create(&local, 1, 1, 0, 0);
        if (host != nullptr)
        {
            ENetAddress address;
            enet_address_set_host(&address, "127.0.0.1");
            address.port = mPort;
            enet_host_connect(host, &address, 1, 0);
            mHosts.push_back(host);
            ++mStarted;
        }
        while (mHosts.size() > mAlive)
        {
            enet_host_destroy(mHosts.front());
            mHosts.pop_front();
        }
    }

    // Answers the transport for every one of them.
    void Pump()
    {
        ENetEvent event;
        for (ENetHost* host : mHosts)
        {
            while (enet_host_service(host, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    enet_packet_destroy(event.packet);
                }
            }
        }
    }
};
