#pragma once

// The front end's backdrop, made from code: a painted picture for each of the
// three levels the screens show behind them (system/textures/<level>.dds),
// and the frames of the top and bottom bars (system/frontEndTop.xml,
// system/frontEndBottom.xml over system/textures/frontEnd.dds). The screens'
// boxes take system/frontEndBox.xml, which the interface sheet's tool makes.

#include "tools/content/contentFiles.h"

#include <vector>

namespace ContentFrontEnd
{
std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentFrontEnd
