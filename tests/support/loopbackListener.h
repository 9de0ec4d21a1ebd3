#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A TCP listener on 127.0.0.1 that stands in for a web server in tests: it
// accepts one connection, records the request bytes up to and including the
// first zero byte (or until the peer closes), then answers with canned bytes
// and closes. With HoldReply it keeps the connection open without answering
// until ReleaseReply, or until it is destroyed.
class LoopbackListener
{
public:
    explicit LoopbackListener(std::string reply = std::string());
    ~LoopbackListener();

    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int GetPort() const { return mPort; }
    void HoldReply();
    void ReleaseReply();
    // Waits (at most a few seconds) until the request has been read, then
    // returns its bytes.
    std::string WaitForRequest();
    // The request has been read.
    bool HasRequest();
    // Waits (at most a few seconds) until the reply has been sent and the
    // connection closed.
    bool WaitUntilClosed();

    // A loopback port on which nothing listens: connections to it are refused.
    static int ClosedPort();

private:
    void Serve();

    std::string mReply;
    int mListenSocket = -1;
    int mPort = 0;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::string mRequest;
    bool mRequestRead = false;
    bool mClosed = false;
    bool mHold = false;
    bool mStopping = false;
};
