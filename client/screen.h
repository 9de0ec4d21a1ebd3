#pragma once

#include <atomic>

// One screen of the client (login, start screen, the running game...): a
// static record of callbacks, any of which may be absent.
struct Screen
{
    void (*mEnter)();        // once when the screen becomes current
    void (*mFrame)();        // once per application frame while current
    void (*mLeave)();        // once when another screen replaces it, and at shutdown
    void (*mOnDeactivate)(); // the application window lost activation
    void (*mOnActivate)();   // the application window is active again
    // The picture changes little without input (a menu): untouched for a
    // while, the screen is drawn only a few times a second.
    bool mRestsWhenIdle = false;
};

// The screen running now, and the one asked for: the switch happens at the
// start of the next frame, so a screen that asks for another finishes its frame.
extern const Screen* gCurrentScreen;
extern const Screen* gPendingScreen;

// Set by a hosted game server's thread when the master server asks for a
// restart; read by the UI thread once per frame. Only ever goes from false to true.
extern std::atomic<bool> gRestartRequested;

// Set (UI thread) when a program without a window has started the servers
// its command line names: it is there for them alone, so it ends once none
// of them runs any more.
extern bool gEndWithHostedServers;

// The application's frame callback: a requested restart ends the program once
// no hosted server runs any more, as does a host without a window whose
// servers all stopped (exit code 1); otherwise a pending switch is made (old
// Leave, new Enter) and the current screen's Frame runs.
void TickScreens();

// Ends the program (the quit buttons of the front end and the in-game menu).
void RequestQuit();

// The front end's screens the session falls back to; null until the front
// end provides them (a request for a missing screen changes nothing).
extern const Screen* gStartScreen;
extern const Screen* gMessageScreen;
// The first screen after start-up; null until the front end provides it.
extern const Screen* gLoginScreen;

// The two status lines shown while the client works (start-up, shutdown,
// joining) are stored by DrawStatusScreen (world/renderContext.h), which any
// thread may call; this stores them the same way and, on the UI thread,
// draws one status frame when line1 is given and the device can draw.
void DrawStatusFrame(const char* line1, const char* line2);

// The application's activation callbacks: while the window is inactive the
// master volume is lowered to the blur volume, and restored once when it is
// active again; the current screen hears of both.
void OnAppActivate();
void OnAppDeactivate();
// A typed character: into the open chat input line (backspace takes one
// away; tab and carriage return are ignored; the line has a length limit).
void OnAppChar(int character);
