/*
 * Binds a loopback socket and answers its connections from one background thread, so the handler
 * runs on that thread and not on the test's. While one connection is read, answered or held
 * silent, the next waits in the listen backlog. The mutex guards the recorded requests and the
 * stop flag, which both threads use. Waits for connections and incoming bytes last 10 ms at a
 * time, so the thread soon notices the flag the destructor sets.
 */
#include "httpResponder.h"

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

bool WaitReadable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) == 1;
}

// "GET /path?query HTTP/1.1": the text between '?' and the next blank.
std::string QueryOf(const std::string& request)
{
    const size_t lineEnd = request.find("\r\n");
    const std::string line = request.substr(0, lineEnd);
    const size_t question = line.find('?');
    if (question == std::string::npos)
        return std::string();
    const size_t blank = line.find(' ', question);
    // For "GET /a?x=1 HTTP/1.1" the question mark is at 6 and the blank at 10, so 3 characters
    // from 7 are taken: "x=1". Without a blank the rest of the line is taken.
    return line.substr(question + 1, blank == std::string::npos ? std::string::npos : blank - question - 1);
}
} // namespace

HttpResponder::HttpResponder(Handler handler) : mHandler(std::move(handler))
{
    mListenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which is read back below.
    address.sin_port = 0;
    ::bind(mListenSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(mListenSocket, reinterpret_cast<sockaddr*>(&address), &length);
    mPort = ntohs(address.sin_port);
    ::listen(mListenSocket, 8);
    // Started last, since the thread uses the listening socket at once.
    mThread = std::thread([this] { Serve(); });
}

HttpResponder::~HttpResponder()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    // The thread polls the listening socket until it ends, so the join comes before the close.
    mThread.join();
    ::close(mListenSocket);
}

bool HttpResponder::IsStopping()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mStopping;
}

std::vector<std::string> HttpResponder::GetQueries()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mQueries;
}

std::vector<std::string> HttpResponder::GetRequests()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

bool HttpResponder::WaitForRequests(size_t count)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, kWaitLimit, [&] { return mQueries.size() >= count; });
}

void HttpResponder::Serve()
{
    while (!IsStopping())
    {
        if (!WaitReadable(mListenSocket, 10))
            continue;
        const int connection = ::accept(mListenSocket, nullptr, nullptr);
        if (connection < 0)
            continue;
        ServeConnection(connection);
        ::close(connection);
    }
}

void HttpResponder::ServeConnection(int connection)
{
    std::string request;
    bool complete = false;
    while (!complete && !IsStopping())
    {
        if (!WaitReadable(connection, 10))
            continue;
        char buffer[65536];
        const ssize_t received = ::recv(connection, buffer, sizeof(buffer), 0);
        // A client that closes before its zero byte leaves no record, and the handler is not
        // called.
        if (received <= 0)
            return;
        const char* zero = static_cast<const char*>(std::memchr(buffer, 0, static_cast<size_t>(received)));
        // The zero byte and whatever follows it in the buffer are left out of the stored request.
        request.append(buffer, zero != nullptr ? static_cast<size_t>(zero - buffer) : static_cast<size_t>(received));
        complete = zero != nullptr;
    }
    if (!complete)
        return;

    const std::string query = QueryOf(request);
    const Reply reply = mHandler(query);
    {
        // Recorded before the reply goes out, so a client holding its answer finds its query
        // listed. The handler ran without the lock and may call the getters.
        std::lock_guard<std::mutex> lock(mMutex);
        mQueries.push_back(query);
        mRequests.push_back(request);
    }
    mChanged.notify_all();

    if (reply.mSilent)
    {
        // Hold the connection until the client closes it.
        while (!IsStopping())
        {
            if (!WaitReadable(connection, 10))
                continue;
            char buffer[256];
            if (::recv(connection, buffer, sizeof(buffer), 0) <= 0)
                return;
        }
        return;
    }

    const std::string text = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n" + reply.mBody;
    size_t sent = 0;
    while (sent < text.size())
    {
        // One call may take only part of the text; MSG_NOSIGNAL turns a closed client into an
        // error instead of a SIGPIPE.
        const ssize_t n = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(connection, SHUT_WR);
}
