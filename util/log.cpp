/*
 * Formats log lines and passes them to the debugger output and to an exchangeable sink. The level
 * functions hand their variable arguments through one macro to WriteLine, which builds the
 * complete line in local memory. Threads therefore share only the two atomics here, the sink and
 * the debug switch.
 */
#include "util/log.h"

#include "util/debugLog.h"

#include "platform/system/debug.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
std::atomic<LogSink> gLogSink{nullptr};
std::atomic<bool> gDebugLog{false};

void WriteLine(const char* levelWord, const char* format, va_list arguments)
{
    if (levelWord == nullptr)
        levelWord = "";
    if (format == nullptr)
        format = "";
    char stackBuffer[1024];
    // A va_list can be walked only once. The first attempt uses a copy, so that the original is
    // still unread if the text needs a second pass.
    va_list copy;
    va_copy(copy, arguments);
    int length = vsnprintf(stackBuffer, sizeof(stackBuffer), format, copy);
    va_end(copy);
    // A negative length means the formatting failed; the line is dropped.
    if (length < 0)
        return;
    std::string text;
    if (size_t(length) < sizeof(stackBuffer))
        text.assign(stackBuffer, size_t(length));
    else
    {
        // The length leaves out the terminator: 1023 characters still fit the stack buffer, 1024
        // come here. The extra character holds the terminator and is trimmed afterwards.
        text.resize(size_t(length) + 1);
        vsnprintf(text.data(), text.size(), format, arguments);
        text.resize(size_t(length));
    }
    if (text.empty() || text.back() != '\n')
        text += '\n';

    std::string tail = std::string(levelWord) + " : " + text;
    OutputDebugText(tail.c_str());

    char date[32];
    int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    FormatLogDateTime(now, date);
    std::string line = std::string(date) + " - " + tail;
    WriteLogText(line.c_str());
}
} // namespace

// Has to expand inside the variadic function itself, whose last named parameter must be called
// format, because va_start refers to it.
#define MIRELUNE_LOG_FORWARD(word)                                                                                     \
    va_list arguments;                                                                                                 \
    va_start(arguments, format);                                                                                       \
    WriteLine(word, format, arguments);                                                                                \
    va_end(arguments)

void LogInfo(const char* format, ...)
{
    MIRELUNE_LOG_FORWARD("INFO");
}

void LogWarning(const char* format, ...)
{
    MIRELUNE_LOG_FORWARD("WARNING");
}

void LogError(const char* format, ...)
{
    MIRELUNE_LOG_FORWARD("ERROR");
}

void LogCritical(const char* format, ...)
{
    MIRELUNE_LOG_FORWARD("CRITICAL ERROR");
}

void LogFatal(const char* format, ...)
{
    MIRELUNE_LOG_FORWARD("FATAL ERROR");
}

void LogLine(const char* levelWord, const char* format, ...)
{
    MIRELUNE_LOG_FORWARD(levelWord);
}

void SetDebugLog(bool on)
{
    gDebugLog.store(on);
}

bool IsDebugLogOn()
{
    return gDebugLog.load();
}

void LogDebugLine(const char* format, ...)
{
    // Tested before any formatting, so a disabled debug line costs little more than its arguments.
    if (!gDebugLog.load())
        return;
    MIRELUNE_LOG_FORWARD("DEBUG");
}

void SetLogSink(LogSink sink)
{
    gLogSink.store(sink);
}

LogSink GetLogSink()
{
    return gLogSink.load();
}

void WriteLogText(const char* text)
{
    if (text == nullptr)
        return;
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // changes the sink in between.
    if (LogSink sink = gLogSink.load())
        sink(text);
}

void FormatLogDateTime(int64_t unixSeconds, char* out)
{
    using namespace std::chrono;
    sys_seconds time{seconds{unixSeconds}};
    // floor rounds towards the earlier day, which keeps the clock part positive before 1970: -1
    // gives 1969-12-31 23:59:59.
    sys_days day = floor<days>(time);
    year_month_day date{day};
    hh_mm_ss<seconds> clock{time - day};
    // Room for any int in every field, which the compiler cannot rule out;
    // the caller's 20 bytes get the first 19 characters.
    char text[64];
    snprintf(text, sizeof(text), "%d-%02u-%02u %02d:%02d:%02d", int(date.year()), unsigned(date.month()),
             unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()),
             int(clock.seconds().count()));
    size_t length = std::min(strlen(text), size_t(19));
    memcpy(out, text, length);
    out[length] = '\0';
}
