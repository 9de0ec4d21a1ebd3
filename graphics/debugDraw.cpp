#include "graphics/debugDraw.h"

namespace
{
// Filled and drawn on the main thread only, so it needs no lock.
DebugLine gLines[DebugDraw::kMaxLines];
unsigned gLineCount = 0;
} // namespace

void DebugDraw::AddLine(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour1, uint32_t colour2)
{
    if (gLineCount >= kMaxLines)
        return;
    gLines[gLineCount++] = DebugLine{Vector3(x1, y1, z1), Vector3(x2, y2, z2), colour1, colour2};
}

void DebugDraw::AddBox(const BoundingBox& box, uint32_t colour)
{
    Vector3 corners[8];
    box.GetCorners(corners);
    // Top face 0..3, bottom face 4..7 in the same order, then the uprights.
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : kEdges)
    {
        const Vector3& a = corners[edge[0]];
        const Vector3& b = corners[edge[1]];
        AddLine(a.x, a.y, a.z, b.x, b.y, b.z, colour, colour);
    }
}

unsigned DebugDraw::GetLineCount()
{
    return gLineCount;
}

const DebugLine* DebugDraw::GetLines()
{
    return gLines;
}

void DebugDraw::Clear()
{
    gLineCount = 0;
}
