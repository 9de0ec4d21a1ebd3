/*
 * Starts IPv4 TCP connections and moves bytes over them without waiting in connect, poll, send or
 * recv. After Connect, IsWritable has to be polled until it reports the connection up or leaves an
 * error for GetConnectError; Send, SendSome and Receive then carry the data. mOpen tells whether
 * mSocket is a live descriptor that this object must close, so the paths that close it either
 * clear mOpen first or put a new descriptor in its place.
 */
#include "platform/socket/tcpSocket.h"

#include "platform/socket/byteBuffer.h"
#include "util/exception.h"
#include "util/string.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
[[noreturn]] void Throw(const char* message)
{
    throw Exception(1, message, "", "TCPSocket");
}

bool ResolveIPv4(const char* host, in_addr& address)
{
    if (host == nullptr || host[0] == 0)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    // getaddrinfo, unlike gethostbyname, may be called from several server
    // threads at once.
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || result == nullptr)
        return false;
    // The first IPv4 entry wins. The address is copied out because the list is freed before
    // returning.
    bool found = false;
    for (addrinfo* entry = result; entry != nullptr; entry = entry->ai_next)
    {
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr)
        {
            address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
            found = true;
            break;
        }
    }
    freeaddrinfo(result);
    return found;
}
} // namespace

TCPSocket::TCPSocket() = default;

TCPSocket::~TCPSocket()
{
    // Uses ::close directly, since Close may throw and an exception leaving a destructor ends the
    // program.
    if (mOpen)
    {
        mOpen = false;
        ::close(mSocket);
    }
}

bool TCPSocket::ResolveHostAddress(const char* host, String& text)
{
    in_addr address{};
    if (!ResolveIPv4(host, address))
        return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&address.s_addr);
    text.Set("");
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            text.Append(".");
        text.AppendUnsigned(bytes[i]);
    }
    return true;
}

void TCPSocket::Connect(const char* host, int port)
{
    // The new descriptor stays in a local until the attempt is under way. A failure on the way
    // closes only fd and leaves an earlier connection of this object untouched.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        Throw("Could not create socket");

    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
    {
        ::close(fd);
        Throw("Failed to set non blocking mode for socket");
    }

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (!ResolveIPv4(host, address.sin_addr))
    {
        ::close(fd);
        Throw("Could not get host address");
    }

    int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    // A non-blocking connect normally returns with EINPROGRESS. Even an immediate success leaves
    // mConnected false, so IsWritable is what confirms the connection in both cases.
    if (result == 0 || errno == EINPROGRESS || errno == EWOULDBLOCK || errno == EAGAIN)
    {
        // An earlier connection is given up for the new one.
        if (mOpen)
            ::close(mSocket);
        mSocket = fd;
        mOpen = true;
        mConnected = false;
        mConnectError = 0;
        return;
    }
    ::close(fd);
    Throw("Failed to connect");
}

bool TCPSocket::IsWritable()
{
    // A failed attempt stays failed; its first error is the one to report.
    if (!mOpen || mConnectError != 0)
        return false;
    pollfd entry{};
    entry.fd = mSocket;
    entry.events = POLLOUT;
    // A zero time-out makes this a pure query; no event yet and a failed poll both count as not
    // writable.
    if (::poll(&entry, 1, 0) != 1)
        return false;
    if (mConnected)
    {
        // An established connection that the peer reset or hung up on counts
        // as writable, so that the next send or receive reports it.
        return (entry.revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
    }
    // A refused connection also wakes the poll; it is not a writable socket
    // and never becomes one. Its error is kept for the caller.
    int error = 0;
    socklen_t length = sizeof(error);
    const bool failed = (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    // POLLOUT alone does not prove success, as a failed attempt can raise it too; SO_ERROR tells
    // the two apart.
    if ((failed || (entry.revents & POLLOUT) != 0) && ::getsockopt(mSocket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    // The poll reported a failure but the system gave no number. A non-zero one is needed, because
    // 0 in mConnectError means the attempt may still succeed.
    if (error == 0 && failed)
        error = ECONNREFUSED;
    if (error != 0)
    {
        // Reading SO_ERROR clears it in the system, so a later call could not fetch it again. The
        // value lasts, even through Close, until the next Connect resets it.
        mConnectError = error;
        return false;
    }
    if ((entry.revents & POLLOUT) == 0)
        return false;
    mConnected = true;
    return true;
}

bool TCPSocket::Send(const void* bytes, int count)
{
    if (!mOpen)
        return false;
    if (count <= 0)
        return true;
    ssize_t sent = ::send(mSocket, bytes, static_cast<size_t>(count), MSG_NOSIGNAL);
    // Both an error (-1) and a short count end here. Part of the block may already be queued by
    // then, so sending the same block again could repeat bytes.
    if (sent != count)
        Throw("Socket write failed");
    return true;
}

int TCPSocket::SendSome(const void* bytes, int count)
{
    if (!mOpen || count <= 0)
        return 0;
    for (;;)
    {
        ssize_t sent = ::send(mSocket, bytes, static_cast<size_t>(count), MSG_NOSIGNAL);
        if (sent >= 0)
            return static_cast<int>(sent);
        // A signal interrupted the call before any byte was taken, so the same data can be offered
        // again.
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        Throw("Socket write failed");
    }
}

bool TCPSocket::Receive(ByteBuffer& buffer)
{
    if (!mOpen)
        Throw("Failed to recieve data on socket");
    // One call takes at most 9 x 10240 = 92160 bytes, so a fast peer cannot hold the caller here.
    // A true result can therefore mean that more is waiting. Interrupted reads do not use up the
    // count.
    for (int reads = 0; reads < kMaxReadsPerReceive;)
    {
        ssize_t received = ::recv(mSocket, mReceiveBuffer, sizeof(mReceiveBuffer), 0);
        // The peer has finished sending. The descriptor stays open and mOpen stays true; the owner
        // still has to call Close.
        if (received == 0)
            return false;
        if (received > 0)
        {
            // These bytes have already left the system's queue. Going on without them would leave
            // a gap in the stream, so the connection is given up.
            if (!buffer.Append(mReceiveBuffer, static_cast<uint32_t>(received)))
            {
                Close();
                Throw("Failed to recieve data on socket");
            }
            ++reads;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        mOpen = false;
        mConnected = false;
        ::close(mSocket);
        Throw("Failed to recieve data on socket");
    }
    return true;
}

void TCPSocket::Close()
{
    if (!mOpen)
        return;
    // The flags are cleared before closing, so the object counts as closed even when this throws,
    // and a second Close does nothing instead of closing a descriptor number that may since have
    // been reused.
    mOpen = false;
    mConnected = false;
    if (::close(mSocket) != 0 && errno != EINTR)
        Throw("Failed to close socket");
}
