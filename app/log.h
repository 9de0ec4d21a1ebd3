#pragma once

// One-call log lines: "YYYY-MM-DD HH:MM:SS - LEVEL : text\n" (UTC) appended to
// the program log in a single write, so lines of several threads never mix,
// and "LEVEL : text\n" mirrored to the debugger output. The text is printf
// formatted; a line end is added when the text has none.
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogCritical(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the FATAL ERROR line only: ending the program is the caller's.
void LogFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for any level word ("BOT", ...).
void LogLine(const char* levelWord, const char* format, ...) __attribute__((format(printf, 2, 3)));
