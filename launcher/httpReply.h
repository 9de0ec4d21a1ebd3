#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ByteBuffer;

// The parts of an HTTP/1.1 reply head the launcher acts on. Replies come from
// the network and are trusted in nothing: a head that breaks the rules below is
// refused, never guessed at.
struct HttpReplyHead
{
    int mStatus = 0;
    // The status line after "HTTP/1.x ": the code and the reason phrase.
    std::string mStatusText;
    // -1 when the reply names no length.
    int64_t mContentLength = -1;
    bool mChunked = false;
    // Bytes of the head, blank line included.
    size_t mHeadLength = 0;
};

enum class ReplyHeadState
{
    Incomplete, // no blank line yet
    Complete,
    Refused,
};

// Reads the head at the start of the bytes received so far. Refused (with the
// reason in error) for a status line that is not "HTTP/1.x" and three digits,
// a Content-Length that is not a plain decimal number, or names more than
// maxContentLength bytes, or appears twice with different values, and a head
// longer than kMaxReplyHead.
constexpr size_t kMaxReplyHead = 64 * 1024;
ReplyHeadState ParseReplyHead(const char* data, size_t length, int64_t maxContentLength, HttpReplyHead& head,
                              std::string& error);

// Turns a whole reply (head and everything up to the peer's close) into its
// body, undoing chunked coding. False, with the reason in error, when the body
// is shorter or longer than the Content-Length the head named.
bool DecodeReply(ByteBuffer& reply, const HttpReplyHead& head, ByteBuffer& body, std::string& error);
