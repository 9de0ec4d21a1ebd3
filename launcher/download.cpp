/*
 * Downloads a file over HTTP while keeping the launcher window up to date. DownloadFile pumps the
 * client until it is done, then hands the whole response to WriteBody; on failure it asks the
 * user, and Retry goes round the outer loop again. The response stays in memory until the transfer
 * has succeeded, so quitting midway needs no cleanup on disk.
 */
#include "launcher/download.h"

#include <cstdio>

#include "launcher/launcherDisplay.h"
#include "launcher/stdioFile.h"
#include "platform/system/time.h"
#include "util/log.h"

namespace
{
constexpr size_t kTitleCut = 32;

bool WriteBody(const ByteBuffer& body, const char* path)
{
    bool written = false;
    {
        StdioFile file(path, "wb");
        // Close is part of the test because buffered data may reach the disk only then, and a full
        // disk can show up that late.
        written = file.IsOpen() && file.Write(body.GetData(), body.GetLength()) && file.Close();
    }
    // The inner block has ended the file object's life by now, so the partial file is removed
    // after it is closed.
    if (!written)
        std::remove(path);
    return written;
}
} // namespace

std::string DownloadTitle(const char* path, int64_t contentLength, uint64_t bytesPerSecond)
{
    std::string title = std::string("Launcher - Downloading ") + (path != nullptr ? path : "");
    // The fixed opening takes 23 of the 32 characters, which leaves 9 for the path.
    if (title.size() > kTitleCut)
        title = title.substr(0, kTitleCut) + "...";
    // A negative length means it is not known yet, and the title then ends after the path.
    if (contentLength >= 0)
    {
        // Division drops the remainder and the limits are exclusive: 1000 shows as 1000b, 2500 as
        // 2Kb and 1500000 as 1Mb.
        uint64_t n = uint64_t(contentLength);
        std::string unit = "b";
        if (n > 1000000)
            n = n / 1000 / 1000, unit = "Mb";
        else if (n > 1000)
            n = n / 1000, unit = "Kb";
        title += " " + std::to_string(n) + unit + " @ " + std::to_string(bytesPerSecond / 1000) + "Kb/sec";
    }
    return title;
}

DownloadResult DownloadFile(LauncherView& view, const char* url, const char* path, const HttpLimits& limits,
                            unsigned pumpSleepMs, std::string* reason)
{
    for (;;)
    {
        // Each attempt gets a new client, so a retry starts from the beginning with no state of
        // the failed one.
        HttpClient client(url, nullptr, nullptr, limits);
        while (!client.IsDone())
        {
            client.Update();
            view.SetTitle(DownloadTitle(path, client.GetContentLength(), client.GetTransferRate()).c_str());
            view.ShowProgress(client.GetDownloadProgress());
            // Nothing has been written yet, so stopping here leaves nothing.
            if (view.QuitRequested())
                return DownloadResult::Quit;
            // Asked again after Update so that a finished transfer is handled without one more
            // sleep.
            if (!client.IsDone() && pumpSleepMs > 0)
                SleepMs(pumpSleepMs);
        }
        // Success here means the transfer alone; writing can still fail, and that case goes on to
        // the same question as a network error. A 404 returns at once and leaves reason untouched.
        if (client.Succeeded())
        {
            if (WriteBody(client.GetResponse(), path))
                return DownloadResult::Saved;
            if (reason != nullptr)
                *reason = std::string("Cannot write ") + path;
            LogError("Cannot write the download to %s", path);
        }
        else if (client.GetStatusCode() == 404)
            return DownloadResult::Missing;
        else if (reason != nullptr)
            *reason = client.GetErrorText();
        std::string why = client.Succeeded() ? std::string("Cannot write ") + path : client.GetErrorText();
        if (!view.MayAsk())
        {
            // Nobody is there to retry: the caller decides without waiting.
            LogWarning("Download of %s failed: %s", url, why.c_str());
            return DownloadResult::Failed;
        }
        LogError("Download of %s failed: %s", url, why.c_str());
        std::string text = std::string("Failed to download file:\n") + url + "\n\nReason:\n" + why;
        QuestionAnswer answer = view.GetDisplay().Ask("ERROR", text.c_str(), "Retry", "Cancel", true);
        if (answer == QuestionAnswer::Second)
            return DownloadResult::Cancelled;
        // An answer that is neither button counts as a failure; Retry falls through to the next
        // round.
        if (answer != QuestionAnswer::First)
            return DownloadResult::Failed;
    }
}
