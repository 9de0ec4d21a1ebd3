#include "platform/net/enetSupport.h"

#include "util/log.h"
#include "platform/net/netLimits.h"

#include <cstdlib>
#include <mutex>

namespace netTransport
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
} // namespace netTransport
