#pragma once

// The front end's backdrop, made from code: a painted picture for each of the
// three levels the screens show behind them (system/textures/<level>.dds),
// and the frames of the top and bottom bars (system/frontEndTop.xml,
// system/frontEndBottom.xml over system/textures/frontEnd.dds) and the frame
// of the screens' boxes (system/frontEndBox.xml).

#include "tools/content/contentFiles.h"

#include <vector>

namespace ContentFrontEnd
{
std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentFrontEnd
