#pragma once

#include "masterserver/masterServerConnection.h"
#include "platform/socket/byteBuffer.h"
#include "platform/socket/tcpSocket.h"

#include <cstdint>
#include <functional>

// The master-server connection over HTTP/1.1 on a non-blocking socket. Every
// call returns at once: the connect only starts, each poll sends what the
// socket takes and reads what has arrived, and the reply is complete when the
// master server closes the connection.
//
// A request fails with "Connection timed out (connect)" when the socket does
// not become writable within the connect limit (10 s since the request was
// started or last made progress), and with "Connection timed out (reply)"
// when the whole request has not finished within the request limit, so a
// master server that accepts and never answers cannot hold up a game server
// or a shutdown. A reply larger than kMaxReplySize fails with "Reply too
// large".
class MasterServerCommunicator : public MasterServerConnection
{
public:
    static constexpr const char* kBoundary = "m1r3lun3Http";
    static constexpr float kConnectTimeout = 10.0f;
    static constexpr double kDefaultRequestTimeout = 30.0;
    static constexpr uint32_t kMaxReplySize = 4u * 1024u * 1024u;

    MasterServerCommunicator();
    ~MasterServerCommunicator() override;

    bool SendRequest(const char* query, const MasterServerFormFields* formFields) override;
    bool IsBusy() override { return mBusy; }
    const String& GetResponse() override { return mResponse; }
    const String& GetErrorText() override { return mErrorText; }
    bool IsDone() override;
    bool HasFailed() override { return mFailed; }
    void Reset() override;
    void ResetAll() override;
    void Cancel() override;

    // Where the master server is: its host, its request path (beginning with
    // "/") and its port. False when no master server is set. The program's
    // source reads the settings, asked at each request so that a changed
    // address takes effect with the next one.
    using AddressSource = std::function<bool(String& host, String& path, int& port)>;
    void SetAddressSource(AddressSource source) { mAddressSource = std::move(source); }
    // A fixed address replaces the source (tools, tests).
    void SetAddress(const char* host, const char* path, int port);
    // The clock of the time limits (monotonic seconds); else game time.
    void SetClock(std::function<double()> clock) { mClock = std::move(clock); }
    void SetRequestTimeout(double seconds) { mRequestTimeout = seconds; }

    // The request text of the current or last request, without the zero byte
    // that is sent after it.
    const String& GetRequestText() const { return mRequest; }

private:
    bool ReadAddress();
    void Fail(const char* message);
    void CloseSocket();
    double Now() const;

    TCPSocket mSocket;
    String mBody;
    String mRequest;
    String mResponse;
    String mErrorText;
    bool mSent = false;
    bool mBusy = false;
    bool mFailed = false;
    ByteBuffer mReceived;
    // Start of the connect limit: the request's start, then each poll that
    // sent bytes.
    double mTimerStart = 0;
    float mConnectTimeout = kConnectTimeout;
    String mHostAddress;
    // The host name mHostAddress belongs to.
    String mResolvedHost;

    bool mComplete = false;
    uint32_t mBytesSent = 0;
    double mRequestStart = 0;
    double mRequestTimeout = kDefaultRequestTimeout;
    String mCommandName;

    bool mFixedAddress = false;
    String mHost;
    String mPath;
    int mPort = 80;
    AddressSource mAddressSource;
    std::function<double()> mClock;
};
