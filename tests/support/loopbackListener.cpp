/*
 * Runs a one-shot TCP server on its own thread: the constructor binds, listens and starts Serve,
 * which takes one connection, reads a request, waits out any hold, replies and closes. The test's
 * thread and Serve share the request and the flags under mMutex, and waiters are woken through
 * mChanged. HoldReply has to be called before Serve gets past its wait, or the reply is already on
 * its way.
 */
#include "loopbackListener.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr auto kWaitLimit = std::chrono::seconds(10);

int BindLoopback(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Waits up to timeoutMs for fd to become readable.
bool WaitReadable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) == 1;
}
} // namespace

LoopbackListener::LoopbackListener(std::string reply) : mReply(std::move(reply))
{
    mListenSocket = BindLoopback(mPort);
    ::listen(mListenSocket, 4);
    mThread = std::thread([this] { Serve(); });
}

LoopbackListener::~LoopbackListener()
{
    {
        // Serve sees mStopping at its next 10 ms poll or on waking from the hold. The join comes
        // before the close so that the thread never polls a closed descriptor.
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
        mHold = false;
    }
    mChanged.notify_all();
    mThread.join();
    ::close(mListenSocket);
}

int LoopbackListener::ClosedPort()
{
    int port = 0;
    int fd = BindLoopback(port);
    ::close(fd);
    return port;
}

void LoopbackListener::HoldReply()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHold = true;
}

void LoopbackListener::ReleaseReply()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHold = false;
    }
    mChanged.notify_all();
}

std::string LoopbackListener::WaitForRequest()
{
    std::unique_lock<std::mutex> lock(mMutex);
    // On a timeout the result is an empty string, since mRequest is filled together with
    // mRequestRead.
    mChanged.wait_for(lock, kWaitLimit, [this] { return mRequestRead; });
    return mRequest;
}

bool LoopbackListener::HasRequest()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequestRead;
}

bool LoopbackListener::WaitUntilClosed()
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, kWaitLimit, [this] { return mClosed; });
}

void LoopbackListener::Serve()
{
    int connection = -1;
    while (connection < 0)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStopping)
                return;
        }
        // A short poll instead of a blocking accept, so that the destructor can end the loop when
        // no client comes.
        if (WaitReadable(mListenSocket, 10))
            connection = ::accept(mListenSocket, nullptr, nullptr);
    }

    std::string request;
    bool complete = false;
    while (!complete)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStopping)
                break;
        }
        if (!WaitReadable(connection, 10))
            continue;
        char buffer[65536];
        ssize_t received = ::recv(connection, buffer, sizeof(buffer), 0);
        if (received <= 0)
            break;
        // Bytes after the zero are dropped: "ab", a zero, then "cd" in one read keeps 3 bytes.
        const char* zero = static_cast<const char*>(std::memchr(buffer, 0, static_cast<size_t>(received)));
        if (zero != nullptr)
        {
            request.append(buffer, static_cast<size_t>(zero - buffer) + 1);
            complete = true;
        }
        else
        {
            request.append(buffer, static_cast<size_t>(received));
        }
    }
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mRequest = request;
        mRequestRead = true;
        mChanged.notify_all();
        // The wait gives up mMutex while it sleeps, so ReleaseReply and the destructor can take
        // it.
        mChanged.wait(lock, [this] { return !mHold || mStopping; });
    }

    size_t sent = 0;
    while (sent < mReply.size())
    {
        // send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(connection, mReply.data() + sent, mReply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClosed = true;
    }
    mChanged.notify_all();
}
