/*
 * Fixes a player's identity at construction: address, port, address text and a serial drawn from a
 * process-wide atomic counter.
 */
#include "platform/net/netPlayer.h"

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<uint64_t> gNextSerial{1};
} // namespace

NetPlayer::NetPlayer() : NetPlayer(nullptr, 0) {}

NetPlayer::NetPlayer(const unsigned char address[4], unsigned short port)
    : mAddress{0, 0, 0, 0}, mPort(port), mSerial(gNextSerial.fetch_add(1)), mUserPointer(nullptr), mConnection(nullptr)
{
    if (address != nullptr)
    {
        for (int i = 0; i < 4; ++i)
        {
            mAddress[i] = address[i];
        }
    }
    std::snprintf(mAddressText, sizeof(mAddressText), "%u.%u.%u.%u", mAddress[0], mAddress[1], mAddress[2],
                  mAddress[3]);
}

NetPlayer::~NetPlayer() = default;
