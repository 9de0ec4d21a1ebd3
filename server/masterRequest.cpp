/*
 * Holds what a request needs in order to be sent, and the decision to send it again. A retry is
 * only noted here, as a countdown and a flag; the queue acts on the flag once the callback has
 * returned.
 */
#include "server/masterRequest.h"

#include "server/masterRequestQueue.h"
#include "util/log.h"
#include "util/xmlDocument.h"

#include <cassert>
#include <cstring>

MasterRequest::MasterRequest(const char* name, const char* query, const MasterServerFormFields* formFields)
    : mName(name != nullptr ? name : ""), mQuery(query != nullptr ? query : "")
{
    if (formFields != nullptr)
    {
        mFormFields = *formFields;
        mHasFormFields = true;
    }
}

void MasterRequest::RetryAfter(float seconds)
{
    assert(mInCallback && "MasterRequest : a request is sent again only from one of its callbacks");
    assert(mQueue != nullptr && "MasterRequest : the request was never queued");
    // Repeats the asserts' conditions because builds with NDEBUG drop them; outside a callback
    // nothing would pick up the flag set below.
    if (!mInCallback || mQueue == nullptr)
        return;
    mRetryDelay = seconds;
    LogInfo("Server schedules \"%s\" request to master for retry in  %f seconds", mName.GetText(),
            static_cast<double>(mRetryDelay));
    // Set here because the queue puts a retry back in line without touching its countdown.
    mRetryCountdown = mRetryDelay;
    mRetryScheduled = true;
}

void MasterRequest::RetryInTenSeconds(MasterRequest* request)
{
    request->RetryAfter(kTransportRetryDelay);
}

void MasterRequest::RetryUnlessSuccess(MasterRequest* request)
{
    if (!IsMasterSuccessReply(request->GetResponse().GetText()))
    {
        LogWarning("Master server did not accept the \"%s\" request", request->GetName().GetText());
        request->RetryAfter(kRefusedRetryDelay);
    }
}

bool IsMasterSuccessReply(const char* reply)
{
    XMLDocument document;
    // A missing or unparsable reply counts as a refusal, so RetryUnlessSuccess sends that request
    // again.
    if (reply == nullptr || !document.ParseText(reply))
        return false;
    return std::strcmp(document.GetName(), "success") == 0;
}
