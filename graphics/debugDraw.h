#pragma once

#include "util/boundingBox.h"
#include "util/math/vector3.h"

#include <cstdint>

// One coloured 3D line of the frame's debug drawing; colours 0xAARRGGBB.
struct DebugLine
{
    Vector3 mFrom;
    Vector3 mTo;
    uint32_t mFromColour;
    uint32_t mToColour;
};

// The lines queued for this frame's debug drawing. The renderer draws and
// empties the list once a frame; lines beyond its capacity are ignored.
class DebugDraw
{
public:
    static constexpr unsigned kMaxLines = 16384;

    static void AddLine(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour1, uint32_t colour2);
    // The twelve edges of the box in one colour.
    static void AddBox(const BoundingBox& box, uint32_t colour);

    static unsigned GetLineCount();
    static const DebugLine* GetLines();
    static void Clear();
};
