#include "platform/socket/decodeResponseBody.h"

#include "platform/socket/byteBuffer.h"
#include "util/hexDigits.h"

#include <cstdint>
#include <cstring>

namespace
{
bool LineEqualsNoCase(const char* line, uint32_t length, const char* text)
{
    const size_t textLength = std::strlen(text);
    if (length != textLength)
        return false;
    for (uint32_t i = 0; i < length; ++i)
    {
        unsigned char a = static_cast<unsigned char>(line[i]);
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (a >= 'A' && a <= 'Z')
            a = a - 'A' + 'a';
        if (b >= 'A' && b <= 'Z')
            b = b - 'A' + 'a';
        if (a != b)
            return false;
    }
    return true;
}
} // namespace

int HexToInt(const char* text)
{
    if (text == nullptr)
        return 0;
    uint32_t value = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        // A chunk size reads a character as a digit once bit 0x20 is set on
        // it, as the peers this reply format comes from do, so a byte such
        // as 0x10 counts as '0' here where no other reader takes it.
        const int digit = HexDigitValue(static_cast<char>(*c | 0x20));
        if (digit >= 0)
            value = value * 16u + static_cast<uint32_t>(digit);
    }
    return static_cast<int>(value);
}

void DecodeResponseBody(ByteBuffer& reply, ByteBuffer& body)
{
    char* data = reply.mData;
    const uint32_t size = data != nullptr ? reply.mLength : 0;

    // Header lines: each CR LF ends one; a CR LF right after it ends the head.
    bool chunked = false;
    bool haveBody = false;
    uint32_t bodyStart = 0;
    uint32_t lineStart = 0;
    for (uint32_t i = 0; i + 1 < size; ++i)
    {
        if (data[i] != '\r' || data[i + 1] != '\n')
            continue;
        data[i] = 0;
        // The line's text, as it reads zero-terminated in place.
        const uint32_t lineLength = static_cast<uint32_t>(std::strlen(data + lineStart));
        if (LineEqualsNoCase(data + lineStart, lineLength, "Transfer-Encoding: chunked"))
            chunked = true;
        lineStart = i + 2;
        if (i + 3 < size && data[i + 2] == '\r' && data[i + 3] == '\n')
        {
            bodyStart = i + 4;
            haveBody = true;
            break;
        }
    }
    if (!haveBody)
        return;

    if (!chunked)
    {
        body.Append(data + bodyStart, size - bodyStart);
        return;
    }

    // The chunks together are never longer than the body part of the reply:
    // one allocation instead of one per chunk.
    const uint32_t room = body.mCapacity - body.mLength;
    if (room <= size - bodyStart)
        body.Reserve(size - bodyStart - room + 1);

    uint32_t sizeLineStart = bodyStart;
    uint32_t i = bodyStart;
    while (i + 1 < size)
    {
        if (data[i] != '\r' || data[i + 1] != '\n')
        {
            ++i;
            continue;
        }
        data[i] = 0;
        const char* sizeLine = data + sizeLineStart;
        if (std::strcmp(sizeLine, "0") == 0)
            return;
        const int chunkSize = HexToInt(sizeLine);
        const uint32_t chunkStart = i + 2;
        const uint32_t available = size - chunkStart;
        if (chunkSize < 0 || static_cast<uint32_t>(chunkSize) > available)
        {
            // The peer promised more than it sent: keep what arrived, stop.
            body.Append(data + chunkStart, available);
            return;
        }
        body.Append(data + chunkStart, static_cast<uint32_t>(chunkSize));
        const uint64_t next = uint64_t(chunkStart) + static_cast<uint32_t>(chunkSize) + 2;
        if (next >= size)
            return;
        sizeLineStart = static_cast<uint32_t>(next);
        // The scan goes on at the second byte of the new size line.
        i = sizeLineStart + 1;
    }
    // No closing "0" line: what follows the last whole chunk is not body text.
}
