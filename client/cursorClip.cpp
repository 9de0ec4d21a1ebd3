/*
 * Ties the confinement of the mouse pointer to the life of a device resource: acquiring sets it,
 * releasing or destroying lifts it.
 */
#include "client/cursorClip.h"

#include "client/clientCursors.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"

CursorClip* gCursorClip = nullptr;

namespace
{
Window* WindowOf(Device3D* device)
{
    return device != nullptr ? device->GetWindow() : nullptr;
}
} // namespace

CursorClip::CursorClip(Device3D* device) : Device3DResource(device, kKind)
{
    mTypeName = "CursorClip";
}

CursorClip::~CursorClip()
{
    ConfineCursorToWindow(WindowOf(mDevice), false);
}

bool CursorClip::AcquireDevice3DResource()
{
    const bool fullScreen = mDevice != nullptr && mDevice->GetRenderSettings().mFullScreen;
    // Called in windowed mode too, with false, so that a switch from full screen lifts the old
    // confinement.
    ConfineCursorToWindow(WindowOf(mDevice), fullScreen);
    ApplyMouseCursor(true);
    mAcquired = true;
    return true;
}

bool CursorClip::ReleaseDevice3DResource()
{
    ConfineCursorToWindow(WindowOf(mDevice), false);
    mAcquired = false;
    return true;
}
