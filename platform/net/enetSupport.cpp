#include "platform/net/enetSupport.h"

#include "platform/net/netLimits.h"
#include "util/log.h"

#include <cstdlib>
#include <mutex>

namespace NetTransport
{
bool Initialize()
{
    static std::once_flag once;
    static bool initialized = false;
    std::call_once(once,
                   []
                   {
                       initialized = enet_initialize() == 0;
                       if (initialized)
                       {
                           std::atexit(enet_deinitialize);
                       }
                       else
                       {
                           LogError("Net : could not initialise the network library");
                       }
                   });
    return initialized;
}

void LimitHost(ENetHost* host)
{
    host->maximumPacketSize = kNetMaximumPacketSize;
    host->maximumWaitingData = kNetMaximumWaitingData;
}

bool CompressHost(ENetHost* host, bool compress)
{
    if (!compress)
    {
        enet_host_compress(host, nullptr);
        return true;
    }
    if (enet_host_compress_with_range_coder(host) != 0)
    {
        LogError("Net : could not start the range coder; datagrams go plain");
        return false;
    }
    return true;
}

bool IsCompressing(const ENetHost* host)
{
    return host != nullptr && host->compressor.context != nullptr;
}

DrainStep ServiceStep(ENetHost* host, ENetEvent& event, bool& unreadable)
{
    unreadable = false;
    const int result = enet_host_service(host, &event, 0);
    if (result > 0)
    {
        return DrainStep::Event;
    }
    // The library stops reading at an empty datagram as if nothing were
    // waiting, and reports a datagram too large for its buffer as an error;
    // either leaves the socket sound with more datagrams possibly behind. The
    // socket has failed only when it no longer answers.
    int error = 0;
    if (enet_socket_get_option(host->socket, ENET_SOCKOPT_ERROR, &error) < 0)
    {
        return DrainStep::Failed;
    }
    unreadable = result < 0;
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    if (enet_socket_wait(host->socket, &condition, 0) < 0)
    {
        return DrainStep::Failed;
    }
    return (condition & ENET_SOCKET_WAIT_RECEIVE) != 0 ? DrainStep::More : DrainStep::Idle;
}

void LogRejection(unsigned& count, const char* text)
{
    ++count;
    if (count > 20 && count % 1000 != 0)
    {
        return;
    }
    LogWarning("%s%s", text, count >= 20 ? " (further drops are logged every 1000th)" : "");
}
} // namespace NetTransport
