#include "app/application.h"

#include "platform/system/debug.h"
#include "platform/system/fileWrite.h"
#include "platform/system/messageBox.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Application gApplication;

namespace
{
// Without a display a message box cannot be shown; its text still belongs in
// the program log.
void LogMessageBoxText(const char* caption, const char* text)
{
    gApplication.LogDateTime();
    gApplication.Log(" - INFO : Message box \"");
    gApplication.Log(caption);
    gApplication.Log("\" : ");
    gApplication.Log(text);
    gApplication.Log("\n");
}
} // namespace

void FormatLogDateTime(int64_t unixSeconds, char* out)
{
    using namespace std::chrono;
    sys_seconds time{seconds{unixSeconds}};
    sys_days day = floor<days>(time);
    year_month_day date{day};
    hh_mm_ss<seconds> clock{time - day};
    snprintf(out, 20, "%d-%02u-%02u %02d:%02d:%02d", int(date.year()), unsigned(date.month()), unsigned(date.day()),
             int(clock.hours().count()), int(clock.minutes().count()), int(clock.seconds().count()));
}

Application::Application()
    : mExitProcess(exit), mFrameTimeIndex(0), mCounterFrequency(0.0), mPreviousCounter(0), mCurrentCounter(0),
      mFirstActivation(true), mDevice(nullptr), mKeyboard(nullptr), mMouse(nullptr), mJoystick(nullptr),
      mInputManager(nullptr), mMouseX(0), mMouseY(0), mWindowClassName("Application"), mWindowTitle("Application"),
      mCommandLine(""), mLogFileName("application.log"), mWindow(nullptr), mCreateMouse(false), mMouseMode(false),
      mCreateJoystick(false), mCreateKeyboard(false), mKeyboardMode(false), mHideCursor(false), mActive(false),
      mLastFrameTime(0.0f), mFramesPerSecond(0.0f), mClientWidth(800), mClientHeight(600), mWindowX(0), mWindowY(0),
      mFrameSizes(), mOnChar(nullptr), mOnInit(nullptr), mOnFrame(nullptr), mOnQuit(nullptr), mOnDeactivate(nullptr),
      mOnActivate(nullptr), mHeadless(false)
{
    for (float& time : mFrameTimes)
        time = 0.0f;
    size_t length = strlen(mLogFileName);
    mLogFilePath.reset(new char[length + 1]);
    memcpy(mLogFilePath.get(), mLogFileName, length + 1);
    EmptyFile(mLogFilePath.get());
    if (this == &gApplication)
        SetMessageBoxFallback(LogMessageBoxText);
}

Application::~Application() = default;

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
