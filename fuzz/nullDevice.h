#pragma once

// The null 3D device that font and texture targets load into: the program's
// device, on a headless window, given back at exit before the graphics layer's
// own globals go.
#include "app/application.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"

#include <cstdlib>

namespace FuzzSupport
{
inline void OpenNullDevice()
{
    static Window* window = CreateProgramWindow("fuzz", 0, 0, 16, 16, true);
    gApplication.mDevice = new Device3D(window, true);
    std::atexit(
        []
        {
            delete gApplication.mDevice;
            gApplication.mDevice = nullptr;
        });
}
} // namespace FuzzSupport
