#pragma once

#include <cstdint>
#include <string>

#include "launcher/httpClient.h"

class LauncherView;

enum class DownloadResult
{
    Saved,     // the body is in the file
    Missing,   // the server has no such file (404); no file is left
    Failed,    // it failed and the user did not retry (or could not be asked)
    Cancelled, // the user chose Cancel
    Quit,      // the user closed the window while it ran
};

// The window title while a file downloads: "Launcher - Downloading " and the
// path, cut after 32 characters with "...", then (once the length is known)
// the size in b, Kb or Mb and the rate in Kb/sec.
std::string DownloadTitle(const char* path, int64_t contentLength, uint64_t bytesPerSecond);

// GETs url and writes the body to path, showing progress; the limits cap its
// size and its waits. A failure other than 404 offers Retry and Cancel, as
// often as the user retries; where nobody can answer (the view may not ask)
// it is Failed at once. The body is written only when whole; no part of it is
// left at path otherwise. reason gets the last failure.
DownloadResult DownloadFile(LauncherView& view, const char* url, const char* path, const HttpLimits& limits,
                            unsigned pumpSleepMs, std::string* reason = nullptr);
