#include "client/screen.h"

#include "app/application.h"
#include "client/clientFonts.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"

#include <string>

const Screen* gCurrentScreen = nullptr;
const Screen* gStartScreen = nullptr;
const Screen* gMessageScreen = nullptr;
const Screen* gPendingScreen = nullptr;
std::atomic<bool> gRestartRequested{false};

namespace
{
std::string gStatusLines[2];

// The hosted game servers are those registered in the logged-in account; the
// front end's account record joins this test when it exists. Until then there
// is no account, and no account counts as no server running.
bool AnyHostedServerRunning()
{
    return false;
}
} // namespace

void TickScreens()
{
    if (gRestartRequested.load() && !AnyHostedServerRunning())
    {
        // The quit callback starts the launcher again.
        gApplication.Quit(0);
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
    if (gCurrentScreen != nullptr && gCurrentScreen->mFrame != nullptr)
        gCurrentScreen->mFrame();
}

void RequestQuit()
{
    gApplication.Quit(0);
}

const char* GetStatusLine(int index)
{
    return gStatusLines[index & 1].c_str();
}

void DrawStatusScreen(const char* line1, const char* line2)
{
    if (line1 != nullptr)
        gStatusLines[0] = line1;
    if (line2 != nullptr)
        gStatusLines[1] = line2;
    Device3D* device = gApplication.mDevice;
    if (line1 == nullptr || device == nullptr || !device->HasDeviceAccess() || !device->SceneBegin())
        return;
    device->SceneClear(0, true, true, true);
    device->Alpha(true);
    device->SetAlphaCompare(0);
    if (gClientFonts.mFont != nullptr)
    {
        RenderString2(device, gClientFonts.mFont, 10.0f, 10.0f, gStatusLines[0].c_str());
        RenderString2(device, gClientFonts.mFont, 10.0f, 30.0f, gStatusLines[1].c_str());
    }
    device->SceneEnd();
    device->ScenePresent();
}
