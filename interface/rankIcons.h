#pragma once

#include <cstdint>

struct Rect;

// The rank cell of gameGUI.dds for a player's experience, in texture
// coordinates (left, top, right, bottom). Below the first rank all four are
// 0, and callers draw nothing while the right edge is 0.
Rect GetRankIconRect(uint32_t experience);
