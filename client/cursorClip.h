#pragma once

#include "platform/graphics/device3DResource.h"

// Keeps the mouse pointer inside the window while the game runs full
// screen, and frees it in a window. It follows the device: taken back when
// the device is reset, let go when it is lost, and again when the program
// is activated.
class CursorClip : public Device3DResource
{
public:
    // The kind its device knows it by.
    static constexpr int kKind = 10000;

    explicit CursorClip(Device3D* device);
    ~CursorClip() override;
    bool AcquireDevice3DResource() override;
    bool ReleaseDevice3DResource() override;
};

// Made by the client's start-up on its device; null before and without one.
extern CursorClip* gCursorClip;
