#include "platform/net/enetSupport.h"

#include "platform/net/netLimits.h"
#include "util/log.h"

#include <cstdlib>
#include <cstring>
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

namespace
{
// What the library read in the service call under way on this thread: a
// host belongs to one thread, and its service call runs to the end there.
struct ReadWatch
{
    unsigned mDatagrams = 0;
    ENetAddress mLast{};
    bool mLastFromPeer = false; // sent from the address of the peer it names
};
thread_local ReadWatch tReadWatch;

// The library stops reading after this many datagrams in one call.
constexpr unsigned kDatagramsPerRead = 256;

// No datagram comes from port 0 of no address: the library's record of the
// last sender stays so until it reads one.
constexpr ENetAddress kNoSender = {0, 0};

bool SameAddress(const ENetAddress& a, const ENetAddress& b)
{
    return a.host == b.host && a.port == b.port;
}

// Called by the library for every datagram it reads whole, before it looks
// at it; it notes what was read and lets the library go on.
int ENET_CALLBACK WatchDatagram(ENetHost* host, ENetEvent* /*event*/)
{
    ReadWatch& watch = tReadWatch;
    ++watch.mDatagrams;
    watch.mLast = host->receivedAddress;
    watch.mLastFromPeer = false;
    if (host->receivedDataLength >= sizeof(enet_uint16))
    {
        enet_uint16 header;
        std::memcpy(&header, host->receivedData, sizeof(header));
        const unsigned peerId =
            ENET_NET_TO_HOST_16(header) & ~unsigned(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
        if (peerId < host->peerCount)
        {
            const ENetPeer& peer = host->peers[peerId];
            watch.mLastFromPeer =
                peer.state != ENET_PEER_STATE_DISCONNECTED && SameAddress(peer.address, host->receivedAddress);
        }
    }
    return 0;
}
} // namespace

void LimitHost(ENetHost* host)
{
    host->maximumPacketSize = kNetMaximumPacketSize;
    host->maximumWaitingData = kNetMaximumWaitingData;
    host->intercept = WatchDatagram;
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
    tReadWatch = ReadWatch();
    host->receivedAddress = kNoSender;
    const int result = enet_host_service(host, &event, 0);
    if (result > 0)
    {
        return DrainStep::Event;
    }
    if (result < 0)
    {
        // A datagram too large for the library's buffer is reported as an
        // error and leaves the socket sound, with more possibly behind; the
        // socket has failed only when it no longer answers.
        int error = 0;
        if (enet_socket_get_option(host->socket, ENET_SOCKOPT_ERROR, &error) < 0)
        {
            return DrainStep::Failed;
        }
        unreadable = true;
        return DrainStep::More;
    }
    // The library stops reading at an empty datagram as if nothing were
    // waiting. What it read tells the two apart without asking the system:
    // a last sender it did not read a whole datagram from sent an empty one.
    // After a peer's own datagram (peers never send empty ones) the socket
    // was empty; after a stranger's, one more step settles it.
    const ReadWatch& watch = tReadWatch;
    if (SameAddress(host->receivedAddress, kNoSender))
    {
        return DrainStep::Idle;
    }
    if (watch.mDatagrams >= kDatagramsPerRead || watch.mDatagrams == 0 ||
        !SameAddress(host->receivedAddress, watch.mLast) || !watch.mLastFromPeer)
    {
        return DrainStep::More;
    }
    return DrainStep::Idle;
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
