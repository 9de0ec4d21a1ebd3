/*
 * Moves requests from the pending line through the single connection to the completed or failed
 * list, and from there to their callbacks. Process does the sending and polling, on the worker or
 * on the server thread while the worker is stopped. Each request carries one reference that
 * travels with it, so whoever takes it out of a list must pass it on or release it. The three
 * lists have a lock each; mCurrent has none and relies on only one thread running Process.
 */
#include "server/masterRequestQueue.h"

#include "platform/system/time.h"
#include "server/masterRequest.h"
#include "util/gameClock.h"
#include "util/log.h"

#include <cassert>

MasterRequestQueue::MasterRequestQueue(MasterServerConnection* connection) : mConnection(connection), mWorker(this)
{
    assert(connection != nullptr && "MasterRequestQueue : a queue needs a connection");
}

MasterRequestQueue::~MasterRequestQueue()
{
    // Stop gives up after its cap, whereas the thread's own Stop is the wait without one. The
    // worker must have ended before the lists are emptied below without their locks.
    if (!Stop())
        mWorker.Stop();
    Cancel();
    for (MasterRequest* request : mCompleted)
        request->Release();
    mCompleted.Clear();
    for (MasterRequest* request : mFailed)
        request->Release();
    mFailed.Clear();
    mPending.FreeBuffer();
    mCompleted.FreeBuffer();
    mFailed.FreeBuffer();
}

void MasterRequestQueue::SetClock(std::function<double()> clock)
{
    // The worker reads mClock without a lock, so it must not change while the worker runs.
    assert(!mWorker.IsStarted() && "MasterRequestQueue : the clock is set while the worker is stopped");
    mClock = std::move(clock);
}

double MasterRequestQueue::Now() const
{
    return mClock ? mClock() : GameClock::Now();
}

void MasterRequestQueue::Add(MasterRequest* request)
{
    assert(request != nullptr && "MasterRequestQueue : Add of a null request");
    if (request == nullptr)
        return;
    request->mQueue = this;
    // A new request has a retry delay of 0 and is therefore due at once.
    request->mRetryCountdown = request->mRetryDelay;
    ScopedLock lock(mPendingLock);
    if (request->mOnlyNewestPending)
    {
        // Only waiting requests are searched, so one of the same name already in flight still
        // finishes. With A, update, B in line, a new update gives A, new update, B. It brings its
        // own countdown, so it need not sit out a retry delay the old one had left.
        for (unsigned i = 0; i < mPending.Size(); ++i)
        {
            MasterRequest* waiting = mPending[i];
            if (waiting->mName.Equals(request->mName))
            {
                // The newer report holds everything the older one would
                // have told.
                mPending[i] = request;
                waiting->Release();
                return;
            }
        }
    }
    mPending.Add(request);
}

void MasterRequestQueue::PutBackInFront(MasterRequest* request)
{
    ScopedLock lock(mPendingLock);
    // The reverse of Add: there the newcomer replaces the waiting request, here the returning one
    // gives way, because it is the older of the two.
    if (request->mOnlyNewestPending)
    {
        for (MasterRequest* waiting : mPending)
        {
            if (waiting->mName.Equals(request->mName))
            {
                // A newer one is already waiting: the old report is stale.
                request->Release();
                return;
            }
        }
    }
    // Two requests retried in the same run end up in reverse order, the later one in front. Being
    // in front does not shorten the wait, as the countdown still has to reach 0.
    mPending.Insert(0, request);
}

bool MasterRequestQueue::Start()
{
    if (mWorker.IsStarted())
        return false;
    return mWorker.Start(
        [this](ThreadControl* control)
        {
            double previous = Now();
            while (control->IsRunning())
            {
                const double now = Now();
                // Measured rather than taken as the sleep interval, so that the time spent in
                // Process counts too. A clock that steps back gives 0 and cannot lengthen a
                // countdown.
                const double dt = now > previous ? now - previous : 0.0;
                previous = now;
                Process(static_cast<float>(dt));
                SleepMs(kWorkerIntervalMs);
            }
            return 0u;
        });
}

bool MasterRequestQueue::Stop(double capSeconds)
{
    if (!mWorker.IsStarted())
        return true;
    mWorker.RequestStop();
    // Real time, not mClock, so that the cap also holds when the queue's clock stands still.
    const double start = MonotonicSeconds();
    while (!mWorker.HasFinished())
    {
        if (MonotonicSeconds() - start > capSeconds)
        {
            LogError("Master request worker did not stop within %.1f seconds", capSeconds);
            // The worker stays started and may still be using the connection, so the caller must
            // not touch the connection or mCurrent after false.
            return false;
        }
        SleepMs(1);
    }
    mWorker.Stop();
    return true;
}

void MasterRequestQueue::Fail(MasterRequest* request, const char* reason)
{
    // Copied before the request is handed over, since the callback reads it later through
    // GetFailureReason.
    request->mFailureReason.Set(reason != nullptr ? reason : "");
    if (request->mOnFailed == nullptr)
    {
        request->Release();
        return;
    }
    ScopedLock lock(mFailedLock);
    // From here on the request belongs to the server thread, which may release it at any moment;
    // do not touch it after this.
    mFailed.Add(request);
}

void MasterRequestQueue::Complete(MasterRequest* request)
{
    if (request->mOnCompleted == nullptr)
    {
        request->Release();
        return;
    }
    ScopedLock lock(mCompletedLock);
    mCompleted.Add(request);
}

void MasterRequestQueue::Process(float dt)
{
    // Written as a negation so that NaN is caught along with negative values.
    if (!(dt >= 0.0f))
        dt = 0.0f;
    {
        ScopedLock lock(mPendingLock);
        for (MasterRequest* request : mPending)
        {
            request->mRetryCountdown -= dt;
            // Clamped to exactly 0, which the search for a due request below compares against:
            // 0.01 left minus a step of 0.025 becomes 0, not -0.015.
            if (request->mRetryCountdown < 0.0f)
                request->mRetryCountdown = 0.0f;
        }
    }

    if (mConnection->IsBusy())
    {
        if (mConnection->IsDone())
        {
            if (mCurrent != nullptr)
            {
                MasterRequest* request = mCurrent;
                mCurrent = nullptr;
                request->mResponse.Set(mConnection->GetResponse());
                LogInfo("Server got a response for \"%s\" request", request->mName.GetText());
                Complete(request);
            }
            // Done even when no request was waiting for the answer; a connection left busy would
            // block the line.
            mConnection->Reset();
        }
        else if (mConnection->HasFailed())
        {
            if (mCurrent != nullptr)
            {
                MasterRequest* request = mCurrent;
                mCurrent = nullptr;
                LogError("Servers \"%s\" request to master failed, reason: %s", request->mName.GetText(),
                         mConnection->GetErrorText().GetText());
                Fail(request, mConnection->GetErrorText().GetText());
            }
            mConnection->ResetAll();
        }
        else if (mCurrent != nullptr && Now() - mCurrentStart > mRequestLimit)
        {
            // A master server that took the request and stays silent would
            // otherwise hold the line for ever.
            MasterRequest* request = mCurrent;
            mCurrent = nullptr;
            mConnection->Cancel();
            LogError("Servers \"%s\" request to master failed, reason: Request timed out", request->mName.GetText());
            Fail(request, "Request timed out");
        }
        // A pass either polls or sends, so the next request goes out in a later pass at the
        // earliest.
        return;
    }

    if (mCurrent != nullptr)
    {
        // The connection went idle without a reply (a failure it reports
        // outside IsDone, or a connection reset behind the queue's back).
        MasterRequest* request = mCurrent;
        mCurrent = nullptr;
        const char* reason =
            mConnection->HasFailed() ? mConnection->GetErrorText().GetText() : "Request lost by the connection";
        LogError("Servers \"%s\" request to master failed, reason: %s", request->mName.GetText(), reason);
        Fail(request, reason);
        mConnection->ResetAll();
        return;
    }

    {
        ScopedLock lock(mPendingLock);
        for (unsigned i = 0; i < mPending.Size(); ++i)
        {
            // Takes the first request that is due, not simply the first: with countdowns of 10, 0
            // and 0, the second one goes.
            if (mPending[i]->mRetryCountdown == 0.0f)
            {
                mCurrent = mPending[i];
                mPending.RemoveAt(i);
                break;
            }
        }
    }
    if (mCurrent == nullptr)
        return;

    MasterRequest* request = mCurrent;
    LogInfo("Server sends \"%s\" request to master", request->mName.GetText());
    // Taken before sending, so the time SendRequest itself needs counts towards the limit.
    mCurrentStart = Now();
    if (!mConnection->SendRequest(request->mQuery.GetText(), request->GetFormFields()))
    {
        // Without this the next pass would find a current request on an idle connection and fail
        // it a second time.
        mCurrent = nullptr;
        LogError("Server failed to start \"%s\" request to master, reason: %s", request->mName.GetText(),
                 mConnection->GetErrorText().GetText());
        Fail(request, mConnection->GetErrorText().GetText());
    }
}

void MasterRequestQueue::RunCallbacks(Array<MasterRequest*>& list, RecursiveLock& lock, bool completed)
{
    // The callbacks run outside the lock, so that the worker can hand back
    // the next answer meanwhile and a callback may queue new requests.
    Array<MasterRequest*> ready;
    {
        ScopedLock hold(lock);
        // Requests that end while these callbacks run go into the emptied list and wait for the
        // next run.
        ready = list;
        list.Clear();
    }
    for (MasterRequest* request : ready)
    {
        MasterRequest::Callback callback = completed ? request->mOnCompleted : request->mOnFailed;
        // RetryAfter is accepted only while this is set. It just marks the request, because
        // putting it in line during the callback would let the worker send it while the callback
        // still uses it.
        request->mInCallback = true;
        request->mRetryScheduled = false;
        if (callback != nullptr)
            callback(request);
        request->mInCallback = false;
        if (request->mRetryScheduled)
        {
            request->mRetryScheduled = false;
            // Passes the request's reference back to the line, which is why only the other branch
            // releases it.
            PutBackInFront(request);
        }
        else
        {
            request->Release();
        }
    }
    ready.FreeBuffer();
}

void MasterRequestQueue::RunCompletedCallbacks()
{
    RunCallbacks(mCompleted, mCompletedLock, true);
}

void MasterRequestQueue::RunFailedCallbacks()
{
    RunCallbacks(mFailed, mFailedLock, false);
}

// Needs a stopped worker, as it uses the connection and mCurrent without a lock. The request ends
// without a callback.
void MasterRequestQueue::AbandonCurrent()
{
    mConnection->Cancel();
    if (mCurrent != nullptr)
    {
        mCurrent->Release();
        mCurrent = nullptr;
    }
}

void MasterRequestQueue::Cancel()
{
    // A worker that did not stop still owns the connection and the request
    // in flight; the waiting ones can be dropped all the same.
    if (Stop())
        AbandonCurrent();
    // Still needed after Stop, because a worker that outlasted the cap may be going through the
    // line.
    ScopedLock lock(mPendingLock);
    for (MasterRequest* request : mPending)
        request->Release();
    mPending.Clear();
}

bool MasterRequestQueue::SendNow(const char* query, const MasterServerFormFields* formFields, String& response,
                                 String& errorText, double capSeconds)
{
    // Cleared first, so that no early return leaves text from a previous call. Afterwards the
    // worker stays stopped and the waiting requests stay in line; sending them takes a new Start
    // or calls to Process.
    response.Set("");
    errorText.Set("");
    if (!Stop())
    {
        errorText.Set("Request worker still running");
        return false;
    }
    // The connection carries one request: whatever was in flight gives way.
    AbandonCurrent();
    if (!mConnection->SendRequest(query, formFields))
    {
        errorText.Set(mConnection->GetErrorText());
        return false;
    }
    // The cap guards the shutdown against a master server that never
    // answers: without a clock of the queue's own it is real time, as game
    // time may stand still while nobody steps it.
    const auto capClock = [this] { return mClock ? mClock() : MonotonicSeconds(); };
    const double start = capClock();
    for (;;)
    {
        // Checked before the cap, so a reply that arrives during the last sleep is still accepted.
        if (mConnection->IsDone())
        {
            response.Set(mConnection->GetResponse());
            mConnection->Reset();
            return true;
        }
        if (mConnection->HasFailed() || !mConnection->IsBusy())
        {
            errorText.Set(mConnection->HasFailed() ? mConnection->GetErrorText().GetText()
                                                   : "Request lost by the connection");
            mConnection->ResetAll();
            return false;
        }
        if (capClock() - start > capSeconds)
        {
            // Frees the connection from the unanswered query before the failure is reported.
            mConnection->Cancel();
            errorText.Set("Request timed out");
            return false;
        }
        SleepMs(kSendNowStepMs);
    }
}

bool MasterRequestQueue::HasWork()
{
    if (mCurrent != nullptr)
        return true;
    ScopedLock lock(mPendingLock);
    return !mPending.IsEmpty();
}

unsigned MasterRequestQueue::GetNumPending()
{
    // The count is exact only while the lock is held; with the worker running it may have changed
    // by the time the caller reads it.
    ScopedLock lock(mPendingLock);
    return mPending.Size();
}

unsigned MasterRequestQueue::GetNumCompleted()
{
    ScopedLock lock(mCompletedLock);
    return mCompleted.Size();
}

unsigned MasterRequestQueue::GetNumFailed()
{
    ScopedLock lock(mFailedLock);
    return mFailed.Size();
}
