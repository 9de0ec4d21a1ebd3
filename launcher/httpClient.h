#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/httpReply.h"
#include "platform/socket/byteBuffer.h"
#include "platform/socket/tcpSocket.h"

// A form field of a POST: for a file field the value is the path of the file
// whose whole content is sent.
struct HttpField
{
    std::string mName;
    std::string mValue;
};

// How long and how large a transfer may get. A server that accepts and then
// says nothing, or trickles, is given up on after the idle time.
struct HttpLimits
{
    double mConnectTimeout = 30.0;
    double mIdleTimeout = 30.0;
    int64_t mMaxReplyBody = 512ll * 1024 * 1024;
    // The largest file a file field may send.
    int64_t mMaxFileField = 64ll * 1024 * 1024;
};

// One HTTP/1.1 request over a non-blocking socket: a GET, or a
// multipart/form-data POST with form and file fields. It does nothing by
// itself; its owner calls Update until IsDone, drawing between the calls. A
// reply ends when the server closes the connection ("Connection: close").
class HttpClient
{
public:
    static constexpr const char* kBoundary = "m1r3lun3Http";
    static constexpr uint32_t kSendSlice = 10240;

    // No fields makes a GET. Never throws: a bad address or a failed connect
    // makes a client that is done at once with the reason as its error.
    HttpClient(const char* url, const std::vector<HttpField>* formFields = nullptr,
               const std::vector<HttpField>* fileFields = nullptr, const HttpLimits& limits = HttpLimits());

    // One step: connect, send a slice, or take what has arrived.
    void Update();

    bool IsDone() const { return mDone; }
    // Done, with a whole 200 reply.
    bool Succeeded() const { return mDone && mErrorText.empty(); }
    const std::string& GetErrorText() const { return mErrorText; }
    // 0 until the reply's status line has been read.
    int GetStatusCode() const { return mHead.mStatus; }
    // -1 until a reply names its length.
    int64_t GetContentLength() const { return mHeadParsed ? mHead.mContentLength : -1; }
    // The body once done; the raw bytes received before that.
    const ByteBuffer& GetResponse() const { return mResponse; }
    // Body bytes received so far.
    uint64_t GetReceivedBodyLength() const;
    const ByteBuffer& GetRequest() const { return mRequest; }
    const std::string& GetHost() const { return mHost; }
    int GetPort() const { return mPort; }
    double GetUploadProgress() const;
    double GetDownloadProgress() const;
    // Bytes received per second since the connection was started.
    uint64_t GetTransferRate() const;

private:
    void Fail(const std::string& reason);
    bool ParseUrl(const char* url, std::string& path);
    bool BuildBody(const std::vector<HttpField>* formFields, const std::vector<HttpField>* fileFields,
                   std::string& body);
    void Receive();

    TCPSocket mSocket;
    HttpLimits mLimits;
    std::string mErrorText;
    bool mDone = false;
    bool mHeadParsed = false;
    HttpReplyHead mHead;
    uint32_t mHeadLength = 0;
    uint32_t mBytesSent = 0;
    ByteBuffer mResponse;
    ByteBuffer mRequest;
    std::string mHost;
    int mPort = 80;
    double mStartTime = 0.0;
    double mLastActivity = 0.0;
};
