#pragma once

// The log's debug level: lines a developer chasing a fault wants and a host
// does not act on (a script asked to play while it plays, an action cut
// short, a bot's new order). They cost nothing while the level is off, which
// it is unless the game program was started with "-debugLog" or a test turns
// it on. A line goes to the log and the debugger output as "DEBUG : text".
void SetDebugLog(bool on);
bool IsDebugLogOn();
void LogDebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
