#pragma once

#include "platform/net/netClientInterface.h"
#include "platform/net/netLimits.h"

#include <memory>
#include <vector>

class Decompressor;
struct _ENetHost;
struct _ENetPeer;

// The network client on UDP, the counterpart of NetServer. It reports 255
// only once the server has accepted it, so a full server gives 253 with the
// byte 1 and never a 255.
//
// It offers to unpack the server's squeezed messages when it connects
// (kNetDefaultMessageCompression); a squeezed message from a server that did
// not confirm the offer, or one that does not unpack to a sound message, is
// dropped with a log line and the connection goes on.
//
// A NetClient belongs to one thread: every call is made from it.
class NetClient : public NetClientInterface
{
public:
    NetClient();
    ~NetClient() override;
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    bool Connect(const char* address, unsigned short port, unsigned short localPort) override;
    bool IsConnected() const override { return mState == State::Connected; }
    bool IsConnecting() const override { return mState == State::Connecting || mState == State::Accepting; }
    void Disconnect() override;
    void Send(NetPacket& packet, unsigned flags, unsigned channel) override;
    bool Receive(NetPacket& packet) override;
    void UpdateConnectionStatistics() override;

    // Settings taken by the next Connect.
    void SetTimeouts(const NetTimeouts& timeouts) { mTimeouts = timeouts; }
    // Must match the server's (see kNetDefaultCompression).
    void SetCompression(bool compress) { mCompression = compress; }
    // Whether the open connection squeezes and decodes datagrams.
    bool IsCompressing() const;
    // Whether the next Connect offers to unpack squeezed messages.
    void SetMessageCompression(bool compress) { mMessageCompression = compress; }
    // Whether the server confirmed the offer on the open connection.
    bool HasMessageCompression() const { return mAgreed; }

private:
    enum class State
    {
        Idle,
        Connecting, // waiting for the transport's handshake
        Accepting,  // connected, waiting for the server to accept the player
        Connected,
    };

    void Close();
    void Fail(unsigned char reason, bool withReason);
    // Hands a received message to the packet, unpacked when it came
    // squeezed; false when it is refused.
    bool Deliver(const unsigned char* bytes, size_t length, NetPacket& packet);

    _ENetHost* mHost;
    _ENetPeer* mPeer;
    State mState;
    NetTimeouts mTimeouts;
    bool mCompression;
    bool mMessageCompression;
    bool mAgreed; // the server squeezes messages for this connection
    std::unique_ptr<Decompressor> mDecompressor;
    std::vector<unsigned char> mUnpacked; // reused; never above the message limit
    double mConnectStart;
    // An event decided outside a Receive (a connect that could not start),
    // delivered by the next one: its size is 0 when there is none.
    unsigned char mPending[2];
    unsigned mPendingSize;
    unsigned mRejected; // refused datagrams and messages, for the log's throttle
};
