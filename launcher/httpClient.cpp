/*
 * Carries one HTTP request from address to decoded body in small steps. The constructor builds the
 * whole request in memory, head before body, and only then connects; Update sends it slice by
 * slice and, once the last byte is out, hands over to Receive, which gathers the reply until the
 * server closes. Failures inside a step are thrown, caught in Update and turned by Fail into a
 * finished client with an error text. Sending and receiving both renew mLastActivity, the clock of
 * the idle timeout.
 */
#include "launcher/httpClient.h"

#include <cstdio>
#include <cstring>

#include "launcher/stdioFile.h"
#include "platform/system/time.h"
#include "util/exception.h"
#include "util/log.h"

namespace
{
void Append(ByteBuffer& buffer, const std::string& text)
{
    buffer.Append(text.data(), static_cast<uint32_t>(text.size()));
}

// Text that goes into a header line: no quotes, no line breaks.
std::string HeaderSafe(const std::string& text)
{
    // The characters are dropped, not escaped, so a"b goes out as ab; a quote would otherwise end
    // the name in the part's header early.
    std::string out;
    for (char c : text)
        if (c != '"' && c != '\r' && c != '\n' && c != 0)
            out += c;
    return out;
}

std::string BaseName(const std::string& path)
{
    size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos)
        cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}
} // namespace

HttpClient::HttpClient(const char* url, const std::vector<HttpField>* formFields,
                       const std::vector<HttpField>* fileFields, const HttpLimits& limits)
    : mLimits(limits)
{
    // Received data doubles its room, so a large download is not copied over
    // and over as it grows.
    mResponse.mGrowMode = 1;
    mRequest.mGrowMode = 1;
    mStartTime = MonotonicSeconds();
    mLastActivity = mStartTime;

    std::string path;
    if (!ParseUrl(url, path))
        return;
    // The pointers decide, not the contents: an empty list still makes a POST.
    const bool post = formFields != nullptr || fileFields != nullptr;
    std::string body;
    if (post && !BuildBody(formFields, fileFields, body))
        return;

    std::string head = std::string(post ? "POST " : "GET ") + path + " HTTP/1.1\r\nHost: " + mHost;
    if (post)
        head += "\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary;
    head += "\r\nConnection: close\r\n\r\n";
    // Buffer lengths and mBytesSent are 32-bit, so the sum is checked before the casts below.
    if (head.size() + body.size() > UINT32_MAX)
    {
        Fail("The request is too large");
        return;
    }
    Append(mRequest, head);
    mHeadLength = static_cast<uint32_t>(head.size());
    Append(mRequest, body);

    try
    {
        mSocket.Connect(mHost.c_str(), mPort);
    }
    catch (const Exception& exception)
    {
        Fail(exception.GetMessage());
    }
    // The clocks start anew here, so the time spent reading field files and inside Connect counts
    // towards neither the timeouts nor the transfer rate.
    mStartTime = MonotonicSeconds();
    mLastActivity = mStartTime;
}

// Ends the client in the failed state. Partial reply bytes are cleared so that nobody takes them
// for a body, and an exception from Close is swallowed because the constructor, which also ends
// here, must not throw.
void HttpClient::Fail(const std::string& reason)
{
    mErrorText = reason;
    mDone = true;
    mResponse.Clear();
    try
    {
        mSocket.Close();
    }
    catch (const Exception&)
    {
    }
}

// Splits the address: host:8080/a gives host, 8080 and /a, while host alone keeps port 80 and gets
// the path /. A null address becomes an empty text and fails as one without a host.
bool HttpClient::ParseUrl(const char* url, std::string& path)
{
    std::string text = url != nullptr ? url : "";
    if (text.compare(0, 7, "http://") == 0)
        text.erase(0, 7);
    else if (text.find("://") != std::string::npos)
    {
        Fail("Only http addresses are supported");
        return false;
    }
    size_t slash = text.find('/');
    std::string authority = text.substr(0, slash);
    path = slash == std::string::npos ? "/" : text.substr(slash);
    size_t colon = authority.find(':');
    mHost = authority.substr(0, colon);
    if (colon != std::string::npos)
    {
        std::string digits = authority.substr(colon + 1);
        long port = 0;
        // One to five digits and a value from 1 to 65535 pass; a colon with nothing behind it is
        // refused instead of falling back on port 80.
        bool valid = !digits.empty() && digits.size() <= 5;
        for (char c : digits)
        {
            valid = valid && c >= '0' && c <= '9';
            port = port * 10 + (c - '0');
        }
        if (!valid || port < 1 || port > 65535)
        {
            Fail("The address names no valid port");
            return false;
        }
        mPort = static_cast<int>(port);
    }
    // What goes into the request line and the Host line may not break them.
    for (char c : mHost + path)
    {
        // Where char is signed, bytes from 128 up are negative and are refused here as well.
        if (c <= ' ' || c == 127)
        {
            Fail("The address holds blanks or control characters");
            return false;
        }
    }
    if (mHost.empty())
    {
        Fail("The address names no host");
        return false;
    }
    return true;
}

// Each field becomes one part: delimiter, part headers, blank line, content, line break. The last
// delimiter carries two more hyphens and marks the end. On false the client has already failed and
// the half-built body is not used.
bool HttpClient::BuildBody(const std::vector<HttpField>* formFields, const std::vector<HttpField>* fileFields,
                           std::string& body)
{
    const std::string delimiter = std::string("--") + kBoundary + "\r\n";
    if (formFields != nullptr)
        for (const HttpField& field : *formFields)
            body += delimiter + "Content-Disposition: form-data; name=\"" + HeaderSafe(field.mName) + "\"\r\n\r\n" +
                    field.mValue + "\r\n";
    if (fileFields != nullptr)
    {
        for (const HttpField& field : *fileFields)
        {
            StdioFile file(field.mValue.c_str(), "rb");
            int32_t size = file.IsOpen() ? file.GetSize() : -1;
            if (size < 0 || size > mLimits.mMaxFileField)
            {
                Fail("Cannot send the file " + field.mValue);
                return false;
            }
            std::string bytes(static_cast<size_t>(size), '\0');
            // A short read fails the whole request, since the remaining zero bytes would otherwise
            // be sent as file content.
            if (file.Read(bytes.data(), static_cast<uint32_t>(size)) != static_cast<uint32_t>(size))
            {
                Fail("Cannot read the file " + field.mValue);
                return false;
            }
            // Appended piece by piece: the file's bytes are not copied into
            // a temporary first.
            body += delimiter;
            body += "Content-Disposition: form-data; name=\"";
            body += HeaderSafe(field.mName);
            body += "\"; filename=\"";
            body += HeaderSafe(BaseName(field.mValue));
            body += "\"\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n";
            body += bytes;
            body += "\r\n";
        }
    }
    body += std::string("--") + kBoundary + "--";
    return true;
}

void HttpClient::Update()
{
    if (mDone)
        return;
    try
    {
        const double now = MonotonicSeconds();
        if (!mSocket.IsWritable())
        {
            if (!mSocket.IsOpen())
                throw Exception(1, "Connection lost", "", "HTTPClient");
            // Until a byte has gone out, an unwritable socket counts as still connecting and is
            // timed from mStartTime; later it means that no more data is taken for now, timed from
            // mLastActivity.
            const bool connecting = mBytesSent == 0;
            // A refused or unreachable server is known at once; only one that
            // does not answer at all costs the wait.
            if (connecting && mSocket.GetConnectError() != 0)
                throw Exception(
                    1, ("Unable to connect (" + std::string(std::strerror(mSocket.GetConnectError())) + ")").c_str(),
                    "", "HTTPClient");
            if (connecting && now - mStartTime > mLimits.mConnectTimeout)
                throw Exception(1, "Unable to connect (Connection timed out)", "", "HTTPClient");
            if (!connecting && now - mLastActivity > mLimits.mIdleTimeout)
                throw Exception(1, "The server stopped answering", "", "HTTPClient");
            return;
        }
        if (mBytesSent != mRequest.GetLength())
        {
            uint32_t left = mRequest.GetLength() - mBytesSent;
            // With a head of 200 bytes and a body of 25000, the slices are 200, 10240, 10240 and
            // 4520 when each is taken whole.
            uint32_t slice = mBytesSent == 0 ? mHeadLength : (left < kSendSlice ? left : kSendSlice);
            if (slice > left)
                slice = left;
            int sent = mSocket.SendSome(mRequest.GetData() + mBytesSent, static_cast<int>(slice));
            if (sent > 0)
            {
                mBytesSent += static_cast<uint32_t>(sent);
                mLastActivity = now;
            }
            else if (now - mLastActivity > mLimits.mIdleTimeout)
                throw Exception(1, "The server stopped answering", "", "HTTPClient");
            return;
        }
        Receive();
    }
    catch (const Exception& exception)
    {
        Fail(exception.GetMessage());
    }
}

// Takes what has arrived and finishes when the peer closes. The last bytes and the close can come
// in one call, so the head is parsed and the size checked before the close is acted on.
void HttpClient::Receive()
{
    const double now = MonotonicSeconds();
    const uint32_t before = mResponse.GetLength();
    const bool open = mSocket.Receive(mResponse);
    if (mResponse.GetLength() != before)
        mLastActivity = now;
    else if (open && now - mLastActivity > mLimits.mIdleTimeout)
        throw Exception(1, "The server stopped answering", "", "HTTPClient");

    if (!mHeadParsed && mResponse.GetLength() != before)
    {
        std::string reason;
        ReplyHeadState state =
            ParseReplyHead(mResponse.GetData(), mResponse.GetLength(), mLimits.mMaxReplyBody, mHead, reason);
        if (state == ReplyHeadState::Refused)
            throw Exception(1, reason.c_str(), "", "HTTPClient");
        if (state == ReplyHeadState::Complete)
        {
            mHeadParsed = true;
            if (mHead.mContentLength > 0)
            {
                // Reserve is handed the missing part: a head of 200, a body of 1000 and a capacity
                // of 512 make 688.
                const uint64_t wanted = mHead.mHeadLength + uint64_t(mHead.mContentLength);
                if (wanted > mResponse.GetCapacity())
                    mResponse.Reserve(static_cast<uint32_t>(wanted - mResponse.GetCapacity()));
            }
        }
    }
    // Chunk lines and the head add a little; more than that is no reply we asked for.
    if (uint64_t(mResponse.GetLength()) > uint64_t(mLimits.mMaxReplyBody) + kMaxReplyHead + (1u << 20))
        throw Exception(1, "The reply is larger than allowed", "", "HTTPClient");
    if (open)
        return;

    mSocket.Close();
    if (!mHeadParsed)
        throw Exception(1, "The server closed the connection without a reply", "", "HTTPClient");
    ByteBuffer body;
    std::string reason;
    if (!DecodeReply(mResponse, mHead, body, reason))
        throw Exception(1, reason.c_str(), "", "HTTPClient");
    mResponse = body;
    mResponse.mGrowMode = 1;
    mDone = true;
    // Any status but 200 also ends as an error, for example 404 Not Found, yet the decoded body
    // stays readable, unlike after Fail.
    if (mHead.mStatus != 200)
        mErrorText = mHead.mStatusText;
}

// Before the end this counts the raw bytes behind the head, so a chunked reply includes its chunk
// lines; once done it is the decoded length, or 0 after Fail.
uint64_t HttpClient::GetReceivedBodyLength() const
{
    if (mDone)
        return mResponse.GetLength();
    if (!mHeadParsed || mResponse.GetLength() < mHead.mHeadLength)
        return 0;
    return mResponse.GetLength() - mHead.mHeadLength;
}

// The head counts as part of the upload; a request that was never built reports 0.
double HttpClient::GetUploadProgress() const
{
    return mRequest.GetLength() == 0 ? 0.0 : double(mBytesSent) / double(mRequest.GetLength());
}

double HttpClient::GetDownloadProgress() const
{
    // Chunked replies and those without a length stay at 0 throughout, and so does an empty body.
    int64_t length = GetContentLength();
    if (length <= 0)
        return 0.0;
    return double(GetReceivedBodyLength()) / double(length);
}

uint64_t HttpClient::GetTransferRate() const
{
    double seconds = MonotonicSeconds() - mStartTime;
    if (seconds <= 0.0)
        return 0;
    return static_cast<uint64_t>(double(GetReceivedBodyLength()) / seconds);
}
