#pragma once

#include "masterserver/masterServerConnection.h"
#include "platform/system/lock.h"
#include "util/array.h"
#include "util/thread.h"

#include <functional>

class MasterRequest;

// The line of master-server requests of one game server. The connection
// carries one request at a time; the queue sends its requests one after the
// other, gives each a time limit, and hands answers and failures back to the
// server thread, which runs their callbacks.
//
// Contract:
//  - The server thread owns the queue and the connection (the queue does not
//    delete it). Add, RunCompletedCallbacks, RunFailedCallbacks, Start, Stop,
//    Cancel and SendNow are called on the server thread only.
//  - Process is one pass over the line. While the worker runs (Start) it
//    calls Process every kWorkerIntervalMs; while it is stopped the server
//    thread may call Process itself (the registration and new-game waits).
//    Never both at once: Start and Stop switch between the two.
//  - A request is sent when the connection is idle and its countdown is 0;
//    the first such request in line goes, even past earlier ones that still
//    count down. Countdowns fall by the dt handed to Process (the worker
//    hands the time that passed on the clock).
//  - A request in flight longer than the request limit (kDefaultRequestLimit
//    seconds on the clock) is abandoned and fails with "Request timed out".
//  - A request the master server answered goes to the completed list when it
//    has a completion callback; one that failed (the connection failed or
//    refused to start it, or the limit passed) goes to the failed list when
//    it has a failure callback. The default failure callback sends it again
//    after 10 s. Otherwise the request ends there.
//  - Callbacks run on the server thread in RunCompletedCallbacks and
//    RunFailedCallbacks, with no lock of the queue held: they may Add new
//    requests and call RetryAfter on their own request.
//  - Stop, Cancel and SendNow wait at most their cap, so a master server that
//    accepts and never answers cannot hold up a new game or the shutdown.
//  - Log lines name the command only, never the query: it holds session keys.
//
// The server thread's use, in order:
//    queue.Add(request);                   // registration, new game, ...
//    while (queue.HasWork() && running)    // waits while no game runs
//    {
//        queue.Process(elapsed);
//        queue.RunCompletedCallbacks();
//        queue.RunFailedCallbacks();
//        SleepMs(100);
//    }
//    queue.Start();                        // a game runs: the worker sends
//    ... every tick: RunCompletedCallbacks, RunFailedCallbacks, Add ...
//    queue.Cancel();                       // before a new game and at the end
//    queue.SendNow(shutdownQuery, nullptr, response, error);
class MasterRequestQueue
{
public:
    static constexpr unsigned kWorkerIntervalMs = 25;
    static constexpr double kDefaultRequestLimit = 5.0;
    static constexpr double kDefaultStopLimit = 5.0;
    static constexpr double kDefaultSendNowLimit = 5.0;
    // SendNow polls the connection in steps of this many milliseconds.
    static constexpr unsigned kSendNowStepMs = 10;

    explicit MasterRequestQueue(MasterServerConnection* connection);
    // Stops the worker and drops every request, answered or not, without
    // running a callback.
    ~MasterRequestQueue();
    MasterRequestQueue(const MasterRequestQueue&) = delete;
    MasterRequestQueue& operator=(const MasterRequestQueue&) = delete;

    MasterServerConnection* GetConnection() const { return mConnection; }

    // The monotonic clock (seconds) of the limits, SendNow's cap and the step;
    // set before Start. Without one: game time, and SendNow's cap real time.
    void SetClock(std::function<double()> clock);
    void SetRequestLimit(double seconds) { mRequestLimit = seconds; }

    // Takes over the caller's reference and puts the request at the end of
    // the line with a countdown of 0. A request marked only-newest replaces a
    // waiting one of its name (in that one's place in line).
    void Add(MasterRequest* request);

    // Starts the worker thread; false when it already runs or could not be
    // started.
    bool Start();
    // Asks the worker to end and waits at most capSeconds (real time) for it.
    // True when it has ended (or never ran). A worker that has not ended in
    // time is logged and waited for by the destructor; a pass never blocks,
    // so that only happens when the machine stalls.
    bool Stop(double capSeconds = kDefaultStopLimit);
    bool IsWorkerRunning() const { return mWorker.IsStarted(); }

    // One pass: counts the waiting requests down by dt seconds, then polls
    // the request in flight or sends the next one that is due.
    void Process(float dt);

    // Run each waiting callback once, in the order the requests ended, then
    // give the requests up (unless a callback asked to send one again).
    void RunCompletedCallbacks();
    void RunFailedCallbacks();

    // Stops the worker (capped), abandons the request in flight and drops
    // every waiting one (a worker that did not stop keeps its request). Answers and failures already handed back stay
    // for their callbacks.
    void Cancel();

    // Sends one query directly, bypassing the line (the shutdown's last
    // words), and polls the connection every kSendNowStepMs until it answers,
    // fails or capSeconds pass (see SetClock). Stops the worker and abandons a
    // request in flight first (and fails when the worker does not stop).
    // True with the reply in response; false with the reason in errorText.
    bool SendNow(const char* query, const MasterServerFormFields* formFields, String& response, String& errorText,
                 double capSeconds = kDefaultSendNowLimit);

    // Whether a request is in flight or waiting to be sent; asked while the
    // worker is stopped (the request in flight belongs to the worker).
    // Requests handed back for their callbacks do not count: run the
    // callbacks before asking, as the wait above does, so that a retry is
    // back in line.
    bool HasWork();
    unsigned GetNumPending();
    unsigned GetNumCompleted();
    unsigned GetNumFailed();

private:
    friend class MasterRequest;

    double Now() const;
    // Puts a request back at the front of the line; the line takes over the
    // caller's reference.
    void PutBackInFront(MasterRequest* request);
    void Fail(MasterRequest* request, const char* reason);
    void Complete(MasterRequest* request);
    void AbandonCurrent();
    void RunCallbacks(Array<MasterRequest*>& list, RecursiveLock& lock, bool completed);

    MasterServerConnection* mConnection;
    // Touched only by the thread that runs Process (the worker, or the
    // server thread while the worker is stopped).
    MasterRequest* mCurrent = nullptr;
    double mCurrentStart = 0.0;

    Array<MasterRequest*> mPending;
    Array<MasterRequest*> mFailed;
    Array<MasterRequest*> mCompleted;
    RecursiveLock mPendingLock;
    RecursiveLock mFailedLock;
    RecursiveLock mCompletedLock;

    std::function<double()> mClock;
    double mRequestLimit = kDefaultRequestLimit;
    Thread mWorker;
};
