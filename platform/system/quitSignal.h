#pragma once

// The requests to end the program from outside it (SIGINT from the terminal,
// SIGTERM from the system): after InstallQuitSignals they only raise a flag,
// which the main loop reads once per turn and answers with an orderly quit,
// whether or not the program has a window. Installing replaces a handler
// the window system may have set for the same signals.
void InstallQuitSignals();
bool QuitSignalReceived();
// Forgets a request (tests).
void ClearQuitSignal();
// Raises the flag as the signals do (tests).
void RaiseQuitSignal();
