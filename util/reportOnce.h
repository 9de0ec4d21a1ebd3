#pragma once

// True the first time a key (a file name, say) is given, false ever after:
// for reports that would otherwise repeat every time the same file fails.
// Safe to call from any thread.
bool IsFirstReport(const char* key);
