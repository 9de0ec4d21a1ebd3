#pragma once

// Shared pieces of the transport's two ends; included by their sources only.
#include <enet/enet.h>

namespace NetTransport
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

// Applies the size and memory limits to a new host, and lets ServiceStep
// see what the host reads.
void LimitHost(ENetHost* host);

// Turns the range coder on or off on a new host; false if it was asked for
// and could not be started (the host then sends and accepts plain datagrams).
bool CompressHost(ENetHost* host, bool compress);

// Whether the host squeezes and decodes datagrams.
bool IsCompressing(const ENetHost* host);

// How many steps one Receive may take over datagrams and events that give
// the caller nothing, so that a flood of them cannot keep it there; what is
// left waits for the next call.
constexpr int kDrainSteps = 4096;

// The outcome of one step of draining a host without waiting.
enum class DrainStep
{
    Event,  // the event holds what happened
    More,   // nothing for the caller, but more datagrams are waiting
    Idle,   // nothing is waiting
    Failed, // the socket itself has failed
};

// One step of draining, with no system call beyond the library's own;
// unreadable is set when the library threw away a datagram it could not
// read (larger than any it takes).
DrainStep ServiceStep(ENetHost* host, ENetEvent& event, bool& unreadable);

// Writes a line about refused outside input, throttled by a count the caller
// keeps, so that a peer flooding the endpoint cannot flood the log.
void LogRejection(unsigned& count, const char* text);
} // namespace NetTransport
