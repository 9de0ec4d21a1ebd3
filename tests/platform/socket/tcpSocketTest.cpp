/*
 * Runs TCPSocket against a listener on the local machine, through connecting, sending, receiving
 * and failing. Connecting does not wait for the peer: a test calls Connect, polls IsWritable until
 * the connection stands, and only then sends or receives. Failures arrive in two ways, as return
 * values from the polling and sending calls and as exceptions from Connect and Receive.
 */
#include "platform/socket/tcpSocket.h"
#include "platform/socket/byteBuffer.h"
#include "support/loopbackListener.h"
#include "util/exception.h"
#include "util/string.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace
{
// Polls until the socket is writable; false after a few seconds.
bool WaitWritable(TCPSocket& socket)
{
    // 5000 rounds of at least 1 ms each give a slow machine five seconds or more before the test
    // fails.
    for (int i = 0; i < 5000; ++i)
    {
        if (socket.IsWritable())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Runs the action and returns the text of the exception it throws, after checking the source and
// code. An action that throws nothing yields a text no test expects, so the comparison at the
// caller fails.
std::string ExceptionMessage(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Exception& exception)
    {
        EXPECT_STREQ(exception.mSource.GetText(), "TCPSocket");
        EXPECT_EQ(exception.mCode, 1);
        return exception.GetMessage();
    }
    return "(nothing thrown)";
}
} // namespace

TEST(TCPSocket, ExchangesBytesAndKeepsDataReadBeforeThePeerClosed)
{
    LoopbackListener listener("reply bytes");
    TCPSocket socket;
    socket.Connect("127.0.0.1", listener.GetPort());
    ASSERT_TRUE(socket.IsOpen());
    ASSERT_TRUE(WaitWritable(socket));
    EXPECT_TRUE(socket.Send("", 0));
    const char request[] = "GET / HTTP/1.1\r\n\r\n";
    // sizeof counts the closing zero of the literal, so that byte is sent and expected at the
    // listener as well.
    EXPECT_TRUE(socket.Send(request, sizeof(request)));
    EXPECT_EQ(listener.WaitForRequest(), std::string(request, sizeof(request)));
    // Without this wait Receive could run before the close has arrived and return true.
    ASSERT_TRUE(listener.WaitUntilClosed());

    // The reply and the close have both arrived: one call reads the bytes and
    // then finds the peer gone.
    ByteBuffer buffer;
    // False means that the peer is gone, not that nothing was read: a caller has to use the buffer
    // before giving up the socket.
    EXPECT_FALSE(socket.Receive(buffer));
    EXPECT_EQ(std::string(buffer.GetData(), buffer.GetLength()), "reply bytes");
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
}

TEST(TCPSocket, ReceiveWithNothingArrivedReturnsAtOnce)
{
    LoopbackListener listener;
    // Set before connecting, so that no reply can slip in ahead of Receive.
    listener.HoldReply();
    TCPSocket socket;
    socket.Connect("127.0.0.1", listener.GetPort());
    ASSERT_TRUE(WaitWritable(socket));
    ByteBuffer buffer;
    EXPECT_TRUE(socket.Receive(buffer));
    EXPECT_EQ(buffer.GetLength(), 0u);
    socket.Close();
}

TEST(TCPSocket, ClosedSocketRefusesWithoutTouchingTheSystem)
{
    TCPSocket socket;
    EXPECT_FALSE(socket.IsWritable());
    EXPECT_FALSE(socket.Send("abc", 3));
    EXPECT_EQ(socket.SendSome("abc", 3), 0);
    socket.Close(); // nothing to close
    ByteBuffer buffer;
    // Sending on a closed socket is reported by the return value, but receiving throws.
    EXPECT_EQ(ExceptionMessage([&] { socket.Receive(buffer); }), "Failed to recieve data on socket");
}

TEST(TCPSocket, RefusedConnectionNeverBecomesWritableAndSaysSo)
{
    TCPSocket socket;
    socket.Connect("127.0.0.1", LoopbackListener::ClosedPort());
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_FALSE(socket.IsWritable());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The refusal stays known, so a caller need not wait for a time-out.
    EXPECT_EQ(socket.GetConnectError(), ECONNREFUSED);
    // The system clears a socket's pending error once it has been read. Polling again and asking a
    // second time shows that the value is kept.
    EXPECT_FALSE(socket.IsWritable());
    EXPECT_EQ(socket.GetConnectError(), ECONNREFUSED);

    // A new connection starts with a clean slate.
    LoopbackListener listener("x");
    socket.Connect("127.0.0.1", listener.GetPort());
    EXPECT_EQ(socket.GetConnectError(), 0);
    ASSERT_TRUE(WaitWritable(socket));
    EXPECT_EQ(socket.GetConnectError(), 0);
    socket.Close();
}

TEST(TCPSocket, UnresolvableHost)
{
    TCPSocket socket;
    // The top-level name "invalid" is reserved and never resolves, so this lookup fails on any
    // network.
    EXPECT_EQ(ExceptionMessage([&] { socket.Connect("nosuchhost.invalid", 80); }), "Could not get host address");
    EXPECT_EQ(ExceptionMessage([&] { socket.Connect("", 80); }), "Could not get host address");
    EXPECT_FALSE(socket.IsOpen());

    String address;
    EXPECT_FALSE(TCPSocket::ResolveHostAddress("nosuchhost.invalid", address));
    ASSERT_TRUE(TCPSocket::ResolveHostAddress("127.0.0.1", address));
    EXPECT_STREQ(address.GetText(), "127.0.0.1");
}

TEST(TCPSocket, SendSomeTakesWhatFitsAndTheRestFollows)
{
    // Far more than a socket send buffer holds.
    std::string payload(8 * 1024 * 1024, 'x');
    payload.back() = 0;
    LoopbackListener listener("ok");
    TCPSocket socket;
    socket.Connect("127.0.0.1", listener.GetPort());
    ASSERT_TRUE(WaitWritable(socket));
    size_t sent = 0;
    bool sawPartialWrite = false;
    for (int i = 0; i < 100000 && sent < payload.size(); ++i)
    {
        if (!socket.IsWritable())
        {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        const int n = socket.SendSome(payload.data() + sent, static_cast<int>(payload.size() - sent));
        if (n > 0 && static_cast<size_t>(n) < payload.size() - sent)
            sawPartialWrite = true;
        sent += static_cast<size_t>(n);
    }
    EXPECT_EQ(sent, payload.size());
    // At least one short write is required, otherwise the loop would never have had to resume from
    // an offset inside the payload.
    EXPECT_TRUE(sawPartialWrite);
    EXPECT_EQ(listener.WaitForRequest().size(), payload.size());
    socket.Close();
}
