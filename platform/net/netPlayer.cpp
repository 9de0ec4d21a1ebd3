#include "platform/net/netPlayer.h"

#include <cstdio>

NetPlayer::NetPlayer() : NetPlayer(nullptr, 0) {}

NetPlayer::NetPlayer(const unsigned char address[4], unsigned short port)
    : mAddress{0, 0, 0, 0}, mPort(port), mUserPointer(nullptr), mConnection(nullptr)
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
