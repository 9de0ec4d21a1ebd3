#pragma once

// Limits of the network transport, shared by its server and client ends.

// The largest message either end sends or accepts. The protocol's largest
// message (a character description) is a few kilobytes; anything near this
// size is refused without being assembled or delivered.
constexpr unsigned kNetMaximumPacketSize = 256 * 1024;

// How much received data one peer may leave waiting for delivery.
constexpr unsigned kNetMaximumWaitingData = 4 * kNetMaximumPacketSize;

// Connections one server accepts from one IPv4 address (players behind one
// router share an address).
constexpr unsigned kNetDefaultPeersPerAddress = 8;

// Whether both ends squeeze their datagrams with the transport's range coder.
// An end that does not decode throws a squeezed datagram away, so a server and
// its clients must agree; an end sends a datagram plain whenever squeezing
// would not make it smaller. Off: it takes about two thirds off the
// snapshots' bytes, but the server squeezes every datagram once per player,
// which with 64 players costs a tick several times its budget. The server's
// own squeezing below takes as much off for one squeeze a message.
constexpr bool kNetDefaultCompression = false;

// Whether the server squeezes its larger messages itself, once for every
// player it sends them to, for the clients that offer to unpack them when
// they connect (see messageFrame.h). A snapshot of a crowd then goes out as
// one datagram a player instead of several, with about half the bytes, for
// one squeeze a snapshot. Either end may turn it off; the two then speak
// plain messages, as with a peer that never offered.
constexpr bool kNetDefaultMessageCompression = true;

// Time-outs of a connection, in milliseconds.
struct NetTimeouts
{
    // A peer that acknowledges nothing is dropped after at least the minimum
    // and at most the maximum; a connection attempt fails the same way. A
    // client busy loading a level answers nothing for a while, so the
    // minimum leaves room for a slow load.
    unsigned mMinimumMs = 15000;
    unsigned mMaximumMs = 30000;
    // A quiet connection is probed this often, so that silence is noticed.
    unsigned mPingIntervalMs = 500;
    // How long stopping a server or leaving one waits for the other side to
    // confirm, so that the last messages and the goodbye get through.
    unsigned mDisconnectWaitMs = 1000;
    // A connection that has sent nothing this long after the server accepted
    // it is dropped: a player's first message follows the acceptance at once,
    // and a peer that never joins must not hold a player's place.
    unsigned mJoinMs = 5000;
};
