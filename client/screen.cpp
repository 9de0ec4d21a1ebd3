#include "client/screen.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/cursorClip.h"
#include "client/frontEndHooks.h"
#include "client/hudHooks.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/system/time.h"
#include "server/registeredServer.h"
#include "server/server.h"
#include "util/log.h"
#include "world/globalState.h"
#include "world/renderContext.h"

#include <string>

const Screen* gCurrentScreen = nullptr;
const Screen* gStartScreen = nullptr;
const Screen* gMessageScreen = nullptr;
const Screen* gLoginScreen = nullptr;
const Screen* gPendingScreen = nullptr;
std::atomic<bool> gRestartRequested{false};
bool gEndWithHostedServers = false;

namespace
{
constexpr unsigned kEmptyFrameMs = 10;
// The master volume before the window lost activation; -1 while active.
float gSavedMasterVolume = -1.0f;

// The hosted game servers are those registered in the logged-in account; no
// account counts as no server running.
bool AnyHostedServerRunning()
{
    if (gClient.mPlayer == nullptr)
        return false;
    for (RegisteredServer* server : gClient.mPlayer->mHostedServers)
    {
        if (server->IsThreadRunning())
            return true;
    }
    return false;
}
} // namespace

void TickScreens()
{
    // A hosted server sets its own flag when the master server asks for the
    // restart.
    if ((gRestartRequested.load() || gServerRestartRequested.load()) && !AnyHostedServerRunning())
    {
        // The quit callback starts the launcher again.
        gApplication.Quit(0);
        return;
    }
    if (gEndWithHostedServers && !AnyHostedServerRunning())
    {
        // Each server logged why it stopped; idling on would look like a
        // host that runs.
        LogFatal("None of the servers this program was started to host runs any more (the lines above say why); "
                 "the program ends");
        gApplication.Quit(1);
        return;
    }
    if (gPendingScreen != nullptr)
    {
        if (gCurrentScreen != nullptr && gCurrentScreen->mLeave != nullptr)
            gCurrentScreen->mLeave();
        const Screen* next = gPendingScreen;
        if (next->mEnter != nullptr)
            next->mEnter();
        gCurrentScreen = next;
        // A screen that asked for another from its Enter keeps that request;
        // only the request just served is cleared.
        if (gPendingScreen == next)
            gPendingScreen = nullptr;
    }
    gApplication.mRestWhenIdle = gCurrentScreen != nullptr && gCurrentScreen->mRestsWhenIdle;
    if (gCurrentScreen != nullptr && gCurrentScreen->mFrame != nullptr)
    {
        gCurrentScreen->mFrame();
        return;
    }
    // No screen draws: wait rather than spin through empty frames.
    SleepMs(kEmptyFrameMs);
}

void RequestQuit()
{
    gApplication.Quit(0);
}

void DrawStatusFrame(const char* line1, const char* line2)
{
    DrawStatusScreen(line1, line2);
    Device3D* device = gApplication.mDevice;
    if (line1 == nullptr || device == nullptr || !device->HasDeviceAccess() || !device->SceneBegin())
        return;
    device->SceneClear(0, true, true, true);
    if (gFrontEndHooks.mDrawBackground != nullptr)
        gFrontEndHooks.mDrawBackground();
    DrawTitleLogo();
    DrawPublisherLogo();
    device->Alpha(true);
    device->SetAlphaCompare(0);
    if (gClientFonts.mFont != nullptr)
    {
        RenderString2(device, gClientFonts.mFont, 10.0f, 10.0f, GetStatusScreenLine(0));
        RenderString2(device, gClientFonts.mFont, 10.0f, 30.0f, GetStatusScreenLine(1));
    }
    device->SceneEnd();
    device->ScenePresent();
}

void OnAppActivate()
{
    if (gCursorClip != nullptr)
        gCursorClip->AcquireDevice3DResource();
    if (gSavedMasterVolume != -1.0f)
    {
        gSettings.mMasterVolume = gSavedMasterVolume;
        if (gHudHooks.mApplyMusicVolume != nullptr)
            gHudHooks.mApplyMusicVolume();
        gSavedMasterVolume = -1.0f;
    }
    if (gApplication.mMouse != nullptr)
    {
        gApplication.mMouse->Update();
        gApplication.mMouse->Acquire();
    }
    if (gApplication.mKeyboard != nullptr)
    {
        gApplication.mKeyboard->Update();
        gApplication.mKeyboard->Acquire();
    }
    if (gCurrentScreen != nullptr && gCurrentScreen->mOnActivate != nullptr)
        gCurrentScreen->mOnActivate();
}

void OnAppDeactivate()
{
    gSavedMasterVolume = gSettings.mMasterVolume;
    if (gSettings.mBlurVolume < gSettings.mMasterVolume)
        gSettings.mMasterVolume = gSettings.mBlurVolume;
    if (gHudHooks.mApplyMusicVolume != nullptr)
        gHudHooks.mApplyMusicVolume();
    // An inactive program leaves the pointer free to go anywhere.
    if (gCursorClip != nullptr)
        gCursorClip->ReleaseDevice3DResource();
    if (gCurrentScreen != nullptr && gCurrentScreen->mOnDeactivate != nullptr)
        gCurrentScreen->mOnDeactivate();
}

void OnAppChar(int character)
{
    if (gGlobalState.guiManager != nullptr && character > 0)
        gGlobalState.guiManager->GetInput().AddEnteredCharacter(unsigned(character));
    if (!gChatInputLine.mOpen)
        return;
    // A key pressed to bind it is the binding's, not a letter of the line.
    if (gFrontEndHooks.mSettingsBindingKey != nullptr && gFrontEndHooks.mSettingsBindingKey())
        return;
    if (character == 9 || character == 13)
        return;
    if (character == 8)
    {
        if (!gChatInputLine.mText.empty())
            gChatInputLine.mText.pop_back();
        return;
    }
    if (character <= 0 || character >= 256 || gChatInputLine.mText.size() >= kMaxChatInputLength)
        return;
    gChatInputLine.mText.push_back(char(character));
}
