/*
 * Checks a raw reply's head and turns the finished reply into its body, keeping no state between
 * calls. ParseReplyHead is given all the bytes received so far each time and answers Incomplete
 * until the blank line is in; DecodeReply is for the whole reply, after the peer has closed, and
 * measures the decoded body against the length the head named.
 */
#include "launcher/httpReply.h"

#include <cstring>

#include "platform/socket/byteBuffer.h"
#include "platform/socket/decodeResponseBody.h"

namespace
{
// Only the letters A to Z are folded, whatever the locale; the length is checked first because the
// text need not end in a zero.
bool StartsWithNoCase(const char* text, size_t length, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (length < n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

const char* FindText(const char* data, size_t length, const char* text)
{
    size_t n = std::strlen(text);
    // Adding n to i, not taking it from length, keeps the unsigned arithmetic from wrapping when
    // the data is shorter than the text.
    for (size_t i = 0; i + n <= length; ++i)
        if (std::memcmp(data + i, text, n) == 0)
            return data + i;
    return nullptr;
}

ReplyHeadState Refuse(std::string& error, const char* reason)
{
    error = reason;
    return ReplyHeadState::Refused;
}

// A value without surrounding blanks.
void Trim(const char*& begin, const char*& end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
}
} // namespace

ReplyHeadState ParseReplyHead(const char* data, size_t length, int64_t maxContentLength, HttpReplyHead& head,
                              std::string& error)
{
    // The blank line must lie within the first 65536 bytes; below that size its absence only means
    // that more has to come.
    const char* blank = FindText(data, length < kMaxReplyHead ? length : kMaxReplyHead, "\r\n\r\n");
    if (blank == nullptr)
        return length >= kMaxReplyHead ? Refuse(error, "The reply's head is too long") : ReplyHeadState::Incomplete;
    HttpReplyHead result;
    result.mHeadLength = size_t(blank - data) + 4;
    const char* end = blank + 2; // every line, the last one included, ends in CR LF

    const char* lineEnd = FindText(data, size_t(end - data), "\r\n");
    const size_t lineLength = size_t(lineEnd - data);
    // "HTTP/1.1 200" is the shortest status line there is.
    if (lineLength < 12 || std::memcmp(data, "HTTP/1.", 7) != 0 || data[8] != ' ')
        return Refuse(error, "The reply has no valid status line");
    for (int i = 9; i < 12; ++i)
        if (data[i] < '0' || data[i] > '9')
            return Refuse(error, "The reply has no valid status code");
    // A fourth digit is refused here, while a line that ends right after the code passes.
    if (lineLength > 12 && data[12] != ' ')
        return Refuse(error, "The reply has no valid status code");
    result.mStatus = (data[9] - '0') * 100 + (data[10] - '0') * 10 + (data[11] - '0');
    result.mStatusText.assign(data + 9, lineLength - 9);

    // Every line up to end closes with CR LF, so the search below finds one each time; a head
    // without fields starts at end and skips the loop.
    for (const char* line = lineEnd + 2; line < end;)
    {
        const char* next = FindText(line, size_t(end - line), "\r\n");
        const size_t n = size_t(next - line);
        if (StartsWithNoCase(line, n, "Content-Length:"))
        {
            const char* value = line + 15;
            const char* valueEnd = next;
            Trim(value, valueEnd);
            // Eighteen digits stay below the int64_t limit of about 9.2e18, so the sum below
            // cannot overflow.
            if (value == valueEnd || valueEnd - value > 18)
                return Refuse(error, "The reply's Content-Length is not a number");
            int64_t number = 0;
            for (const char* c = value; c < valueEnd; ++c)
            {
                if (*c < '0' || *c > '9')
                    return Refuse(error, "The reply's Content-Length is not a number");
                number = number * 10 + (*c - '0');
            }
            if (number > maxContentLength)
                return Refuse(error, "The reply is larger than allowed");
            // Repeating the same number passes; the starting value -1 lets the first one in.
            if (result.mContentLength >= 0 && result.mContentLength != number)
                return Refuse(error, "The reply names two lengths");
            result.mContentLength = number;
        }
        else if (StartsWithNoCase(line, n, "Transfer-Encoding:"))
        {
            const char* value = line + 18;
            const char* valueEnd = next;
            Trim(value, valueEnd);
            if (StartsWithNoCase(value, size_t(valueEnd - value), "chunked") && valueEnd - value == 7)
                result.mChunked = true;
        }
        line = next + 2;
    }
    // A chunked body carries its own lengths; a length beside it is not used.
    if (result.mChunked)
        result.mContentLength = -1;
    // The caller's head is written only on success, so a refused or incomplete one leaves it as it
    // was.
    head = result;
    return ReplyHeadState::Complete;
}

bool DecodeReply(ByteBuffer& reply, const HttpReplyHead& head, ByteBuffer& body, std::string& error)
{
    body.Clear();
    DecodeResponseBody(reply, body);
    // A length of -1, which chunked replies have too, skips the comparison.
    if (head.mContentLength >= 0 && int64_t(body.GetLength()) != head.mContentLength)
    {
        error = int64_t(body.GetLength()) < head.mContentLength ? "The reply was cut short"
                                                                : "The reply is longer than it said";
        return false;
    }
    return true;
}
