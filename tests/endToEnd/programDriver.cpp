/*
 * Plays scripted routes against the real program inside a test process. Steps are added first;
 * RunProgram then installs a log sink and starts the client on the calling thread. A log line from
 * that thread swaps the program's frame callback for DriveFrame, which on each later frame sends
 * in one queued input or, with none waiting, runs the current step. Steps and input helpers meet
 * through shared state: the step index, the input queue and the first failure. RunProgram does not
 * reset that state, so it carries over within the process.
 */
#include "endToEnd/programDriver.h"

#include "app/application.h"
#include "client/clientMain.h"
#include "client/screen.h"
#include "frontend/programHooks.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/input/windowMessage.h"
#include "platform/storage/storage.h"
#include "platform/system/fileWrite.h"
#include "support/testPaths.h"
#include "support/windowFocus.h"
#include "util/gameClock.h"
#include "util/log.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <thread>

namespace ProgramDriver
{
namespace
{
namespace fs = std::filesystem;

constexpr int kKeyEscape = 1;
constexpr int kKeyBackspace = 14;
constexpr int kKeyTab = 15;
constexpr int kKeyReturn = 28;
constexpr int kKeyPadEnter = 156;
// After the last step the program ends within this many frames, or the run
// has failed.
constexpr int kFramesToEnd = 300;

struct Step
{
    // Kept as a pointer, so the text has to outlive the run, as a string literal does.
    const char* mName;
    std::function<bool()> mRun;
    int mMostFrames;
    // Counts attempts at this step only; frames spent on queued input are not charged, so a long
    // Wait cannot use up the limit.
    int mFrames = 0;
    std::chrono::steady_clock::time_point mStart;
    double mSeconds = 0.0;
};

std::vector<Step> gSteps;
// Equals gSteps.size() once the route is done or has failed.
size_t gStep = 0;
int gFramesAfterLastStep = 0;
std::deque<std::function<void()>> gInput;
std::string gFailure;
std::string gLogPath;
std::thread::id gProgramThread;
LogSink gPreviousSink = nullptr;
fs::path gPreviousFolder;
std::string gPreviousRoot;
float gPointerX = 0.0f;
float gPointerY = 0.0f;

void StayInProcess(int) {}

// One frame of the program, then the player's next move.
void DriveFrame()
{
    KeepWindowActive();
    // DriveFrame took the place of TickScreens as the callback, so it has to call it to keep the
    // screens ticking.
    TickScreens();
    if (gApplication.mEnded)
        return;
    if (!gInput.empty())
    {
        // Moved out before the call, so the entry stays alive even if the queue changes while it
        // runs.
        const std::function<void()> next = std::move(gInput.front());
        gInput.pop_front();
        next();
        return;
    }
    if (gStep >= gSteps.size())
    {
        if (++gFramesAfterLastStep > kFramesToEnd)
            Fail("the program did not end after the last step");
        return;
    }
    // A step must not call AddStep: growing the vector could move the steps while this reference
    // and the running function are in use.
    Step& step = gSteps[gStep];
    if (step.mFrames == 0)
        step.mStart = std::chrono::steady_clock::now();
    // With a limit of 600 the step is called up to 600 times; attempt 601 fails the run without
    // calling it.
    if (++step.mFrames > step.mMostFrames)
    {
        Fail("it did not get through in " + std::to_string(step.mMostFrames) + " frames");
        return;
    }
    // The step may call Fail or GoBackTo, which move gStep. Its true result counts only if neither
    // did, or the increment would skip a step at the new position.
    const size_t running = gStep;
    if (step.mRun() && gFailure.empty() && gStep == running)
    {
        step.mSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - step.mStart).count();
        ++gStep;
    }
}

// Where a route spends its frames and time, for whoever keeps it short.
void PrintSteps()
{
    // A step that never finished shows 0.0 s; one repeated through GoBackTo shows the frames of
    // its latest pass.
    for (const Step& step : gSteps)
        std::printf("  %-56s %6d frames %7.1f s\n", step.mName, step.mFrames, step.mSeconds);
}

// The program's log, where the test can read it. Its first line on the
// program's own thread comes from the start-up, after the program has put
// its frame callback in place: from then on every frame is driven.
void DrivenLogSink(const char* line)
{
    AppendBytesToFile(gLogPath.c_str(), line, strlen(line));
    // The thread test comes first, so lines from other threads are written but never touch the
    // callback. After the swap the comparison is false and the callback stays.
    if (std::this_thread::get_id() == gProgramThread && gApplication.mOnFrame == TickScreens)
        gApplication.mOnFrame = DriveFrame;
}

void Queue(std::function<void()> input)
{
    gInput.push_back(std::move(input));
}

void PostPointer(float x, float y)
{
    // Movement is relative to the last posted position: from (100, 40) to (130, 30) gives 30 and
    // -10.
    const int dx = int(x - gPointerX);
    const int dy = int(y - gPointerY);
    gPointerX = x;
    gPointerY = y;
    if (Mouse* mouse = gApplication.mMouse)
        mouse->OnMotion(int(x), int(y), dx, dy);
    WindowMessage message;
    message.mType = WindowMessageType::MouseMove;
    message.mX = int(x);
    message.mY = int(y);
    PostWindowMessage(message);
}

void PostCharacter(int character)
{
    WindowMessage message;
    message.mType = WindowMessageType::Char;
    message.mParam = character;
    PostWindowMessage(message);
}

void Button(int button, bool down)
{
    if (Mouse* mouse = gApplication.mMouse)
        mouse->OnButton(button, down);
}
} // namespace

void AddStep(const char* name, std::function<bool()> step, int mostFrames)
{
    gSteps.push_back(Step{name, std::move(step), mostFrames});
}

int RunProgram(const char* commandLine, const fs::path& logFolder)
{
    gLogPath = (logFolder / "application.log").string();
    gProgramThread = std::this_thread::get_id();
    gPreviousSink = GetLogSink();
    // Has to precede ClientMain, because the swap to DriveFrame depends on a line passing through
    // this sink. The path and thread id the sink reads are set above.
    SetLogSink(DrivenLogSink);
    // What main installs before it hands over to the client.
    static std::string line;
    // The static keeps the pointer given to mCommandLine valid after this function returns.
    line = commandLine;
    gApplication.mCommandLine = line.c_str();
    InstallProgramHooks();
    // Quitting ends the program's loop but leaves the test's process.
    gApplication.mExitProcess = StayInProcess;
    // The program runs on the test's clock: each frame is one step of game
    // time, and the in-process server ticks once in each step before the
    // frame, so the route's moves meet the same game on every machine.
    int result = 0;
    {
        GameClock clock;
        DisplayInputIgnored onlyTheTestsInput;
        result = ClientMain();
    }
    SetLogSink(gPreviousSink);
    PrintSteps();
    // An early end leaves no failure behind, so unfinished steps are turned into one here.
    if (gFailure.empty() && gStep < gSteps.size())
        gFailure = std::string("the program ended before the step \"") + gSteps[gStep].mName + "\"";
    return result;
}

const std::string& GetFailure()
{
    return gFailure;
}

void GoBackTo(const char* name)
{
    // Only steps before the current one are searched and the first match wins, so a repeated name
    // leads to its earliest use.
    for (size_t i = 0; i < gStep && i < gSteps.size(); ++i)
    {
        if (std::strcmp(gSteps[i].mName, name) != 0)
            continue;
        // Each step to be replayed gets its full limit again, and a zero count makes DriveFrame
        // take a new start time. Going from step 5 to step 2 clears 2, 3, 4 and 5.
        for (size_t j = i; j <= gStep && j < gSteps.size(); ++j)
            gSteps[j].mFrames = 0;
        gStep = i;
        gInput.clear();
        return;
    }
    Fail(std::string("there is no earlier step \"") + name + "\"");
}

void Fail(const std::string& why)
{
    if (!gFailure.empty())
        return;
    // Built before gStep moves to the end, while it still points at the failing step. Later calls
    // return above, so the first reason is kept.
    gFailure = gStep < gSteps.size() ? std::string("step \"") + gSteps[gStep].mName + "\": " + why : why;
    gInput.clear();
    gStep = gSteps.size();
    RequestQuit();
}

void MovePointer(float x, float y)
{
    Queue([x, y] { PostPointer(x, y); });
}

void Click(float x, float y, int button)
{
    MovePointer(x, y);
    Queue([button] { Button(button, true); });
    Queue([button] { Button(button, false); });
}

void ClickMiddleOf(const GUIElement2* element)
{
    if (element == nullptr)
    {
        Fail("there is nothing to click");
        return;
    }
    // The rectangle is read now, not when the click goes in, so an element that moves meanwhile is
    // clicked at its old place. Edges 100 and 201 give 150.5, which PostPointer cuts to 150.
    const Rect rect = element->GetRect();
    Click((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f);
}

void DoubleClick(float x, float y)
{
    Click(x, y);
    Queue([] { Button(0, true); });
    Queue([] { Button(0, false); });
}

void Hold(float x, float y, int frames)
{
    MovePointer(x, y);
    Queue([] { Button(0, true); });
    // The press itself covers the first frame: 3 frames queue a press, two empty entries and the
    // release. Values below 1 act like 1.
    for (int i = 1; i < frames; ++i)
        Queue([] {});
    Queue([] { Button(0, false); });
}

void PressKey(int key)
{
    Queue(
        [key]
        {
            if (Keyboard* keyboard = gApplication.mKeyboard)
                keyboard->OnKeyEvent(key, true, false);
            // As the window's event translation types them.
            const int typed = key == kKeyReturn || key == kKeyPadEnter ? 13
                              : key == kKeyBackspace                   ? 8
                              : key == kKeyTab                         ? 9
                              : key == kKeyEscape                      ? 27
                                                                       : 0;
            // Posted in the same entry as the key-down event, so no frame passes between them; 0
            // marks a key that types nothing.
            if (typed != 0)
                PostCharacter(typed);
        });
    Queue(
        [key]
        {
            if (Keyboard* keyboard = gApplication.mKeyboard)
                keyboard->OnKeyEvent(key, false, false);
        });
}

void Type(const char* text)
{
    // Copied because the entry runs on a later frame, when the caller's text may be gone.
    const std::string characters = text;
    Queue(
        [characters]
        {
            // The cast keeps bytes above 127 positive where char is signed: 0xE9 goes in as 233,
            // not -23.
            for (const char c : characters)
                PostCharacter(static_cast<unsigned char>(c));
        });
}

void Wait(int frames)
{
    for (int i = 0; i < frames; ++i)
        Queue([] {});
}

std::vector<uint32_t> ReadScreen(const char* name)
{
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    Device3D* device = gApplication.mDevice;
    // EXPECT records a failure without returning, so a buffer of the window's size comes back even
    // when the read failed.
    EXPECT_TRUE(device != nullptr && device->ReadPixels(pixels, width, height)) << name;
    EXPECT_EQ(width, ScreenWidth()) << name;
    EXPECT_EQ(height, ScreenHeight()) << name;
    if (const char* gallery = std::getenv("MIRELUNE_GALLERY"))
        WriteBmpFile((std::string(gallery) + "/" + name + ".bmp").c_str(), pixels.data(), width, height);
    // A short read is reported above; the callers still index a whole screen.
    pixels.resize(size_t(ScreenWidth()) * ScreenHeight());
    return pixels;
}

unsigned ScreenWidth()
{
    return gApplication.mClientWidth;
}

unsigned ScreenHeight()
{
    return gApplication.mClientHeight;
}

float Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Rect& area)
{
    const int width = int(ScreenWidth()), height = int(ScreenHeight());
    // The area is clipped to the screen, with right and bottom exclusive; an area wholly outside
    // leaves no pixels and yields 0.
    const int left = std::max(int(area.left), 0), right = std::min(int(area.right), width);
    const int top = std::max(int(area.top), 0), bottom = std::min(int(area.bottom), height);
    // A 0 from here means nothing was compared, not that the screens match.
    if (a.size() < size_t(width) * size_t(height) || b.size() < size_t(width) * size_t(height))
        return 0.0f;
    double sum = 0.0;
    unsigned n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x, ++n)
        {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            // Adds the three low bytes and ignores the top one. The sum is divided by pixels, not
            // channels, so results run from 0 to 765: 0x102030 against 0x112233 gives 1 + 2 + 3 =
            // 6.
            for (int s = 0; s < 24; s += 8)
                sum += std::abs(int((a[i] >> s) & 0xFF) - int((b[i] >> s) & 0xFF));
        }
    return n != 0 ? float(sum / n) : 0.0f;
}

std::vector<std::string> DrawnTexts()
{
    std::vector<std::string> texts;
    if (GUIManager2* gui = gGlobalState.guiManager)
        for (const GUIRenderItem& item : gui->GetRenderItems())
            if (item.mKind == GUIRenderItem::Kind::Text)
                texts.push_back(item.mText);
    return texts;
}

bool DrewTextContaining(const std::string& part)
{
    for (const std::string& text : DrawnTexts())
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> ErrorLines(const fs::path& log)
{
    std::vector<std::string> errors;
    // A log that cannot be opened yields an empty list, the same as one without errors.
    std::ifstream file(log);
    std::string line;
    while (std::getline(file, line))
    {
        // "YYYY-MM-DD HH:MM:SS - LEVEL : text"
        const size_t dash = line.find(" - ");
        const size_t colon = dash != std::string::npos ? line.find(" : ", dash) : std::string::npos;
        if (colon == std::string::npos)
            continue;
        // With the dash at 19 and the colon at 27, this takes 5 characters from 22, "ERROR".
        // Looking only at the level keeps the word in a message's text from counting.
        const std::string level = line.substr(dash + 3, colon - dash - 3);
        if (level.find("ERROR") != std::string::npos || level == "CRITICAL")
            errors.push_back(line);
    }
    return errors;
}

fs::path EnterFreshGameFolder(const char* prefix, bool ownLevels)
{
    // Only one previous folder and root are held, so each call needs its LeaveGameFolder before
    // the next.
    gPreviousFolder = fs::current_path();
    gPreviousRoot = GetStorage()->GetRoot();
    // Needs a running test, whose name it uses.
    const fs::path root =
        gPreviousFolder / (std::string(prefix) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes links from an earlier run without following them, so the shipped folders keep their
    // contents.
    fs::remove_all(root);
    fs::create_directories(root / "localCharacters");
    for (const char* sub : {"data", "system"})
        fs::create_directory_symlink(fs::path(MIRELUNE_TEST_GAME_DIR) / sub, root / sub);
    const fs::path levels = fs::path(MIRELUNE_TEST_GAME_DIR) / "levels";
    if (ownLevels)
        fs::copy(levels, root / "levels", fs::copy_options::recursive);
    else
        fs::create_directory_symlink(levels, root / "levels");
    fs::current_path(root);
    GetStorage()->SetRoot(root.string().c_str());
    return root;
}

void LeaveGameFolder()
{
    // The test's folder stays on disk until the next run of the same test clears it.
    fs::current_path(gPreviousFolder);
    GetStorage()->SetRoot(gPreviousRoot.c_str());
}
} // namespace ProgramDriver
