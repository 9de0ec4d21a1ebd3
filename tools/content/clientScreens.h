#pragma once

// What the client shows before and while a game loads, made from code: the
// title picture system/textures/start.dds, the publisher logos
// system/textures/logos_<name>.dds, the seven mouse cursors, the loading
// bar's frames (system/loadingProgressBehind.xml, loadingProgressBar.xml
// over system/textures/loadingBar.dds), the hint list system/hints.xml, the
// game camera's settings system/cameraGame.xml and the list of what the
// client loads once at start, system/preload.xml.

#include "tools/content/contentFiles.h"

#include <vector>

namespace ContentClientScreens
{
// The cursor pictures, in the order of the client's cursor slots (slots 2
// and 7 hold none).
extern const char* const kCursorFiles[7];

std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentClientScreens
