/*
 * Builds one HTTP request as text, starts a non-blocking connect and lets repeated polls carry the
 * exchange to its end. SendRequest checks the query and form fields before it touches any state of
 * the exchange, then fixes the address, the request text and both time limits. IsDone sends the
 * rest of the request, gathers the reply in mReceived and decodes it into mResponse once the other
 * side closes. An Exception thrown in either step becomes an error text and a cleared busy flag. A
 * finished reply keeps the connection busy until Reset or Cancel.
 */
#include "masterserver/masterServerCommunicator.h"

#include "masterserver/masterServerQuery.h"
#include "platform/socket/decodeResponseBody.h"
#include "util/exception.h"
#include "util/gameClock.h"
#include "util/log.h"

#include <cstring>

namespace
{
// A field name goes between double quotes in a part header.
bool IsValidFieldName(const String& name)
{
    if (name.GetLength() == 0)
        return false;
    for (const char* p = name.GetText(); *p != 0; ++p)
    {
        // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
        // be refused as control characters.
        const unsigned char c = static_cast<unsigned char>(*p);
        // A quote would end the name early, and a line end would start another part header.
        if (c < 0x20 || c == 0x7F || c == '"')
            return false;
    }
    return true;
}
} // namespace

MasterServerCommunicator::MasterServerCommunicator()
{
    // mClock is still empty here, so this reads game time; SendRequest takes both start times
    // again from whichever clock is set by then.
    mTimerStart = Now();
}

MasterServerCommunicator::~MasterServerCommunicator()
{
    CloseSocket();
}

double MasterServerCommunicator::Now() const
{
    return mClock ? mClock() : GameClock::Now();
}

void MasterServerCommunicator::SetAddress(const char* host, const char* path, int port)
{
    // A null host becomes an empty one, which ReadAddress reports as no address.
    mFixedAddress = true;
    mHost.Set(host != nullptr ? host : "");
    mPath.Set(path != nullptr ? path : "/");
    mPort = port;
}

bool MasterServerCommunicator::ReadAddress()
{
    if (!mFixedAddress)
    {
        if (!mAddressSource || !mAddressSource(mHost, mPath, mPort))
            return false;
    }
    // The address is resolved once, and again when the host name changes.
    if (!mResolvedHost.Equals(mHost))
    {
        // SendRequest resolves only while mHostAddress is empty, so emptying it is what forces a
        // new lookup. A changed port or path alone keeps the resolved address.
        mHostAddress.Set("");
        mResolvedHost.Set(mHost);
    }
    return mHost.GetLength() > 0;
}

void MasterServerCommunicator::CloseSocket()
{
    // The destructor and Fail also come through here, so an exception from Close must not get out.
    try
    {
        mSocket.Close();
    }
    catch (const Exception&)
    {
        // The descriptor is given up either way.
    }
}

bool MasterServerCommunicator::SendRequest(const char* query, const MasterServerFormFields* formFields)
{
    // Also true for a finished reply that has not been Reset yet.
    if (mBusy)
    {
        mErrorText.Set("Already have pending request");
        return false;
    }
    GetQueryCommandName(query, mCommandName);
    if (!IsSendableQuery(query))
    {
        // A blank or a line end would cut the request line and start a
        // header of its own.
        mErrorText.Set("Invalid request query");
        LogError("Master server request %s refused: the query holds blanks or control characters",
                 mCommandName.GetText());
        return false;
    }
    if (formFields != nullptr)
    {
        for (unsigned i = 0; i < formFields->Size(); ++i)
        {
            const String& key = formFields->GetKeyAt(i);
            const String& value = formFields->GetValueAt(i);
            // The boundary text is refused anywhere in a value, even without its leading dashes,
            // since the value goes into the body unescaped.
            if (!IsValidFieldName(key) || value.Find(kBoundary) >= 0)
            {
                mErrorText.Set("Invalid form field");
                LogError("Master server request %s refused: a form field would break the form", mCommandName.GetText());
                return false;
            }
        }
    }
    if (!ReadAddress())
    {
        mErrorText.Set("Could not get host address");
        return false;
    }

    // Two limits start together: progress in sending moves mTimerStart, while mRequestStart stays.
    // If bytes last went out at second 8, the connect limit runs to second 18, but the whole
    // request still ends at second 30.
    mTimerStart = Now();
    mRequestStart = mTimerStart;
    mReceived.mLength = 0;
    // Doubling: a large reply arrives in many reads.
    mReceived.mGrowMode = 1;
    mBusy = true;
    mSent = false;
    mFailed = false;
    mComplete = false;
    mBytesSent = 0;

    mBody.Set("");
    mRequest.Set(formFields != nullptr ? "POST " : "GET ");
    mRequest.Append(mPath);
    mRequest.Append("?");
    mRequest.Append(query);
    mRequest.Append(" HTTP/1.1\r\nHost: ");
    mRequest.Append(mHost);
    if (formFields != nullptr)
    {
        for (unsigned i = 0; i < formFields->Size(); ++i)
        {
            mBody.Append("--");
            mBody.Append(kBoundary);
            mBody.Append("\r\nContent-Disposition: form-data; name=\"");
            mBody.Append(formFields->GetKeyAt(i));
            mBody.Append("\"\r\n\r\n");
            mBody.Append(formFields->GetValueAt(i));
            mBody.Append("\r\n");
        }
        mBody.Append("--");
        mBody.Append(kBoundary);
        // The zero byte sent after the request counts as part of the body.
        mRequest.Append("\r\nContent-Length: ");
        // With a form of no fields the body is two dashes and the 12-character boundary, 14 bytes,
        // so the length sent is 15.
        mRequest.AppendUnsigned(mBody.GetLength() + 1);
        mRequest.Append("\r\nContent-Type: multipart/form-data; boundary=");
        mRequest.Append(kBoundary);
    }
    // IsDone takes the closing of the connection as the end of the reply; an HTTP/1.1 server may
    // otherwise keep it open until the request limit expires.
    mRequest.Append("\r\nConnection: close");
    mRequest.Append("\r\n\r\n");
    mRequest.Append(mBody);

    try
    {
        if (mHostAddress.GetLength() == 0)
        {
            if (!TCPSocket::ResolveHostAddress(mHost.GetText(), mHostAddress))
                throw Exception(1, "Could not get host address", "", "TCPSocket");
        }
        mSocket.Connect(mHostAddress.GetText(), mPort);
    }
    catch (const Exception& exception)
    {
        // A failed start is told by the false result alone, and mFailed stays false. Dropping the
        // address makes the next request look the host up again.
        mBusy = false;
        mErrorText.Set(exception.GetMessage());
        mHostAddress.Set("");
        return false;
    }
    return true;
}

// Clears the busy flag, so later polls return false at once and HasFailed tells the failure from a
// reply still on its way.
void MasterServerCommunicator::Fail(const char* message)
{
    mErrorText.Set(message);
    mFailed = true;
    mBusy = false;
    mSent = false;
    mComplete = false;
    mResponse.Set("");
    mReceived.mLength = 0;
    CloseSocket();
}

bool MasterServerCommunicator::IsDone()
{
    if (!mBusy)
        return false;
    // Polling again after completion is harmless: the socket is already closed and is not touched.
    if (mComplete)
        return true;
    try
    {
        const double now = Now();
        // Checked before any socket work, so a reply that trickles in cannot extend the limit.
        if (now - mRequestStart > mRequestTimeout)
        {
            LogWarning("Master server request %s gave up: no complete reply after %.0f seconds", mCommandName.GetText(),
                       mRequestTimeout);
            throw Exception(1, "Connection timed out (reply)", "", "MasterServerCommunicator");
        }
        if (mSocket.IsWritable())
        {
            if (!mSent)
            {
                // The request goes out with its terminating zero byte.
                const uint32_t total = mRequest.GetLength() + 1;
                const int sent =
                    mSocket.SendSome(mRequest.GetText() + mBytesSent, static_cast<int>(total - mBytesSent));
                if (sent > 0)
                {
                    mBytesSent += static_cast<uint32_t>(sent);
                    mTimerStart = now;
                }
                // If 300 of 500 bytes went out, the next poll continues at offset 300; reading
                // starts only after the last byte is sent.
                if (mBytesSent < total)
                    return false;
                mSent = true;
            }
            const bool connected = mSocket.Receive(mReceived);
            // Tested before the closed connection is handled, so an oversized last read is refused
            // too. Exactly 4194304 bytes still pass.
            if (mReceived.mLength > kMaxReplySize)
            {
                LogWarning("Master server reply to %s refused: more than %u bytes", mCommandName.GetText(),
                           kMaxReplySize);
                throw Exception(1, "Reply too large", "", "MasterServerCommunicator");
            }
            if (connected)
                return false;
            ByteBuffer body;
            body.mGrowMode = 3;
            DecodeResponseBody(mReceived, body);
            mReceived = body;
            // mResponse is set from a plain character pointer, so the body needs a terminating
            // zero, even when it is empty.
            const char zero = 0;
            mReceived.Append(&zero, 1);
            mResponse.Set(mReceived.mData);
            CloseSocket();
            mComplete = true;
            return true;
        }
        if (now - mTimerStart > mConnectTimeout)
            throw Exception(1, "Connection timed out (connect)", "", "MasterServerCommunicator");
        return false;
    }
    catch (const Exception& exception)
    {
        Fail(exception.GetMessage());
        return false;
    }
}

void MasterServerCommunicator::Reset()
{
    // A request abandoned before its reply leaves no socket behind.
    CloseSocket();
    // mErrorText is left alone, so the reason of a failure can still be read after a Reset.
    mResponse.Set("");
    mFailed = false;
    mBusy = false;
    mSent = false;
    mComplete = false;
}

void MasterServerCommunicator::ResetAll()
{
    Reset();
}

void MasterServerCommunicator::Cancel()
{
    CloseSocket();
    mResponse.Set("");
    mSent = false;
    mBusy = false;
    mFailed = false;
    mComplete = false;
}
