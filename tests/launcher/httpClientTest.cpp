/*
 * Tests the launcher's HTTP client and the download step above it, from the request text to the
 * questions put to the user. Constructing an HttpClient already builds its request or ends it with
 * an error, so those tests need no server. For whole exchanges a PatchServer runs on the same
 * machine, and Pump calls Update until the client is done, after which status, body and error text
 * are checked. ParseReplyHead is tested on its own with plain text, and DownloadFile with a
 * display that gives scripted answers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/download.h"
#include "launcher/httpClient.h"
#include "launcher/launcherDisplay.h"
#include "launcherTestFiles.h"
#include "patchServer.h"

namespace
{
// Built with an explicit length, because a posted file may put zero bytes into the request.
std::string RequestText(const HttpClient& client)
{
    return std::string(client.GetRequest().GetData(), client.GetRequest().GetLength());
}

// The low idle limit lets the test of a silent server end quickly, while connecting is given more
// time.
HttpLimits ShortLimits()
{
    HttpLimits limits;
    limits.mConnectTimeout = 5.0;
    limits.mIdleTimeout = 0.3;
    return limits;
}

// Has no limit of its own: it returns because the client ends each request with a reply, an error
// or one of its time limits.
void Pump(HttpClient& client)
{
    while (!client.IsDone())
        client.Update();
}

TEST(HttpClient, WritesTheRequestTheServerExpects)
{
    // The second address has no scheme, port or path, which gives port 80 and the path "/".
    struct Case
    {
        const char* url;
        const char* host;
        int port;
        const char* request;
    } cases[] = {
        {"http://127.0.0.1:8080/a/b.7z", "127.0.0.1", 8080,
         "GET /a/b.7z HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"},
        {"127.0.0.1", "127.0.0.1", 80, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        HttpClient client(c.url);
        EXPECT_EQ(client.GetHost(), c.host) << c.url;
        EXPECT_EQ(client.GetPort(), c.port) << c.url;
        EXPECT_EQ(RequestText(client), c.request) << c.url;
    }
}

TEST(HttpClient, RefusesAddressesThatWouldBreakTheRequest)
{
    // In turn: a port above 65535, a port that is not a number, a space that would end the path
    // early in the request line, a line break that would add a header, a scheme the client does
    // not take, and an empty host.
    for (const char* url : {"http://127.0.0.1:99999/x", "http://127.0.0.1:8a/x", "http://127.0.0.1/a b",
                            "http://127.0.0.1/a\r\nX: y", "https://127.0.0.1/x", "http:///x"})
    {
        HttpClient client(url);
        // Update has not been called, so the refusal must come from the constructor, and the empty
        // request shows that there is nothing to send.
        EXPECT_TRUE(client.IsDone()) << url;
        EXPECT_FALSE(client.GetErrorText().empty()) << url;
        EXPECT_EQ(client.GetRequest().GetLength(), 0u) << url;
    }
}

TEST(HttpClient, PostsFilesAsMultipartFormData)
{
    auto folder = MakeTestFolder("post");
    // The zero byte in the middle would cut the file short if its content were handled as a C
    // string.
    WriteBytes(folder / "dump.dmp", {'D', 0, 'M'});
    // The name sent is the path's last part, after a backslash or a slash.
    std::vector<HttpField> form = {{"kind", "crash"}};
    std::vector<HttpField> files = {{"file", (folder / "dump.dmp").string()}};
    HttpClient client("http://127.0.0.1:1/upload", &form, &files);
    const std::string text = RequestText(client);
    // Each part opens with the boundary line, and the last boundary is closed by two dashes with
    // no line break after them. The file's bytes are given with their length, 3, since the bare
    // literal would end at its zero.
    const std::string body = "--m1r3lun3Http\r\nContent-Disposition: form-data; name=\"kind\"\r\n\r\ncrash\r\n"
                             "--m1r3lun3Http\r\nContent-Disposition: form-data; name=\"file\"; filename=\"dump.dmp\""
                             "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
                             std::string("D\0M", 3) + "\r\n--m1r3lun3Http--";
    // Content-Length counts the whole body, including the part headers and the closing boundary,
    // so it is taken from the expected body itself.
    const std::string head =
        "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nContent-Type: multipart/form-data; boundary=m1r3lun3Http\r\nConnection: close\r\n\r\n";
    EXPECT_EQ(text, head + body);

    // A file that cannot be read ends the request before it is sent, and the error names the file.
    // The form may be null when only files are posted.
    std::vector<HttpField> missing = {{"file", (folder / "none.dmp").string()}};
    HttpClient refused("http://127.0.0.1:1/upload", nullptr, &missing);
    EXPECT_TRUE(refused.IsDone());
    EXPECT_NE(refused.GetErrorText().find("none.dmp"), std::string::npos);
}

TEST(HttpReply, ReadsHeadsAndRefusesHostileOnes)
{
    // A length of -1 means the head gives none to rely on: with chunked encoding the
    // Content-Length of 3 is ignored. For rows not Complete, the status, length and chunked
    // columns are placeholders that the loop does not compare.
    struct Case
    {
        const char* head;
        ReplyHeadState state;
        int status;
        int64_t length;
        bool chunked;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n", ReplyHeadState::Complete, 200, 12, false},
        {"HTTP/1.0 404 Not Found\r\n\r\n", ReplyHeadState::Complete, 404, -1, false},
        {"HTTP/1.1 200 OK\r\ncontent-length:  7 \r\n\r\n", ReplyHeadState::Complete, 200, 7, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", ReplyHeadState::Complete, 200,
         -1, true},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12", ReplyHeadState::Incomplete, 0, -1, false},
        {"HTTP/1.1 20\r\n\r\n", ReplyHeadState::Refused, 0, -1, false},
        {"HTTP/1.1 2x0 OK\r\n\r\n", ReplyHeadState::Refused, 0, -1, false},
        {"SMTP/1.1 200 OK\r\n\r\n", ReplyHeadState::Refused, 0, -1, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", ReplyHeadState::Refused, 0, -1, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\n", ReplyHeadState::Refused, 0, -1, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", ReplyHeadState::Refused, 0, -1, false},
    };
    for (const Case& c : cases)
    {
        HttpReplyHead head;
        std::string error;
        ReplyHeadState state = ParseReplyHead(c.head, std::strlen(c.head), 1 << 20, head, error);
        EXPECT_EQ(state, c.state) << c.head;
        // A refusal has to bring a text for the user; an incomplete head needs none, as more bytes
        // may still follow.
        if (state == ReplyHeadState::Refused)
        {
            EXPECT_FALSE(error.empty()) << c.head;
        }
        if (state != ReplyHeadState::Complete)
            continue;
        EXPECT_EQ(head.mStatus, c.status) << c.head;
        EXPECT_EQ(head.mContentLength, c.length) << c.head;
        EXPECT_EQ(head.mChunked, c.chunked) << c.head;
    }
}

TEST(HttpClient, EndsEveryReplyWithABodyOrAnError)
{
    auto folder = MakeTestFolder("replies");
    PatchServer server(folder);
    // The pieces of 5 and 6 bytes must be joined to "hello world"; the piece of size 0 ends the
    // body and is not part of it.
    server.SetReply("/chunked",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
    // With neither a length nor chunks, the body runs until the server closes the connection.
    server.SetReply("/plain", "HTTP/1.1 200 OK\r\n\r\nno length");
    server.SetReply("/broken", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
    // Promises 100 bytes and delivers 9. The status stays 200, so a caller must ask Succeeded and
    // not judge by the status alone.
    server.SetReply("/short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this");
    server.SetReply("/huge", "HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\n");
    // No status line can be read from this, so the status stays 0, as it does for the refused
    // length and the silent server.
    server.SetReply("/garbage", "hello");
    server.SetSilent("/silent");
    struct Case
    {
        const char* path;
        bool succeeded;
        int status;
        const char* result; // the body, or a part of the error
    } cases[] = {
        {"/chunked", true, 200, "hello world"},    {"/plain", true, 200, "no length"},
        {"/missing", false, 404, "404 Not Found"}, {"/broken", false, 500, "500 Internal Server Error"},
        {"/short", false, 200, "cut short"},       {"/huge", false, 0, "larger than allowed"},
        {"/garbage", false, 0, "without a reply"}, {"/silent", false, 0, "stopped answering"},
    };
    for (const Case& c : cases)
    {
        const std::string url = "http://127.0.0.1:" + std::to_string(server.GetPort()) + c.path;
        HttpClient client(url.c_str(), nullptr, nullptr, ShortLimits());
        Pump(client);
        EXPECT_EQ(client.Succeeded(), c.succeeded) << c.path;
        EXPECT_EQ(client.GetStatusCode(), c.status) << c.path;
        // On success the body must match as a whole; on failure it is enough that the error
        // contains the given words.
        if (c.succeeded)
        {
            EXPECT_EQ(std::string(client.GetResponse().GetData(), client.GetResponse().GetLength()), c.result);
        }
        else
            EXPECT_NE(client.GetErrorText().find(c.result), std::string::npos)
                << c.path << ": " << client.GetErrorText();
    }
}

TEST(HttpClient, GivesUpOnAServerThatIsNotThere)
{
    // A port that was just free: nothing listens, the connection is refused.
    int port = 0;
    {
        // The server exists only inside this block; leaving it closes the server, and its port
        // number is kept for the request below.
        PatchServer server(std::filesystem::current_path());
        port = server.GetPort();
    }
    // The refusal ends the request, not the connect time-out (which would
    // end it with "Connection timed out" instead).
    HttpLimits limits = ShortLimits();
    limits.mConnectTimeout = 60.0;
    HttpClient client(("http://127.0.0.1:" + std::to_string(port) + "/x").c_str(), nullptr, nullptr, limits);
    Pump(client);
    EXPECT_FALSE(client.Succeeded());
    EXPECT_EQ(client.GetErrorText(), "Unable to connect (Connection refused)");
}

TEST(DownloadFile, TitlesNameTheFileItsSizeAndRate)
{
    // "Launcher - Downloading " is 23 characters, so a path of 9 makes 32 and one of 10 is cut to
    // 9 with dots added. A length of -1 leaves out size and rate. Sizes are rounded down: 1000 is
    // still shown in bytes, 2500 as 2Kb and 1000001 as 1Mb. The size and rate come after the cut,
    // so a title that has them may be longer than 32.
    struct Case
    {
        const char* path;
        int64_t length;
        uint64_t rate;
        const char* title;
    } cases[] = {
        // 32 characters stay whole: nine of the path.
        {"012345678", -1, 0, "Launcher - Downloading 012345678"},
        {"0123456789", -1, 0, "Launcher - Downloading 012345678..."},
        {"a.7z", 1000, 2500, "Launcher - Downloading a.7z 1000b @ 2Kb/sec"},
        {"a.7z", 2500, 0, "Launcher - Downloading a.7z 2Kb @ 0Kb/sec"},
        {"a.7z", 1000001, 0, "Launcher - Downloading a.7z 1Mb @ 0Kb/sec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadTitle(c.path, c.length, c.rate), c.title);
}

class AnsweringDisplay : public LauncherDisplay
{
public:
    void SetTitle(const char*) override {}
    void Present(const LauncherFrame&) override {}
    // Never asks to quit, so a download under test ends by its own result or by an answer from
    // Ask.
    bool QuitRequested() override { return false; }
    QuestionAnswer Ask(const char*, const char* text, const char*, const char*, bool) override
    {
        mQuestions.push_back(text);
        // The current question is already counted, so the first two get First and the third gets
        // Second. Later ones would get Second as well, which keeps a retry loop from running
        // forever.
        return mQuestions.size() < 3 ? QuestionAnswer::First : QuestionAnswer::Second;
    }
    void ShowError(const char*) override {}
    std::vector<std::string> mQuestions;
};

TEST(DownloadFile, RetriesAsTheUserAsksAndLeavesNoFileBehind)
{
    auto folder = MakeTestFolder("retry");
    PatchServer server(folder);
    // BaseUrl already includes the PatchFiles part, so the request for "bad" arrives under this
    // path.
    server.SetReply("/PatchFiles/bad", "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n");
    WriteBytes(folder / "good", {'o', 'k'});
    AnsweringDisplay display;
    LauncherView view(display, LauncherFrame());
    const auto target = folder / "target";

    EXPECT_EQ(DownloadFile(view, (server.BaseUrl() + "good").c_str(), target.c_str(), ShortLimits(), 0),
              DownloadResult::Saved);
    EXPECT_EQ(ReadBytes(target), (Bytes{'o', 'k'}));
    // Removed so that the check at the end tells whether the failed downloads left a file.
    std::filesystem::remove(target);
    // A 404 is reported as Missing without asking the user, while the 503 below leads to a
    // question.
    EXPECT_EQ(DownloadFile(view, (server.BaseUrl() + "none").c_str(), target.c_str(), ShortLimits(), 0),
              DownloadResult::Missing);
    EXPECT_TRUE(display.mQuestions.empty());
    // Retry twice, then Cancel.
    EXPECT_EQ(DownloadFile(view, (server.BaseUrl() + "bad").c_str(), target.c_str(), ShortLimits(), 0),
              DownloadResult::Cancelled);
    // One question for the first attempt and one for each of the two retries.
    ASSERT_EQ(display.mQuestions.size(), 3u);
    EXPECT_NE(display.mQuestions[0].find("Failed to download file:\n"), std::string::npos);
    EXPECT_NE(display.mQuestions[0].find("\n\nReason:\n503 Busy"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(target));
    // One request for "good", one for "none" and three for "bad": each retry is a new request.
    EXPECT_EQ(server.GetRequestLines().size(), 5u);
}
} // namespace
