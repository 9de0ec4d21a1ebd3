#pragma once

// Shared pieces of the transport's two ends; included by their sources only.
#include <enet/enet.h>

namespace netTransport
{
// Event types the transport delivers as one-byte packets.
constexpr unsigned char kConnected = 255;
constexpr unsigned char kDisconnected = 254;
constexpr unsigned char kConnectionFailed = 253;
// The lowest type reserved for those events: peers never send them.
constexpr unsigned char kFirstEventType = 253;

// Disconnect data of a server that refuses a player because it is full.
constexpr enet_uint32 kDisconnectServerFull = 1;

// Every message travels in this one ordered stream.
constexpr enet_uint8 kChannel = 0;
constexpr unsigned kFlagReliable = 8;

// Starts the library once per process.
bool Initialize();

// Applies the size and memory limits to a new host.
void LimitHost(ENetHost* host);
} // namespace netTransport
