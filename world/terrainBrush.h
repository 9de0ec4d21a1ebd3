#pragma once

#include "util/math/vector3.h"

class Terrain;

// The brush types of one stroke.
enum TerrainBrushType
{
    BRUSH_RAISE = 0,
    BRUSH_LOWER = 1,
    BRUSH_SMOOTH = 2,
    BRUSH_FLATTEN = 3,
    BRUSH_PAINT_COLOUR_AND_MATERIAL = 4,
    BRUSH_PAINT_COLOUR = 5,
    BRUSH_WALKABLE = 6,
    BRUSH_NOT_WALKABLE = 7,
};

// One stroke of the level editor's current stamp around the point: records
// the 30 x 30 samples around it for undo, changes them, refreshes the
// patches and shadows there and sets the unlocked objects and the creatures
// back onto the ground. Does nothing while the brush pauses between strokes
// or when the point is off the grid.
void ApplyTerrainBrush(Terrain* terrain, const Vector3* point, int brushType);
