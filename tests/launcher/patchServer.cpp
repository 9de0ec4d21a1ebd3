/*
 * Answers HTTP on a loopback socket from one background thread, one connection after another: read
 * a single request, record it, reply, close. The test's thread sets replies and reads the records
 * through the public methods; both threads share these and the stop flag under one mutex. The
 * serving loops poll for 10 ms at a time and look at the flag in between, which lets the
 * destructor's join return.
 */
#include "patchServer.h"

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// True also when the peer has hung up or the socket has failed, since poll reports those too; the
// read that follows then tells. A timeout or a failed poll gives false.
bool WaitReadable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) == 1;
}

void SendAll(int connection, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size())
    {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a vanished
        // client into an error return instead of a SIGPIPE that would end the test program.
        ssize_t n = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

size_t ContentLength(const std::string& head)
{
    const char* key = "Content-Length: ";
    size_t at = head.find(key);
    return at == std::string::npos ? 0 : size_t(std::stoul(head.substr(at + std::strlen(key))));
}
} // namespace

PatchServer::PatchServer(std::filesystem::path folder) : mFolder(std::move(folder))
{
    mListenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(mListenSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // The port was left 0, so bind picks a free one and getsockname tells which.
    socklen_t length = sizeof(address);
    ::getsockname(mListenSocket, reinterpret_cast<sockaddr*>(&address), &length);
    mPort = ntohs(address.sin_port);
    ::listen(mListenSocket, 16);
    mThread = std::thread([this] { Serve(); });
}

PatchServer::~PatchServer()
{
    {
        // The lock must be released before the join: the thread takes the same mutex to read the
        // flag.
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mThread.join();
    ::close(mListenSocket);
}

void PatchServer::SetReply(const std::string& path, const std::string& rawReply)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReplies[path] = rawReply;
}

void PatchServer::SetSilent(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSilent[path] = true;
}

std::vector<std::string> PatchServer::GetRequestLines()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequestLines;
}

std::string PatchServer::GetLastRequest(const std::string& prefix)
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto request = mRequests.rbegin(); request != mRequests.rend(); ++request)
        if (request->compare(0, prefix.size(), prefix) == 0)
            return *request;
    return std::string();
}

bool PatchServer::IsStopping()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mStopping;
}

void PatchServer::Serve()
{
    while (!IsStopping())
    {
        if (!WaitReadable(mListenSocket, 10))
            continue;
        int connection = ::accept(mListenSocket, nullptr, nullptr);
        if (connection < 0)
            continue;
        ServeConnection(connection);
        ::close(connection);
    }
}

void PatchServer::ServeConnection(int connection)
{
    std::string request;
    size_t headEnd = std::string::npos;
    while (!IsStopping())
    {
        // The 4 is the blank line after the head: a head of 40 bytes that announces 5 of body is
        // whole at 49.
        if (headEnd != std::string::npos && request.size() >= headEnd + 4 + ContentLength(request.substr(0, headEnd)))
            break;
        if (!WaitReadable(connection, 10))
            continue;
        char buffer[65536];
        ssize_t received = ::recv(connection, buffer, sizeof(buffer), 0);
        if (received <= 0)
            return;
        request.append(buffer, size_t(received));
        if (headEnd == std::string::npos)
            headEnd = request.find("\r\n\r\n");
    }
    if (headEnd == std::string::npos)
        return;
    const std::string line = request.substr(0, request.find("\r\n"));
    const size_t first = line.find(' ');
    // In "GET /upload HTTP/1.1" the spaces are at 3 and 11, so the path is the 7 characters from 4
    // on.
    const std::string path = line.substr(first + 1, line.find(' ', first + 1) - first - 1);

    std::string reply;
    bool silent = false;
    bool custom = false;
    {
        // Recorded before a reply goes out, so a client that has its answer finds its request in
        // the records. The reply is copied so that sending needs no lock.
        std::lock_guard<std::mutex> lock(mMutex);
        mRequestLines.push_back(line);
        mRequests.push_back(request);
        silent = mSilent.count(path) != 0;
        auto found = mReplies.find(path);
        if (found != mReplies.end())
            reply = found->second, custom = true;
    }
    if (silent)
    {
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
    if (!custom)
    {
        const std::string prefix = "/PatchFiles/";
        std::filesystem::path file;
        // Only a plain name is looked up: a further slash leaves file empty and ends in the 404.
        if (path.compare(0, prefix.size(), prefix) == 0 && path.find('/', prefix.size()) == std::string::npos)
            file = mFolder / path.substr(prefix.size());
        std::ifstream in(file, std::ios::binary);
        if (path == "/upload")
            reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        else if (!file.empty() && in)
        {
            std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        }
        else
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
    }
    SendAll(connection, reply);
    ::shutdown(connection, SHUT_WR);
    // Let the client read everything before the socket goes.
    while (WaitReadable(connection, 1000))
    {
        // Closing with unread input could reset the connection and lose the reply's tail. A second
        // without input also ends the wait.
        char buffer[256];
        if (::recv(connection, buffer, sizeof(buffer), 0) <= 0)
            break;
    }
}
