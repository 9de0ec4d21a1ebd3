#include "client/cursorClip.h"

#include "app/settings.h"
#include "client/screen.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/graphics/window.h"

#include <gtest/gtest.h>

// Full screen keeps the pointer in the window; a window, a lost device and
// the clipper's end let it go.
TEST(CursorClipper, ConfinesThePointerOnlyInFullScreen)
{
    DeviceOnWindow screen;
    ASSERT_TRUE(screen.Open(false));
    auto* clip = new CursorClip(screen.mDevice.get());
    EXPECT_TRUE(clip->AcquireDevice3DResource());
    EXPECT_FALSE(IsCursorConfinedToWindow(screen.mWindow)) << "a window frees the pointer";
    EXPECT_TRUE(clip->mAcquired);

    screen.mDevice->GetRenderSettings().mFullScreen = true;
    clip->AcquireDevice3DResource();
    EXPECT_TRUE(IsCursorConfinedToWindow(screen.mWindow));
    EXPECT_TRUE(clip->ReleaseDevice3DResource());
    EXPECT_FALSE(IsCursorConfinedToWindow(screen.mWindow)) << "a lost device frees it";
    EXPECT_FALSE(clip->mAcquired);

    clip->AcquireDevice3DResource();
    delete clip;
    EXPECT_FALSE(IsCursorConfinedToWindow(screen.mWindow)) << "the clipper's end frees it";
}

// The program's deactivation lets the pointer go, so that a player who
// switches to another program can reach it; activation takes it back.
TEST(CursorClipper, LetsThePointerGoWhileTheProgramIsInactive)
{
    DeviceOnWindow screen;
    ASSERT_TRUE(screen.Open(false));
    screen.mDevice->GetRenderSettings().mFullScreen = true;
    CursorClip* previous = gCursorClip;
    gCursorClip = new CursorClip(screen.mDevice.get());
    gCursorClip->AcquireDevice3DResource();
    ASSERT_TRUE(IsCursorConfinedToWindow(screen.mWindow));
    const float volume = gSettings.mMasterVolume;
    OnAppDeactivate();
    EXPECT_FALSE(IsCursorConfinedToWindow(screen.mWindow));
    OnAppActivate();
    EXPECT_TRUE(IsCursorConfinedToWindow(screen.mWindow));
    gSettings.mMasterVolume = volume;
    delete gCursorClip;
    gCursorClip = previous;
}
