#include "app/application.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/graphics/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
constexpr uint32_t kClearColour = 0xFF2080C0;
constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 480;
Application* gWindowedShell = nullptr;
int gFrames = 0;

void Fail(const char* what)
{
    fprintf(stderr, "windowed shell: %s\n", what);
    std::_Exit(3);
}

// The client's frame as a test: clear, present, and after a few frames check
// the window and the screenshot, then quit as the client would.
void DrawFrame()
{
    Device3D* device = gWindowedShell->mDevice;
    if (device == nullptr || device->IsNullDevice())
        Fail("no OpenGL device");
    if (!device->SceneBegin())
        Fail("SceneBegin failed");
    device->SceneClear(kClearColour);
    device->SceneEnd();
    device->ScenePresent();
    if (++gFrames < 5)
        return;

    unsigned width = 0, height = 0;
    GetWindowClientSize(gWindowedShell->mWindow, width, height);
    if (width != kWidth || height != kHeight)
        Fail("window client size differs from the configured one");
    if (gWindowedShell->mFramesPerSecond <= 0.0f)
        Fail("no frame rate measured");
    if (!device->SaveScreenshot("screenShots/shot_%num3%.bmp"))
        Fail(device->GetLastError());
    std::vector<uint32_t> pixels;
    if (!ReadBmpFile("screenShots/shot_000.bmp", pixels, width, height))
        Fail("screenshot unreadable");
    if (width != kWidth || height != kHeight)
        Fail("screenshot size differs");
    for (size_t at : {size_t(0), size_t(width) * height / 2 + width / 2, pixels.size() - 1})
    {
        if (pixels[at] != kClearColour)
            Fail("screenshot pixel is not the clear colour");
    }
    fputs("screenshot matched\n", stderr);
    gWindowedShell->Quit(0);
}
} // namespace

TEST(ApplicationWindow, RunsFramesOnItsWindowAndExitsZero)
{
    if (!WindowSystemAvailable())
        GTEST_SKIP() << "no display for a program window";
    EXPECT_EXIT(
        {
            // No screenshot of an earlier run may stand in for this one's.
            std::filesystem::remove_all("shell_window");
            std::filesystem::create_directories("shell_window/screenShots");
            std::filesystem::current_path("shell_window");
            Application shell;
            gWindowedShell = &shell;
            // Quit's own path, but without the exit-time leak scan, which can
            // crash while the software renderer's threads are still ending.
            shell.mExitProcess = [](int status)
            {
                fflush(stderr);
                std::_Exit(status);
            };
            shell.mClientWidth = kWidth;
            shell.mClientHeight = kHeight;
            shell.mCreateMouse = true;
            shell.mCreateKeyboard = true;
            shell.mOnFrame = DrawFrame;
            shell.Run();
            Fail("Run returned");
        },
        testing::ExitedWithCode(0), "screenshot matched");
}

#include "platform/graphics/direct3DDevice.h"
#include "platform/graphics/texture.h"
#include "platform/input/windowMessage.h"

namespace
{
// The hide-cursor flag swaps the system's arrow for the device's pointer,
// which shows only once it has a picture; without the flag the system
// pointer stays.
TEST(ApplicationWindow, TheHideCursorFlagLeavesOnlyTheDevicesPointer)
{
    if (!WindowSystemAvailable())
        GTEST_SKIP() << "no display for a program window";
    std::filesystem::create_directories("shell_cursor");
    std::filesystem::current_path("shell_cursor");
    {
        Application shell;
        shell.mExitProcess = [](int) {};
        shell.mClientWidth = 64;
        shell.mClientHeight = 48;
        shell.mHideCursor = true;
        shell.StartUp();
        ASSERT_NE(shell.mDevice, nullptr);
        Direct3DDevice* direct = shell.mDevice->GetDirect3DDevice();
        ASSERT_NE(direct, nullptr);
        WindowMessage setCursor;
        setCursor.mType = WindowMessageType::SetCursor;

        ShowSystemCursor(true);
        EXPECT_EQ(shell.WindowProc(setCursor), 1);
        EXPECT_FALSE(IsSystemCursorShown()) << "no picture yet: no pointer, and not the system's";

        Texture picture(32, 32, shell.mDevice, 77);
        ASSERT_TRUE(direct->SetCursorProperties(1, 1, &picture));
        shell.WindowProc(setCursor);
        EXPECT_TRUE(IsSystemCursorShown()) << "the device's pointer shows";

        shell.mHideCursor = false;
        ShowSystemCursor(false);
        shell.WindowProc(setCursor);
        EXPECT_FALSE(IsSystemCursorShown()) << "without the flag the shell leaves the pointer alone";
        ShowSystemCursor(true);
        shell.Quit(0);
    }
    std::filesystem::current_path("..");
}
} // namespace

#include <gmock/gmock.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
pid_t gDisplayServer = 0;
int gLostFrames = 0;

// The display goes away under a running program, then the program quits: its
// device's teardown meets the dead connection and the window system ends the
// process from inside it.
void LoseTheDisplayAndQuit()
{
    if (++gLostFrames < 3)
        return;
    kill(gDisplayServer, SIGKILL);
    waitpid(gDisplayServer, nullptr, 0);
    gApplication.Quit(0);
}
} // namespace

// The global shell's exit-time destructor must then neither free the device a
// second time nor wait on the dead display.
TEST(ApplicationWindow, ADisplayLostWhileQuittingEndsTheProgramWithoutFreeingTwice)
{
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "no Xvfb to make a display of our own";
    EXPECT_EXIT(
        {
            // The server picks a free display and writes its number once it
            // takes connections, so no other test's display, nor a stale
            // socket of a killed one, is mistaken for it.
            int ready[2];
            if (pipe(ready) != 0)
                std::_Exit(3);
            gDisplayServer = fork();
            if (gDisplayServer == 0)
            {
                close(ready[0]);
                const std::string fd = std::to_string(ready[1]);
                execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
                      "tcp", static_cast<char*>(nullptr));
                _exit(127);
            }
            close(ready[1]);
            std::string number;
            char c = 0;
            while (read(ready[0], &c, 1) == 1 && c != '\n')
                number += c;
            close(ready[0]);
            if (number.empty())
                std::_Exit(3);
            const std::string display = ":" + number;
            setenv("DISPLAY", display.c_str(), 1);
            std::filesystem::create_directories("lost_display");
            std::filesystem::current_path("lost_display");
            gApplication.mClientWidth = 320;
            gApplication.mClientHeight = 240;
            gApplication.mOnFrame = LoseTheDisplayAndQuit;
            gApplication.Run();
        },
        testing::ExitedWithCode(1),
        testing::AllOf(testing::HasSubstr("X connection"), testing::Not(testing::HasSubstr("use-after-free")),
                       testing::Not(testing::HasSubstr("double-free"))));
}
