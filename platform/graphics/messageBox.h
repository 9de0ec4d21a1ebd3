#pragma once

// Shows a modal message box with an OK button where a display exists. Without
// one (servers, headless runs) the text goes to the debugger output and to the
// fallback set below, and the call returns at once.
void ShowMessageBox(const char* caption, const char* text);

// Where texts go instead of a box (the program log, once the shell sets it).
void SetMessageBoxFallback(void (*fallback)(const char* caption, const char* text));

// Boxes are never shown while the environment variable MIRELUNE_NO_DIALOGS is
// set (automated runs under a virtual display, where nobody clicks OK).
bool MessageBoxesPossible();
