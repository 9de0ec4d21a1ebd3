#pragma once

#include <string>

// What the command line and the game folder decide when the program starts.
struct ClientStartPlan
{
    bool mLauncherSwitch = false;  // "-launcher": started by the launcher
    bool mSwappedLauncher = false; // a downloaded launcher was put in place
    bool mIde = false;
    bool mEdit = false;
    bool mLocal = false;
    bool mNoDevice = false;
    bool mDebugLog = false; // "-debugLog": the log's debug lines too
    // Run the game; otherwise the launcher is started and the program ends.
    bool mRunApplication = false;
};

// The run modes of this process, as ClientMain found them.
struct ClientRunModes
{
    bool mIde = false;
    bool mEdit = false;
    bool mLocal = false;
    bool mNoDevice = false;
    // "ide" turns full-screen off for this run.
    bool mFullScreenAllowed = true;
};
extern ClientRunModes gClientRunModes;

// The client's start: settings, the launcher's self-update hand-over, the run
// modes; then either the application runs with the client's callbacks, or the
// launcher is started. 0 when the application ended or the launcher started,
// 1 when the launcher could not be started. The application's frame callback
// is TickScreens, or the one given: a program that drives the client (the
// rendered tour) steps the screens itself and acts between frames.
int ClientMain(void (*onFrame)() = nullptr);

// Finishes a pending launcher self-update and reads the switches of the
// command line (substring tests on the whole line, as the launcher passes
// them: "ide" also inside another word).
ClientStartPlan PrepareClientStart(const char* commandLine);

// The client size the window is made with until the settings give one.
constexpr unsigned kDefaultResolutionX = 1024;
constexpr unsigned kDefaultResolutionY = 768;
