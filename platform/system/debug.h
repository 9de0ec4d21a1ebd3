#pragma once

// The debugger output: on this platform the standard error stream. The text is
// written as it is, in one call.
void OutputDebugText(const char* text);
