#pragma once

#include "util/associativeArray.h"
#include "util/string.h"

// Form fields of a master-server request: sent in insertion order.
typedef AssociativeArray<String, String> MasterServerFormFields;

// The polled link to the master server. One request at a time: the owner
// starts it with SendRequest and polls it from its own loop, so no caller
// ever waits on the network.
//
//  1. While IsBusy is false the owner may call SendRequest. A false result
//     means nothing is under way and GetErrorText holds the reason.
//  2. While IsBusy is true the owner calls IsDone; once it returns true the
//     owner takes GetResponse and calls Reset before the next request (the
//     connection stays busy until then).
//  3. When IsDone returns false the owner asks HasFailed; when true it takes
//     GetErrorText and calls Reset or ResetAll. After a failure IsBusy is
//     already false.
//  4. Cancel abandons a pending request.
//
// The query is "command=<name>" followed by "&key=value" pairs (build them
// with AppendQueryValue of masterserver/masterServerQuery.h). Without form
// fields the request is a GET, with form fields (even none) a multipart POST.
// The reply body is XML whose root is "success" or "error"; telling them
// apart is the caller's business. No failure leaves a connection as an
// exception.
class MasterServerConnection
{
public:
    virtual ~MasterServerConnection() = default;

    virtual bool SendRequest(const char* query, const MasterServerFormFields* formFields) = 0;
    virtual bool IsBusy() = 0;
    virtual const String& GetResponse() = 0;
    virtual const String& GetErrorText() = 0;
    virtual bool IsDone() = 0;
    virtual bool HasFailed() = 0;
    virtual void Reset() = 0;
    virtual void ResetAll() = 0;
    virtual void Cancel() = 0;
};
