#include "client/screen.h"

#include "app/application.h"

const Screen* gCurrentScreen = nullptr;
const Screen* gPendingScreen = nullptr;
std::atomic<bool> gRestartRequested{false};

namespace
{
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
