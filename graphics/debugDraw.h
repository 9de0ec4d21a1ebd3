#pragma once

#include "util/boundingBox.h"
#include "util/math/matrix.h"
#include "util/math/vector3.h"

#include <cstdint>

class Device3D;

// One coloured line of the frame's debug drawing; colours 0xAARRGGBB. Screen
// lines are in pixels from the top left (z unused).
struct DebugLine
{
    Vector3 mFrom;
    Vector3 mTo;
    uint32_t mFromColour;
    uint32_t mToColour;
};

// The lines queued for this frame's debug drawing: in the world (boxes,
// rays, circles facing the camera) and on the screen (rectangles). Anyone
// queues; the renderer draws both lists once a frame, unlit and in
// wireframe, and empties them. Each list holds at most kMaxLines - 1 lines a
// frame (a line is one degenerate triangle of a list of kMaxLines
// triangles, and a list takes one only while two more would still fit);
// further lines are dropped without notice.
class DebugDraw
{
public:
    static constexpr unsigned kMaxLines = 16384;

    static void AddLine(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour1, uint32_t colour2);
    static void AddScreenLine(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour1,
                              uint32_t colour2);
    // The twelve edges of the box in one colour: the four at minimum y, the
    // four at maximum y, the four uprights.
    static void AddBox(const BoundingBox& box, uint32_t colour);
    // The same between the corners moved by the matrix.
    static void AddTransformedBox(const BoundingBox& box, const Matrix& matrix, uint32_t colour);
    static void AddTriangle(const float* points, uint32_t colour);
    static void AddScreenTriangle(const float* points, uint32_t colour);
    // 32 lines round the centre, facing a camera with the given up and
    // forward vectors, starting at its top.
    static void AddCircle(float radius, const Vector3& centre, const Vector3& up, const Vector3& forward,
                          uint32_t colour);
    // Left, top, right, bottom in pixels: the top, right, bottom and left edge.
    static void AddRectangle(const float* rectangle, uint32_t colour);

    static unsigned GetLineCount();
    static const DebugLine* GetLines();
    static unsigned GetScreenLineCount();
    static const DebugLine* GetScreenLines();
    // Draws both lists (nothing, and no state changes, when both are empty).
    static void Render(Device3D* device);
    static void Clear();
};

// One of a fixed shuffle of the 128 values k / 127 (index taken modulo 128).
float GetRandomTableValue(unsigned index);
