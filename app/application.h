#pragma once

#include "platform/graphics/window.h"
#include "platform/input/windowMessage.h"

#include "util/string.h"

#include <cstdint>
#include <memory>

class Device3D;
class InputManager;
class Keyboard;
class Mouse;
class Joystick;

// The one shell object of the game program: the window, the 3D device, the
// input devices, the frame timing and the program log. It knows nothing of the
// game: the client installs the callbacks before Run, and everything the game
// does happens inside them. The start-up code reads and writes the fields
// directly.
class Application
{
public:
    static constexpr int kFrameRingSize = 30;
    // The shortest turn of the main loop without a display.
    static constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;
    // The shortest turn on a display whose presents do not wait for it
    // (v-sync off), and while the window is inactive or minimised: then
    // nothing is drawn, and the turns only keep the network and the input
    // going.
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    static constexpr double kInactiveFrameSeconds = 1.0 / 20.0;
    // A screen that lets the loop rest (mRestWhenIdle) and has seen no input
    // for kIdleAfterSeconds draws kRestingFrameSeconds apart; the wait ends
    // at once when input comes, so the player never waits for it.
    static constexpr double kIdleAfterSeconds = 3.0;
    static constexpr double kRestingFrameSeconds = 1.0 / 2.0;

    // Touches no file: the one global object is built during static
    // initialisation of every program that links it, and only the game
    // program owns application.log (see OpenLog).
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Creates the window, the device and the input devices, calls OnInit and
    // runs the main loop. Does not return while the program runs: the program
    // ends in Quit.
    void Run();
    // Ends the program: OnQuit, then the device and the input devices are
    // freed and the process exits with the status.
    void Quit(int status);
    // The shortest a turn of the main loop may take while time is real, so
    // that an idle menu does not spin a core: 0 where something else paces
    // the loop (a present that waits for the display) or wants every frame
    // it can get (mUnpaced). A test that owns the game clock drives the
    // turns itself and is never paced.
    double GetMinimumTurnSeconds() const;

    // Empties application.log and installs the application as the sink of
    // the program log (util/log.h). The game program calls it first thing;
    // tools, benchmarks and tests never do, so they leave the game's log alone.
    void OpenLog();
    // The program log: one fragment, written as it is (no date, no line end).
    void Log(const char* text);
    // The current UTC date and time as "YYYY-MM-DD HH:MM:SS", with nothing after it.
    void LogDateTime();

    void SetTitle(const char* title);
    // Stores the client size and gives the window that size plus a fixed frame
    // allowance (6 across, 25 down) at its stored position.
    void SetSize(unsigned width, unsigned height);
    void SetPosition(int x, int y);
    void CentreWindow();
    // Asks the window to minimise (before a fatal message box, so that the box
    // is not hidden behind a full-screen window).
    void Minimize();

    // Handles one window message; the value is the answer the message gets
    // (1 for messages the shell consumes entirely, else 0).
    int64_t WindowProc(const WindowMessage& message);

    // The pieces of Run, callable on their own.
    // Start-up up to and including OnInit.
    void StartUp();
    // Frees the device, the input devices and the window, each pointer
    // cleared before its object goes.
    void FreeDevices();
    // One turn of the main loop: messages, frame timing (one step of a game
    // clock a test owns, else the performance counter), input, OnFrame. False
    // when a quit message ended the program (only seen when the exit hook returns).
    bool RunTurn();
    // Takes every waiting window message; true when a quit message was among them.
    bool PumpMessages();
    // Frame timing for a counter value of this frame.
    void UpdateFrameTiming(int64_t counter);
    // Zeroes the frame ring and sets the counter origin and frequency.
    void ResetFrameTiming(int64_t counter, double frequency);
    void OnWindowActivated();
    void OnWindowDeactivated();

    // How the process is left (Quit, and start-up failures); tests replace it
    // with one that returns, and then Quit returns too.
    void (*mExitProcess)(int status);
    // Set once Quit has run (only seen when the exit hook returns).
    bool mEnded;

    // Fields, in the order the shell keeps them.
    float mFrameTimes[kFrameRingSize];
    int mFrameTimeIndex;
    double mCounterFrequency;
    int64_t mPreviousCounter;
    int64_t mCurrentCounter;
    bool mFirstActivation;
    Device3D* mDevice;
    Keyboard* mKeyboard;
    Mouse* mMouse;
    Joystick* mJoystick;
    std::unique_ptr<char[]> mLogFilePath;
    InputManager* mInputManager;
    int mMouseX;
    int mMouseY;
    const char* mWindowClassName;
    String mWindowTitle;
    const char* mCommandLine;
    const char* mLogFileName;
    Window* mWindow;
    bool mCreateMouse;
    bool mMouseMode;
    bool mCreateJoystick;
    bool mCreateKeyboard;
    bool mKeyboardMode;
    bool mHideCursor;
    bool mActive;
    float mLastFrameTime;
    float mFramesPerSecond;
    unsigned mClientWidth;
    unsigned mClientHeight;
    int mWindowX;
    int mWindowY;
    WindowFrameSizes mFrameSizes;
    void (*mOnChar)(int character);
    void (*mOnInit)();
    void (*mOnFrame)();
    void (*mOnQuit)();
    void (*mOnDeactivate)();
    void (*mOnActivate)();
    // Runs without a display and without a 3D device ("noDevice"): the window
    // is a headless one and the device is the null backend.
    bool mHeadless;
    // Set while something measures the frame rate (a benchmark recording):
    // turns then follow each other without a pause.
    bool mUnpaced = false;
    // Set by the client each turn while its screen changes little without
    // input (the menus), so that an untouched one may rest.
    bool mRestWhenIdle = false;

private:
    // When resting became allowed, in SteadySeconds: a screen just entered
    // counts as touched.
    double mRestAllowedSince = 0.0;
    bool mRestAllowed = false;
    // When the current paced turn may end, in MonotonicSeconds; 0 before the
    // first.
    double mTurnDeadline = 0.0;
};

extern Application gApplication;

// Minimises the window, shows the text in a message box captioned
// "Mirelune - " and the title, and ends the process with exit code 1.
[[noreturn]] void FatalError(const char* text, const char* title);
