#pragma once

#include "masterserver/masterServerConnection.h"
#include "util/sharedObject.h"
#include "util/string.h"

#include <cstdint>

class MasterRequestQueue;

// One request a game server makes of the master server: a command name for
// log lines, the query, optional form fields, and what to do with the answer.
// It is created with one reference, its creator's, which MasterRequestQueue::
// Add takes over.
//
// While it is queued, a request is in exactly one place at a time (the
// pending line, in flight, or waiting for its callback) and only the thread
// that has it there touches it or its count. A callback therefore must not
// keep a pointer to its request after it returns; to send it again it calls
// ScheduleRetry (or RetryAfter), which puts it back in line.
class MasterRequest : public SharedObject
{
public:
    using Callback = void (*)(MasterRequest* request);

    // The default failure callback retries after this many seconds; replies
    // the master server got but did not accept retry after the longer delay.
    static constexpr float kTransportRetryDelay = 10.0f;
    static constexpr float kRefusedRetryDelay = 30.0f;

    // Null form fields: a GET request; any form fields (even none): a POST.
    // The request keeps its own copy of the fields.
    MasterRequest(const char* name, const char* query, const MasterServerFormFields* formFields = nullptr);
    MasterRequest(const MasterRequest&) = delete;
    MasterRequest& operator=(const MasterRequest&) = delete;

    const String& GetName() const { return mName; }
    const String& GetQuery() const { return mQuery; }
    const MasterServerFormFields* GetFormFields() const { return mHasFormFields ? &mFormFields : nullptr; }

    // Set by the creator before the request is added.
    void SetOnCompleted(Callback callback) { mOnCompleted = callback; }
    void SetOnFailed(Callback callback) { mOnFailed = callback; }
    // The user data must outlive the request. What may go away meanwhile (a
    // player who disconnects while their character is being fetched) is better
    // named by an id the callback looks up.
    void SetUserData(void* userData) { mUserData = userData; }
    void SetUserId(uint32_t userId) { mUserId = userId; }
    // A request that only reports the current state (serverUpdateGame): a
    // newer one replaces it while it waits, so no more than one of its name
    // is ever in line.
    void SetOnlyNewestPending(bool onlyNewest) { mOnlyNewestPending = onlyNewest; }

    Callback GetOnCompleted() const { return mOnCompleted; }
    Callback GetOnFailed() const { return mOnFailed; }
    void* GetUserData() const { return mUserData; }
    uint32_t GetUserId() const { return mUserId; }
    bool IsOnlyNewestPending() const { return mOnlyNewestPending; }

    // The reply text, once the master server answered.
    const String& GetResponse() const { return mResponse; }
    // Why it failed: the connection's error text, or the queue's own.
    const String& GetFailureReason() const { return mFailureReason; }
    float GetRetryDelay() const { return mRetryDelay; }
    // Seconds until the request may be sent again.
    float GetRetryCountdown() const { return mRetryCountdown; }
    MasterRequestQueue* GetQueue() const { return mQueue; }

    // From a callback of this request: send it again after that many seconds
    // of the queue's time, ahead of every other waiting request.
    void RetryAfter(float seconds);

    // The default failure callback.
    static void RetryInTenSeconds(MasterRequest* request);
    // A completion callback for commands whose only answer is "success":
    // anything else is sent again after the longer delay.
    static void RetryUnlessSuccess(MasterRequest* request);

private:
    friend class MasterRequestQueue;
    ~MasterRequest() override = default;

    String mName;
    String mQuery;
    MasterServerFormFields mFormFields;
    bool mHasFormFields = false;
    void* mUserData = nullptr;
    uint32_t mUserId = 0;
    float mRetryDelay = 0.0f;
    float mRetryCountdown = 0.0f;
    String mFailureReason;
    String mResponse;
    MasterRequestQueue* mQueue = nullptr;
    Callback mOnCompleted = nullptr;
    Callback mOnFailed = &MasterRequest::RetryInTenSeconds;
    bool mOnlyNewestPending = false;
    // Set while the server thread runs one of this request's callbacks, and
    // whether that callback asked for it to be sent again.
    bool mInCallback = false;
    bool mRetryScheduled = false;
};

// Whether a reply's root element is "success".
bool IsMasterSuccessReply(const char* reply);
