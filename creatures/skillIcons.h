#pragma once

#include "util/math/vector2.h"

// The normalised place (x, y) of a skill's or an action's cell in the
// 512 x 512 icon sheet "system/textures/icons.dds", by name compared in lower
// case. A name the in-game interface has no cell for gives (0, 0), the
// sheet's first cell.
Vector2 GetSkillIconRect(const char* name);
