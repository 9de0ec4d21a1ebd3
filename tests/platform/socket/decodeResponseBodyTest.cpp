/*
 * Feeds whole HTTP replies to DecodeResponseBody and compares the body that comes out, plain or
 * joined from chunks, also when the reply is cut short or a size is absurd. The decoder reads one
 * buffer and fills another, but it changes the first while splitting the head into lines.
 * HexToInt, which reads hexadecimal sizes, is tested on its own.
 */
#include "platform/socket/decodeResponseBody.h"
#include "platform/socket/byteBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Decode(const std::string& reply)
{
    ByteBuffer raw;
    raw.Append(reply.data(), static_cast<uint32_t>(reply.size()));
    ByteBuffer body;
    DecodeResponseBody(raw, body);
    // A buffer that got no bytes may have no data pointer, and std::string must not be built from
    // null.
    return std::string(body.GetData() != nullptr ? body.GetData() : "", body.GetLength());
}

const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
} // namespace

TEST(DecodeResponseBody, Table)
{
    struct Case
    {
        const char* what;
        std::string reply;
        std::string body;
    };
    // FF announces 255 bytes where 3 arrived, so the body ends with the reply. FFFFFFFF exceeds
    // the rest too, which makes even the later line break and 0 line count as data.
    const Case cases[] = {
        {"plain body", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<success />", "<success />"},
        {"status not looked at", "HTTP/1.1 500 Oops\r\n\r\n<error>x</error>", "<error>x</error>"},
        {"chunked header in other case", "HTTP/1.1 200 OK\r\ntransfer-encoding: CHUNKED\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         "abc"},
        {"no blank after the colon is not chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding:chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "3\r\nabc\r\n0\r\n\r\n"},
        {"5 and 6 byte chunks", kChunkedHead + "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", "hello world"},
        {"size 1A", kChunkedHead + "1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n", "abcdefghijklmnopqrstuvwxyz"},
        {"size 1a with blanks", kChunkedHead + " 1a \r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n",
         "abcdefghijklmnopqrstuvwxyz"},
        {"empty body", "HTTP/1.1 200 OK\r\n\r\n", ""},
        {"no empty line: no body", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n<success />", ""},
        {"empty reply", "", ""},
        {"chunk longer than the reply keeps what arrived", kChunkedHead + "FF\r\nabc", "abc"},
        {"huge chunk size", kChunkedHead + "FFFFFFFF\r\nabc\r\n0\r\n\r\n", "abc\r\n0\r\n\r\n"},
        {"overflowing chunk size", kChunkedHead + "123456789ABCDEF\r\nab", "ab"},
        {"no closing 0 line drops the rest", kChunkedHead + "2\r\nab\r\n", "ab"},
        {"chunked with nothing after the head", kChunkedHead, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.reply), c.body) << c.what;
}

TEST(DecodeResponseBody, CutsHeaderLinesInPlace)
{
    const std::string reply = "HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody";
    ByteBuffer raw;
    raw.Append(reply.data(), static_cast<uint32_t>(reply.size()));
    ByteBuffer body;
    DecodeResponseBody(raw, body);
    // A zero ends each line inside raw, so it no longer holds the reply as received. The status
    // line has 15 characters and its line break 2, hence offset 17 below.
    EXPECT_STREQ(raw.GetData(), "HTTP/1.1 200 OK");
    EXPECT_STREQ(raw.GetData() + 17, "A: b");
}

TEST(HexToInt, Table)
{
    struct Case
    {
        const char* text;
        int value;
    };
    // Characters that are no hexadecimal digits are skipped and do not end the number: 10;ab gives
    // 0x10AB. FFFFFFFF fills all 32 bits and comes out as -1.
    const Case cases[] = {
        {"", 0},          {"xyz", 0},   {"0x1F", 31},      {"1A", 26},
        {"1a", 26},       {" 1a ", 26}, {"10;ab", 0x10AB}, {"7fffffff", 0x7FFFFFFF},
        {"FFFFFFFF", -1}, {"0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexToInt(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(HexToInt(nullptr), 0);
    // A chunk size takes a character as a digit once bit 0x20 is set on it,
    // so the bytes 0x10 and 0x11 read as '0' and '1'.
    EXPECT_EQ(HexToInt("1\x10"), 0x10);
    EXPECT_EQ(HexToInt("\x11\x10"), 0x10);
}
