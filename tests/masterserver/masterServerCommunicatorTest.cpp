/*
 * Sends requests through a communicator to a listener on loopback and checks both ends: the exact
 * bytes that arrive, and the state and texts the owner sees. A test sets the address, sends, polls
 * to an outcome and then reads the response or the error text. A listener that holds its reply
 * keeps a request pending for as long as a test needs. The time limits run on a clock the test
 * moves by hand, so they take no real waiting.
 */
#include "masterserver/masterServerCommunicator.h"
#include "support/hangGuard.h"
#include "support/loopbackListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
// It has no Content-Length, so by the rules of HTTP the body lasts until the connection closes.
const std::string kOkReply = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<success />";

// StillPending keeps a request that hangs apart from one that failed, so the failed assertion
// tells which it was.
enum class Outcome
{
    Done,
    Failed,
    StillPending,
};

// Polls as an owner does, once a millisecond, for at most a few seconds.
Outcome Poll(MasterServerConnection& connection)
{
    // Each round sleeps at least 1 ms, so a pending request gets at least five seconds of real
    // time.
    for (int i = 0; i < 5000; ++i)
    {
        if (connection.IsDone())
            return Outcome::Done;
        if (connection.HasFailed())
            return Outcome::Failed;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Outcome::StillPending;
}

// The zero is built as a one-character string because a zero inside the text would end it as a C
// string.
std::string Expected(const char* text)
{
    // Every request goes out with one zero byte after it.
    return std::string(text) + std::string(1, '\0');
}

// A clock that stands still until a test adds to mNow. The function it hands out points back at
// this object, so the tests declare the clock before the communicator that uses it.
struct FakeClock
{
    double mNow = 1000.0;
    std::function<double()> Function()
    {
        // Captures the object and not the number, so a later change of mNow is seen by the next
        // call.
        return [this] { return mNow; };
    }
};
} // namespace

TEST(MasterServerCommunicator, GetRequestIsByteExactAndYieldsTheBody)
{
    LoopbackListener listener(kOkReply);
    MasterServerCommunicator communicator;
    communicator.SetAddress("127.0.0.1", "/master/", listener.GetPort());
    ASSERT_TRUE(communicator.SendRequest("command=getServers", nullptr));
    EXPECT_TRUE(communicator.IsBusy());
    ASSERT_EQ(Poll(communicator), Outcome::Done) << communicator.GetErrorText().GetText();
    // The strings are compared with their lengths, so a missing zero byte at the end would fail
    // too.
    EXPECT_EQ(listener.WaitForRequest(),
              Expected("GET /master/?command=getServers HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    EXPECT_STREQ(communicator.GetResponse().GetText(), "<success />");
    // Done stays done, and busy, until the owner resets.
    EXPECT_TRUE(communicator.IsDone());
    EXPECT_TRUE(communicator.IsBusy());
    communicator.Reset();
    EXPECT_FALSE(communicator.IsBusy());
    EXPECT_STREQ(communicator.GetResponse().GetText(), "");
}

TEST(MasterServerCommunicator, PostRequestsAreByteExact)
{
    // Stops right before the length, which differs from case to case and is put in between head
    // and tail.
    const std::string head =
        "POST /m/?command=setServerConfig&serverId=0 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: ";
    const std::string tail =
        "\r\nContent-Type: multipart/form-data; boundary=m1r3lun3Http\r\nConnection: close\r\n\r\n";
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> fields;
        std::string body;
    };
    // A form without fields still sends its boundary: "--m1r3lun3Http" is 14 characters, and with
    // the zero byte the Content-Length is 15.
    const Case cases[] = {
        {"no fields", {}, "--m1r3lun3Http"},
        {"two fields in insertion order",
         {{"config", "<config mapCycle=\"a\" />"}, {"log", "x y"}},
         "--m1r3lun3Http\r\nContent-Disposition: form-data; name=\"config\"\r\n\r\n<config mapCycle=\"a\" />\r\n"
         "--m1r3lun3Http\r\nContent-Disposition: form-data; name=\"log\"\r\n\r\nx y\r\n--m1r3lun3Http"},
    };
    for (const Case& c : cases)
    {
        LoopbackListener listener(kOkReply);
        MasterServerCommunicator communicator;
        communicator.SetAddress("127.0.0.1", "/m/", listener.GetPort());
        MasterServerFormFields fields;
        for (const auto& [key, value] : c.fields)
            fields.Add(String(key), String(value));
        // The pointer selects the method: even an empty form makes a POST, where nullptr gives a
        // GET.
        ASSERT_TRUE(communicator.SendRequest("command=setServerConfig&serverId=0", &fields)) << c.what;
        ASSERT_EQ(Poll(communicator), Outcome::Done) << c.what;
        // The zero byte after the body is counted in the length.
        const std::string expected = head + std::to_string(c.body.size() + 1) + tail + c.body + std::string(1, '\0');
        EXPECT_EQ(listener.WaitForRequest(), expected) << c.what;
    }
}

TEST(MasterServerCommunicator, SecondRequestWhilePendingIsRefused)
{
    LoopbackListener listener(kOkReply);
    // With the reply held, the first request cannot finish before the second one is tried.
    listener.HoldReply();
    MasterServerCommunicator communicator;
    communicator.SetAddress("127.0.0.1", "/", listener.GetPort());
    ASSERT_TRUE(communicator.SendRequest("command=serverStart", nullptr));
    // The refusal shows in the return value and the error text only. The first request stays
    // pending and has not failed, and it still gets its reply below.
    EXPECT_FALSE(communicator.SendRequest("command=getServers", nullptr));
    EXPECT_STREQ(communicator.GetErrorText().GetText(), "Already have pending request");
    EXPECT_TRUE(communicator.IsBusy());
    EXPECT_FALSE(communicator.HasFailed());
    listener.ReleaseReply();
    ASSERT_EQ(Poll(communicator), Outcome::Done);
    EXPECT_STREQ(communicator.GetResponse().GetText(), "<success />");
    EXPECT_NE(listener.WaitForRequest().find("command=serverStart"), std::string::npos);
}

TEST(MasterServerCommunicator, UnresolvableHostFailsTheSendAndIsRetried)
{
    MasterServerCommunicator communicator;
    // The top-level domain "invalid" is reserved and never resolves.
    communicator.SetAddress("nosuchhost.invalid", "/", 80);
    // The second round shows that a failed lookup leaves nothing behind that would block or change
    // the next try.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_FALSE(communicator.SendRequest("command=getServers", nullptr));
        EXPECT_STREQ(communicator.GetErrorText().GetText(), "Could not get host address");
        // A send that could not start is told by its return value. HasFailed stays false, as no
        // request was under way.
        EXPECT_FALSE(communicator.HasFailed());
        EXPECT_FALSE(communicator.IsBusy());
    }
    // Once the name resolves, the same object gets through.
    LoopbackListener listener(kOkReply);
    communicator.SetAddress("127.0.0.1", "/", listener.GetPort());
    ASSERT_TRUE(communicator.SendRequest("command=getServers", nullptr));
    EXPECT_EQ(Poll(communicator), Outcome::Done);
}

TEST(MasterServerCommunicator, ConnectionThatNeverOpensTimesOutAfterTenSeconds)
{
    FakeClock clock;
    MasterServerCommunicator communicator;
    communicator.SetClock(clock.Function());
    communicator.SetAddress("127.0.0.1", "/", LoopbackListener::ClosedPort());
    // The send succeeds although nothing will accept the connection: that outcome shows only
    // later, while polling.
    ASSERT_TRUE(communicator.SendRequest("command=getServers", nullptr));
    // The clock goes from 1000 to 1009.9, just inside the ten seconds, and then to 1010.1, just
    // past them.
    clock.mNow += 9.9;
    EXPECT_FALSE(communicator.IsDone());
    EXPECT_FALSE(communicator.HasFailed());
    clock.mNow += 0.2;
    EXPECT_FALSE(communicator.IsDone());
    EXPECT_TRUE(communicator.HasFailed());
    // A failure ends the busy state by itself, whereas a finished request stays busy until Reset.
    EXPECT_FALSE(communicator.IsBusy());
    EXPECT_STREQ(communicator.GetErrorText().GetText(), "Connection timed out (connect)");
}

TEST(MasterServerCommunicator, MasterThatNeverAnswersHitsTheRequestDeadline)
{
    FakeClock clock;
    LoopbackListener listener(kOkReply);
    listener.HoldReply();
    MasterServerCommunicator communicator;
    communicator.SetClock(clock.Function());
    communicator.SetAddress("127.0.0.1", "/", listener.GetPort());
    ASSERT_TRUE(communicator.SendRequest("command=serverShutdown&sessionKey=abc", nullptr));
    // The listener's thread takes the request in real time.
    UntilWithinHangGuard([&] { return listener.HasRequest(); },
                         [&]
                         {
                             EXPECT_FALSE(communicator.IsDone());
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         });
    // The request must have arrived before the clock moves, or the connect limit could end it
    // instead of the reply limit.
    ASSERT_TRUE(listener.HasRequest());
    // Connected and sent: the connect limit no longer applies.
    clock.mNow += 20.0;
    // 20 seconds are twice the connect limit, yet the request is still pending.
    EXPECT_FALSE(communicator.IsDone());
    EXPECT_FALSE(communicator.HasFailed());
    // On top of the 20 seconds already gone, this puts the clock past the deadline counted from
    // the send.
    clock.mNow += MasterServerCommunicator::kDefaultRequestTimeout;
    EXPECT_FALSE(communicator.IsDone());
    EXPECT_TRUE(communicator.HasFailed());
    EXPECT_FALSE(communicator.IsBusy());
    EXPECT_STREQ(communicator.GetErrorText().GetText(), "Connection timed out (reply)");
}

TEST(MasterServerCommunicator, ChunkedReplyIsJoined)
{
    // The sizes are 5 for "<succ" and 6 for "ess />", and the chunk of size 0 ends the body.
    // Joined they give the 11 characters of "<success />", without the size lines.
    LoopbackListener listener("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                              "5\r\n<succ\r\n6\r\ness />\r\n0\r\n\r\n");
    MasterServerCommunicator communicator;
    communicator.SetAddress("127.0.0.1", "/", listener.GetPort());
    ASSERT_TRUE(communicator.SendRequest("command=getServers", nullptr));
    ASSERT_EQ(Poll(communicator), Outcome::Done);
    EXPECT_STREQ(communicator.GetResponse().GetText(), "<success />");
}

TEST(MasterServerCommunicator, OversizedReplyFails)
{
    std::string reply = "HTTP/1.1 200 OK\r\n\r\n<success>";
    // The body alone is nine characters over the limit, those of "<success>", so the test holds
    // whether or not headers count.
    reply.append(MasterServerCommunicator::kMaxReplySize, 'x');
    LoopbackListener listener(reply);
    MasterServerCommunicator communicator;
    communicator.SetAddress("127.0.0.1", "/", listener.GetPort());
    ASSERT_TRUE(communicator.SendRequest("command=getServers", nullptr));
    ASSERT_EQ(Poll(communicator), Outcome::Failed);
    EXPECT_STREQ(communicator.GetErrorText().GetText(), "Reply too large");
    // What had arrived before the limit is not handed out as a response.
    EXPECT_STREQ(communicator.GetResponse().GetText(), "");
}

TEST(MasterServerCommunicator, RefusesRequestsThatWouldBreakTheirFraming)
{
    MasterServerCommunicator communicator;
    communicator.SetAddress("127.0.0.1", "/", LoopbackListener::ClosedPort());
    // The line break would end the request line early and turn the rest of the query into a header
    // of its own.
    EXPECT_FALSE(communicator.SendRequest("command=playerLogin&user=a\r\nX-Injected: 1", nullptr));
    EXPECT_STREQ(communicator.GetErrorText().GetText(), "Invalid request query");
    // A space separates the parts of the request line, so one inside the query would cut the
    // target short.
    EXPECT_FALSE(communicator.SendRequest("command=playerLogin&user=a b", nullptr));
    EXPECT_STREQ(communicator.GetErrorText().GetText(), "Invalid request query");

    MasterServerFormFields fields;
    // The value holds the form's own boundary line, which would end the field and begin a second
    // one named "x".
    fields.Add(String("log"), String("text\r\n--m1r3lun3Http\r\nContent-Disposition: form-data; name=\"x\""));
    EXPECT_FALSE(communicator.SendRequest("command=serverEndGame", &fields));
    EXPECT_STREQ(communicator.GetErrorText().GetText(), "Invalid form field");
    EXPECT_FALSE(communicator.IsBusy());
}

TEST(MasterServerCommunicator, CancelAbandonsAPendingRequest)
{
    LoopbackListener listener(kOkReply);
    listener.HoldReply();
    MasterServerCommunicator communicator;
    communicator.SetAddress("127.0.0.1", "/", listener.GetPort());
    ASSERT_TRUE(communicator.SendRequest("command=getServers", nullptr));
    // Cancelling leaves neither a result nor a failure, so the owner is back to where it can send
    // again.
    communicator.Cancel();
    EXPECT_FALSE(communicator.IsBusy());
    EXPECT_FALSE(communicator.IsDone());
    EXPECT_FALSE(communicator.HasFailed());

    // The first listener never releases its reply, so the result below can only come from this
    // one.
    LoopbackListener second(kOkReply);
    communicator.SetAddress("127.0.0.1", "/", second.GetPort());
    ASSERT_TRUE(communicator.SendRequest("command=getServers", nullptr));
    EXPECT_EQ(Poll(communicator), Outcome::Done);
}

TEST(MasterServerCommunicator, AddressComesFromItsSourceAtEachRequest)
{
    MasterServerCommunicator communicator;
    // No source and no fixed address: nothing is sent.
    EXPECT_FALSE(communicator.SendRequest("command=getServers", nullptr));
    int asked = 0;
    std::string path;
    int port = 0;
    // The path and port are captured by reference, so each call hands out what the loop has set by
    // then.
    communicator.SetAddressSource(
        [&](String& sourceHost, String& sourcePath, int& sourcePort)
        {
            ++asked;
            sourceHost.Set("127.0.0.1");
            sourcePath.Set(path.c_str());
            sourcePort = port;
            return true;
        });
    for (const char* next : {"/first/", "/second/"})
    {
        LoopbackListener listener(kOkReply);
        path = next;
        port = listener.GetPort();
        ASSERT_TRUE(communicator.SendRequest("command=getServers", nullptr));
        ASSERT_EQ(Poll(communicator), Outcome::Done);
        // A finished request keeps the communicator busy, so each round clears it before the next
        // send.
        communicator.Reset();
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix.
        EXPECT_EQ(listener.WaitForRequest().rfind(std::string("GET ") + next +
                                                      "?command=getServers HTTP/1.1\r\n"
                                                      "Host: 127.0.0.1\r\n",
                                                  0),
                  0u);
    }
    // One call for each of the two requests: the address is not kept from the first, nor asked for
    // twice.
    EXPECT_EQ(asked, 2);
    // A source that returns false has no address to give, and the send fails.
    communicator.SetAddressSource([](String&, String&, int&) { return false; });
    EXPECT_FALSE(communicator.SendRequest("command=getServers", nullptr));
}
