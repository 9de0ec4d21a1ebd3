#pragma once

// The interface sheet system/textures/window.dds (256 x 256, A8R8G8B8):
// window, button, input, list, scroll-bar, slider, select-box and tool-tip
// cells and the check-box and list icons, at the places the style files name
// (see platform/gui/README.md).

#include "tools/content/contentFiles.h"

#include <vector>

namespace ContentInterface
{
std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentInterface
