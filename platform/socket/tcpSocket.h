#pragma once

#include <cstdint>

class ByteBuffer;
class String;

// A non-blocking IPv4 TCP client socket. No call waits on the network:
// Connect only starts the connection, IsWritable polls without waiting, and
// Receive stops as soon as nothing more has arrived.
//
// Every failure throws an Exception (util/exception.h) with code 1, source
// "TCPSocket" and one of these messages: "Could not create socket",
// "Failed to set non blocking mode for socket", "Could not get host address",
// "Failed to connect", "Socket write failed", "Failed to recieve data on
// socket", "Failed to close socket".
class TCPSocket
{
public:
    static constexpr int kReceiveBufferSize = 10240;
    static constexpr int kMaxReadsPerReceive = 9;

    TCPSocket();
    virtual ~TCPSocket();

    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    // Starts a connection to host (a name or a dotted address) and port.
    void Connect(const char* host, int port);
    // The connection is established and can take data. False when not open,
    // and also while a connection that failed is still open (the peer refused
    // it): such a socket never becomes writable.
    bool IsWritable();
    // The connection attempt has failed for good (refused, or the host
    // unreachable), as the last IsWritable found; 0 while it may still
    // succeed, else the system's error number. A caller need not wait out
    // its time-out for such a socket.
    int GetConnectError() const { return mConnectError; }
    // Writes all count bytes in one call; false when not open; throws "Socket
    // write failed" when the system takes fewer.
    bool Send(const void* bytes, int count);
    // Writes what the system takes of count bytes without waiting and returns
    // how many that were (0 when none fit now, or when not open); throws
    // "Socket write failed" on an error. For payloads larger than the system's
    // send buffer.
    int SendSome(const void* bytes, int count);
    // Appends what has arrived (at most kMaxReadsPerReceive reads of
    // kReceiveBufferSize bytes). True while the peer is connected; false once
    // it has closed the connection, with the bytes read before kept.
    bool Receive(ByteBuffer& buffer);
    // Closes the connection when open.
    void Close();

    bool IsOpen() const { return mOpen; }

    // Resolves a host name (or dotted address) to the dotted text of its first
    // IPv4 address; false when it has none.
    static bool ResolveHostAddress(const char* host, String& address);

private:
    int mSocket = -1;
    bool mOpen = false;
    // The connection was once found established.
    bool mConnected = false;
    int mConnectError = 0;
    char mReceiveBuffer[kReceiveBufferSize];
};
