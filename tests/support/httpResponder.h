#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small web server on 127.0.0.1 for tests of the master-server link: it
// serves any number of connections one after the other. Each request is read
// up to and including its zero byte, the query of its request line is
// recorded and handed to the handler, and the handler's body goes back as an
// "HTTP/1.1 200 OK" reply before the connection is closed. A silent reply
// keeps the connection open without a byte until the client gives up on it
// (or the responder is destroyed), as a master server that hangs would.
class HttpResponder
{
public:
    struct Reply
    {
        std::string mBody;
        bool mSilent = false;
    };
    using Handler = std::function<Reply(const std::string& query)>;

    explicit HttpResponder(Handler handler);
    ~HttpResponder();

    HttpResponder(const HttpResponder&) = delete;
    HttpResponder& operator=(const HttpResponder&) = delete;

    int GetPort() const { return mPort; }
    // The queries received so far, in order.
    std::vector<std::string> GetQueries();
    // The whole requests (request line, headers and body) received so far,
    // in order.
    std::vector<std::string> GetRequests();
    // Waits (at most a few seconds) until count requests have been read.
    bool WaitForRequests(size_t count);

private:
    void Serve();
    void ServeConnection(int connection);
    bool IsStopping();

    Handler mHandler;
    int mListenSocket = -1;
    int mPort = 0;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mQueries;
    std::vector<std::string> mRequests;
    bool mStopping = false;
};
