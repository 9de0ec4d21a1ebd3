#pragma once

#include "world/renderContext.h"

// Makes or drops the off-screen render targets to match the render
// settings; tells through changed (when given) whether anything changed.
void RecreateRenderTargets(bool* changed);

class Device3D;

// Creates every program RendererState names on the device (the low-quality
// vertex programs for shader quality 0) and sets the fields; programs loaded
// before are released first. A program whose file is missing or does not
// compile is still set, and draws as no program would. False when any
// program is without its GPU side (always so on the null device).
bool LoadRendererPrograms(Device3D* device, bool lowQuality);
// The same with the quality of the settings.
bool LoadRendererPrograms(Device3D* device);
// Deletes what LoadRendererPrograms made and clears the fields; call it
// before the device goes.
void ReleaseRendererPrograms();
