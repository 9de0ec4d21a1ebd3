#pragma once

#include <cstdint>

// The program log's line writer. It sits below everything that logs, so that
// the core library, the platform layers and the game can all write lines
// without knowing which program they run in.
//
// A line is "YYYY-MM-DD HH:MM:SS - LEVEL : text\n" (UTC), handed whole to the
// sink in one call, so lines of several threads never mix; "LEVEL : text\n" is
// mirrored to the debugger output. The text is printf formatted; a line end is
// added when the text has none.
//
// With no sink installed, lines reach the debugger output only: a tool, a
// benchmark or a test program never touches a log it does not own. The game
// program installs the application as the sink when it starts (it owns
// application.log); the launcher installs a log of its own.
using LogSink = void (*)(const char* line);
// Installs the sink (nullptr: none). Safe to call from any thread; a line
// being written while the sink changes goes to the old or the new one.
void SetLogSink(LogSink sink);
LogSink GetLogSink();

void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogCritical(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the FATAL ERROR line only: ending the program is the caller's.
void LogFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for any level word ("BOT", ...).
void LogLine(const char* levelWord, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Hands a finished text (date included, if it wants one) to the sink as it is.
void WriteLogText(const char* text);

// "YYYY-MM-DD HH:MM:SS" (UTC) of a Unix time into out (at least 20 bytes).
void FormatLogDateTime(int64_t unixSeconds, char* out);
