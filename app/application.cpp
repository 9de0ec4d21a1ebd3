#include "app/application.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/direct3DDevice.h"
#include "platform/graphics/messageBox.h"
#include "platform/graphics/window.h"
#include "platform/input/inputManager.h"
#include "platform/input/joystick.h"
#include "platform/input/windowMessage.h"
#include "platform/system/debug.h"
#include "platform/system/fileWrite.h"
#include "platform/system/quitSignal.h"
#include "platform/system/time.h"
#include "util/exception.h"
#include "util/gameClock.h"
#include "util/log.h"

#include <algorithm>
#include <cassert>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

Application gApplication;

namespace
{
// A paced turn's wait looks for input this often.
constexpr double kWaitSliceSeconds = 0.008;

// Without a display a message box cannot be shown; its text still belongs in
// the program log.
void LogMessageBoxText(const char* caption, const char* text)
{
    LogInfo("Message box \"%s\" : %s", caption != nullptr ? caption : "", text != nullptr ? text : "");
}

// The frame timing's counter: the performance counter, or game time in its
// units while a test owns the clock (both count from the same origin).
int64_t FrameCounter(double frequency)
{
    if (GameClock::GetOwner() != nullptr)
        return int64_t(std::llround(GameClock::Now() * frequency));
    return QueryPerformanceCounterValue();
}
} // namespace

Application::Application()
    : mExitProcess(exit), mEnded(false), mFrameTimeIndex(0), mCounterFrequency(0.0), mPreviousCounter(0),
      mCurrentCounter(0), mFirstActivation(true), mDevice(nullptr), mKeyboard(nullptr), mMouse(nullptr),
      mJoystick(nullptr), mInputManager(nullptr), mMouseX(0), mMouseY(0), mWindowClassName("Application"),
      mWindowTitle("Application"), mCommandLine(""), mLogFileName("application.log"), mWindow(nullptr),
      mCreateMouse(false), mMouseMode(false), mCreateJoystick(false), mCreateKeyboard(false), mKeyboardMode(false),
      mHideCursor(false), mActive(false), mLastFrameTime(0.0f), mFramesPerSecond(0.0f), mClientWidth(800),
      mClientHeight(600), mWindowX(0), mWindowY(0), mFrameSizes(), mOnChar(nullptr), mOnInit(nullptr),
      mOnFrame(nullptr), mOnQuit(nullptr), mOnDeactivate(nullptr), mOnActivate(nullptr), mHeadless(false)
{
    for (float& time : mFrameTimes)
        time = 0.0f;
    size_t length = strlen(mLogFileName);
    mLogFilePath.reset(new char[length + 1]);
    memcpy(mLogFilePath.get(), mLogFileName, length + 1);
    if (this == &gApplication)
        SetMessageBoxFallback(LogMessageBoxText);
}

Application::~Application()
{
    // The global shell goes while the process exits, perhaps from inside the
    // window system's own error handler once the display is gone (it ends the
    // process from the device's teardown in Quit). Touching the device or the
    // window then frees twice or waits for a display that never answers; the
    // system takes everything back anyway.
    if (this == &gApplication)
        return;
    // Normally Quit has freed all of this; a shell that is dropped without it
    // (tests) still leaves nothing behind.
    FreeDevices();
}

void Application::Run()
{
    StartUp();
    while (!mEnded)
        RunTurn();
}

void Application::StartUp()
{
    // A shell that ran before in this process (a test's earlier run of the
    // program) starts again rather than ending at once.
    mEnded = false;
    const double frequency = double(QueryPerformanceFrequencyValue());
    ResetFrameTiming(FrameCounter(frequency), frequency);
    mActive = true;

    // A headless window has no frame to measure, and measuring would open a
    // probe window on a display.
    if (!mHeadless)
        mFrameSizes = MeasureWindowFrame();
    mWindow = CreateProgramWindow(mWindowTitle.GetText(), mWindowX, mWindowY, mClientWidth, mClientHeight, mHeadless);
    if (mWindow == nullptr)
    {
        assert(false && "Application : failed to create the program window");
        LogDateTime();
        Log(" - FATAL ERROR : Failed to create the program window\n");
        mExitProcess(1);
        mEnded = true;
        return;
    }
    CentreWindow();

    try
    {
        mDevice = new Device3D(mWindow, mHeadless);
        mDevice->GetRenderSettings().mWidth = float(mClientWidth);
        mDevice->GetRenderSettings().mHeight = float(mClientHeight);
    }
    catch (const Exception& exception)
    {
        Log("Exception creating 3D device : ");
        Log(exception.GetMessage());
        Log("\n");
        mExitProcess(1);
        mEnded = true;
        return;
    }

    try
    {
        mInputManager = new InputManager(mWindow);
        if (mCreateMouse)
        {
            mMouse = mInputManager->CreateMouse(mMouseMode ? MouseMode::Exclusive : MouseMode::Shared);
            mMouse->SetArea(float(mClientWidth), float(mClientHeight + 25), 1.0f);
        }
        if (mCreateKeyboard)
            mKeyboard = mInputManager->CreateKeyboard(mKeyboardMode ? KeyboardMode::Exclusive : KeyboardMode::Shared);
        if (mCreateJoystick)
            mJoystick = mInputManager->CreateJoystick();
    }
    catch (const Exception& exception)
    {
        Log("Exception creating input components : ");
        Log(exception.GetMessage());
        Log("\n");
        mExitProcess(1);
        mEnded = true;
        return;
    }

    // From here on a SIGINT or SIGTERM ends the program through Quit, so the
    // quit callback runs (and saves the settings) with or without a window.
    InstallQuitSignals();
    if (mOnInit)
        mOnInit();
}

bool Application::RunTurn()
{
    if (mEnded)
        return false;
    if (PumpMessages() || QuitSignalReceived())
    {
        Quit(0);
        return false;
    }
    // Under a clock a test owns, each turn is one step of it: the frame lasts
    // the step, and the in-process server ticks once before the frame.
    GameClock* clock = GameClock::GetOwner();
    if (clock != nullptr)
        clock->Step();
    UpdateFrameTiming(FrameCounter(mCounterFrequency));
    if (mKeyboard)
        mKeyboard->Update();
    if (mMouse)
        mMouse->Update();
    if (mOnFrame)
        mOnFrame();
    // Where nothing paces the loop the turn is stretched to its shortest
    // time instead of spinning. The turns keep to a schedule rather than
    // each sleeping its own rest, so that the rate holds although a sleep
    // wakes late; a turn that overran does not sleep and starts the
    // schedule anew.
    if (mRestWhenIdle && !mRestAllowed)
        mRestAllowedSince = SteadySeconds();
    mRestAllowed = mRestWhenIdle;
    const double minimum = clock == nullptr && !mEnded ? GetMinimumTurnSeconds() : 0.0;
    if (minimum > 0.0)
    {
        const double now = SteadySeconds();
        const double next = mTurnDeadline + minimum;
        if (next <= now || next > now + minimum)
            mTurnDeadline = now;
        else
        {
            mTurnDeadline = next;
            // In short slices, so that input ends the wait.
            for (double left = next - now; left >= 0.001 && !WindowEventWaiting(); left = next - SteadySeconds())
                SleepMs(unsigned(std::min(left, kWaitSliceSeconds) * 1000.0));
        }
    }
    else
        mTurnDeadline = 0.0;
    return !mEnded;
}

double Application::GetMinimumTurnSeconds() const
{
    if (GameClock::GetOwner() != nullptr || mUnpaced)
        return 0.0;
    if (mHeadless)
        return kHeadlessFrameSeconds;
    if (!mActive || IsWindowMinimized(mWindow))
        return kInactiveFrameSeconds;
    if (mRestAllowed && SteadySeconds() - std::max(GetLastInputSeconds(), mRestAllowedSince) > kIdleAfterSeconds)
        return kRestingFrameSeconds;
    if (mDevice != nullptr && mDevice->GetRenderSettings().mVSync)
        return 0.0;
    return kFrameSeconds;
}

bool Application::PumpMessages()
{
    bool quit = false;
    WindowMessage message;
    while (PeekWindowMessage(message))
    {
        if (message.mType == WindowMessageType::Quit)
            quit = true;
        else
            WindowProc(message);
    }
    return quit;
}

void Application::ResetFrameTiming(int64_t counter, double frequency)
{
    for (float& time : mFrameTimes)
        time = 0.0f;
    mFrameTimeIndex = 0;
    mCounterFrequency = frequency;
    mPreviousCounter = counter;
    mCurrentCounter = counter;
}

void Application::UpdateFrameTiming(int64_t counter)
{
    mCurrentCounter = counter;
    double frameTime = mCounterFrequency > 0.0 ? double(mCurrentCounter - mPreviousCounter) / mCounterFrequency : 0.0;
    mPreviousCounter = mCurrentCounter;
    mLastFrameTime = float(frameTime);
    mFrameTimes[mFrameTimeIndex] = mLastFrameTime;
    mFrameTimeIndex = (mFrameTimeIndex + 1) % kFrameRingSize;

    float sum = 0.0f;
    for (int i = 0; i < kFrameRingSize; ++i)
        sum += mFrameTimes[i];
    // Frames of no measurable length would make the rate infinite; it reads 0
    // until time has passed.
    float average = sum * 0.033333335f;
    mFramesPerSecond = average > 0.0f ? 1.0f / average : 0.0f;
}

void Application::Quit(int status)
{
    if (mOnQuit)
        mOnQuit();
    // Tearing the window down deactivates it; that must call nothing any more.
    mOnDeactivate = nullptr;

    FreeDevices();
    mEnded = true;
    mExitProcess(status);
}

void Application::FreeDevices()
{
    // Each pointer is cleared before its object goes: a display that is
    // already gone makes the window system end the process from inside the
    // device's teardown, and nothing may then be found to free again.
    delete std::exchange(mDevice, nullptr);
    delete std::exchange(mJoystick, nullptr);
    delete std::exchange(mKeyboard, nullptr);
    delete std::exchange(mMouse, nullptr);
    delete std::exchange(mInputManager, nullptr);
    if (Window* window = std::exchange(mWindow, nullptr))
        DestroyProgramWindow(window);
}

void Application::SetTitle(const char* title)
{
    mWindowTitle.Set(title ? title : "");
    if (mWindow)
        SetWindowTitle(mWindow, mWindowTitle.GetText());
}

void Application::SetSize(unsigned width, unsigned height)
{
    mClientWidth = width;
    mClientHeight = height;
    if (mWindow)
    {
        SetWindowOuterSize(mWindow, width + 6, height + 25);
        SetWindowPosition(mWindow, mWindowX, mWindowY);
    }
}

void Application::SetPosition(int x, int y)
{
    mWindowX = x;
    mWindowY = y;
    if (mWindow)
    {
        SetWindowPosition(mWindow, x, y);
        SetWindowOuterSize(mWindow, mClientWidth + mFrameSizes.mLeft + mFrameSizes.mRight,
                           mClientHeight + mFrameSizes.mTop + mFrameSizes.mBottom);
    }
}

void Application::CentreWindow()
{
    if (!mWindow)
        return;
    // A headless window stands on no screen; it gets the work area a headless
    // system reports without starting any video system for it.
    int screenWidth = 1024;
    int screenHeight = 768;
    if (!IsHeadlessWindow(mWindow))
        GetScreenWorkArea(screenWidth, screenHeight);
    int x = screenWidth / 2 - int(mClientWidth / 2);
    int y = screenHeight / 2 - int(mClientHeight / 2);
    SetWindowPosition(mWindow, x, y);
    SetWindowOuterSize(mWindow, mClientWidth + mFrameSizes.mLeft + mFrameSizes.mRight,
                       mClientHeight + mFrameSizes.mTop + mFrameSizes.mBottom);
}

void Application::Minimize()
{
    // Minimised at once: a fatal message box follows right away and takes no
    // messages of ours. The posted command still runs the deactivation.
    if (mWindow)
        MinimizeWindow(mWindow);
    WindowMessage message;
    message.mType = WindowMessageType::SysCommand;
    message.mParam = SystemCommand::Minimize;
    PostWindowMessage(message);
}

int64_t Application::WindowProc(const WindowMessage& message)
{
    switch (message.mType)
    {
    case WindowMessageType::Destroy:
    {
        WindowMessage quit;
        quit.mType = WindowMessageType::Quit;
        PostWindowMessage(quit);
        return 0;
    }
    case WindowMessageType::Move:
        mWindowX = message.mX;
        mWindowY = message.mY;
        return 0;
    case WindowMessageType::Activate:
        if (message.mParam == 0)
            OnWindowDeactivated();
        else if (message.mParam == 1 || message.mParam == 2)
            OnWindowActivated();
        return 0;
    case WindowMessageType::SetCursor:
        // With the hide-cursor flag the system's arrow gives way to the
        // device's own pointer (none until the game gives it a picture);
        // without it the system pointer stays.
        if (mHideCursor)
        {
            ShowSystemCursor(false);
            if (mDevice != nullptr)
                if (Direct3DDevice* direct = mDevice->GetDirect3DDevice())
                    direct->ShowCursor(true);
        }
        return 1;
    case WindowMessageType::Char:
        if (mOnChar && message.mParam >= 0 && message.mParam < 256)
            mOnChar(int(message.mParam));
        return 0;
    case WindowMessageType::SysCommand:
        if (message.mParam == SystemCommand::Minimize)
            OnWindowDeactivated();
        else if (message.mParam == SystemCommand::Maximize || message.mParam == SystemCommand::Restore)
            OnWindowActivated();
        else if (message.mParam == SystemCommand::KeyMenu)
            return 1; // Alt never opens a system menu
        return 0;
    case WindowMessageType::MouseMove:
        mMouseX = message.mX;
        mMouseY = message.mY;
        return 1;
    case WindowMessageType::Quit:
        return 0;
    }
    return 0;
}

void Application::OnWindowDeactivated()
{
    if (mActive && mOnDeactivate)
        mOnDeactivate();
    mActive = false;
}

void Application::OnWindowActivated()
{
    if (mDevice && mDevice->GetRenderSettings().mFullScreen)
        SetPosition(0, 0);
    if (mFirstActivation)
    {
        // The activation that follows the window's creation is not the
        // player coming back to the program.
        mFirstActivation = false;
        mActive = true;
        return;
    }
    if (!mActive && mOnActivate)
        mOnActivate();
    mActive = true;
}

namespace
{
void ApplicationLogSink(const char* line)
{
    gApplication.Log(line);
}
} // namespace

void Application::OpenLog()
{
    EmptyFile(mLogFilePath.get());
    SetLogSink(ApplicationLogSink);
}

void Application::Log(const char* text)
{
    if (!mLogFilePath)
    {
        OutputDebugText("LogError: Trying to log without a log file specified\n");
        return;
    }
    if (text == nullptr)
        return;
    // A fragment that cannot be written is lost: logging never fails its caller.
    AppendBytesToFile(mLogFilePath.get(), text, strlen(text));
}

void Application::LogDateTime()
{
    char text[32];
    int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    FormatLogDateTime(now, text);
    Log(text);
}

void FatalError(const char* text, const char* title)
{
    gApplication.Minimize();
    const std::string caption = std::string("Mirelune - ") + (title ? title : "");
    ShowMessageBox(caption.c_str(), text ? text : "");
    // Other threads may still run: the process ends without running the
    // destructors of objects they could be using.
    std::_Exit(1);
}
