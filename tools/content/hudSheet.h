#pragma once

// The HUD sheet system/textures/gameGUI.dds (1024 x 1024): bars and their
// fills, name plates, slot and effect frames, buttons, the clock, the chat
// panel, cost icons, key numbers, the score panels, the map's frame, markers,
// compass and ping, the modes' markers, relic track, blessing slots and rank
// icons, and the frames that the
// casting bar and the front-end boxes are drawn with. Every cell sits at the
// pixel rectangle the HUD reads it from; kHudCells lists them.

#include "tools/content/contentFiles.h"

#include <vector>

namespace ContentHud
{
constexpr unsigned kSheetSize = 1024;

struct Cell
{
    const char* mName;
    int mX, mY, mWidth, mHeight;
};

// Every cell painted on the sheet, terminated by a null name.
extern const Cell kHudCells[];

std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentHud
