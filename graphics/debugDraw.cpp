/*
 * Queues coloured lines in two fixed arrays, one in world space and one in pixels, and draws them
 * as thin triangles. Every shape is broken into single lines that pass through Append, which alone
 * guards the array bounds. Render copies the queued lines into two reusable triangle lists but
 * leaves the queues as they are, so Clear must follow it or the same lines are drawn again with
 * the next ones.
 */
#include "graphics/debugDraw.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"

#include <cstring>

namespace
{
// Filled and drawn on the main thread only, so they need no lock.
DebugLine gLines[DebugDraw::kMaxLines];
// Only entries below the count are current; those above it may be left from earlier frames.
unsigned gLineCount = 0;
DebugLine gScreenLines[DebugDraw::kMaxLines];
unsigned gScreenLineCount = 0;

// With kMaxLines at 16384 the last line is taken at count 16382, so a full list holds 16383.
void Append(DebugLine* lines, unsigned& count, const DebugLine& line)
{
    // A list of kMaxLines triangles takes a line while two more still fit.
    if (count + 2 > DebugDraw::kMaxLines)
        return;
    lines[count++] = line;
}

// The vertices of the two lists as the device draws them: world lines with
// a normal and texture coordinates (0x152), screen lines pre-transformed
// (0x144). Each line is the degenerate triangle (start, start, end).
struct WorldVertex
{
    // Render casts the list's raw vertex memory to this struct, so the order and size of the
    // fields must match the list's format. The same holds for ScreenVertex.
    Vector3 mPosition;
    Vector3 mNormal;
    uint32_t mColour;
    float mU, mV;
};
struct ScreenVertex
{
    float mX, mY, mZ, mRhw;
    uint32_t mColour;
    float mU, mV;
};

// Calls fill(i) to write vertices 3i to 3i + 2, then points triangle i at them. It checks no
// bounds: the count must fit the list, which Append ensures.
template <typename Fill> void DrawList(Device3D* device, TriangleList& list, unsigned count, Fill fill)
{
    if (count == 0)
        return;
    for (unsigned i = 0; i < count; ++i)
    {
        fill(i);
        // The highest index is 3 * 16383 - 1 = 49148, which fits 16 bits; a larger kMaxLines could
        // break that.
        for (unsigned k = 0; k < 3; ++k)
            list.mTriangles[3 * i + k] = uint16_t(3 * i + k);
    }
    // The lists outlive the call, so both counts are set anew for each draw.
    list.mNumVertices = 3 * count;
    list.mNumTriangles = count;
    device->Render(&list);
}
} // namespace

void DebugDraw::AddLine(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour1, uint32_t colour2)
{
    Append(gLines, gLineCount, DebugLine{Vector3(x1, y1, z1), Vector3(x2, y2, z2), colour1, colour2});
}

// Both z arguments are ignored and stored as 0.
void DebugDraw::AddScreenLine(float x1, float y1, float, float x2, float y2, float, uint32_t colour1, uint32_t colour2)
{
    Append(gScreenLines, gScreenLineCount, DebugLine{Vector3(x1, y1, 0), Vector3(x2, y2, 0), colour1, colour2});
}

void DebugDraw::AddBox(const BoundingBox& box, uint32_t colour)
{
    Matrix identity;
    MatrixIdentity(&identity);
    AddTransformedBox(box, identity, colour);
}

void DebugDraw::AddTransformedBox(const BoundingBox& box, const Matrix& matrix, uint32_t colour)
{
    // The corners are moved first and joined afterwards, so the edges follow a rotated or sheared
    // box instead of its axis-aligned bounds.
    Vector3 corners[8];
    box.GetCorners(corners);
    for (Vector3& corner : corners)
    {
        Vector3 moved;
        Vec3TransformCoord(&moved, &corner, &matrix);
        corner = moved;
    }
    // GetCorners gives the top face 0..3, the bottom face 4..7; the four at
    // minimum y first, then maximum y, then the uprights.
    static const int kEdges[12][2] = {{4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 1}, {1, 2},
                                      {2, 3}, {3, 0}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : kEdges)
    {
        const Vector3& a = corners[edge[0]];
        const Vector3& b = corners[edge[1]];
        AddLine(a.x, a.y, a.z, b.x, b.y, b.z, colour, colour);
    }
}

// Takes nine floats, x, y and z for each of three points. The sides are queued one by one, so a
// nearly full list may keep only some of them.
void DebugDraw::AddTriangle(const float* p, uint32_t colour)
{
    AddLine(p[0], p[1], p[2], p[3], p[4], p[5], colour, colour);
    AddLine(p[3], p[4], p[5], p[6], p[7], p[8], colour, colour);
    AddLine(p[6], p[7], p[8], p[0], p[1], p[2], colour, colour);
}

void DebugDraw::AddScreenTriangle(const float* p, uint32_t colour)
{
    AddScreenLine(p[0], p[1], p[2], p[3], p[4], p[5], colour, colour);
    AddScreenLine(p[3], p[4], p[5], p[6], p[7], p[8], colour, colour);
    AddScreenLine(p[6], p[7], p[8], p[0], p[1], p[2], colour, colour);
}

void DebugDraw::AddCircle(float radius, const Vector3& centre, const Vector3& up, const Vector3& forward,
                          uint32_t colour)
{
    Matrix turn;
    // The angle is a full turn divided by 32. The up vector should be of unit length and
    // perpendicular to forward, or the points do not form a circle of the given radius.
    MatrixRotationAxis(&turn, &forward, 0.19634955f);
    Vector3 v = up;
    for (int i = 0; i < 32; ++i)
    {
        const Vector3 a = centre + v * radius;
        Vector3 next;
        Vec3TransformCoord(&next, &v, &turn);
        v = next;
        // Computed from the same v as the next line's start, so neighbouring lines meet exactly;
        // only the closing point can be off by rounding.
        const Vector3 b = centre + v * radius;
        AddLine(a.x, a.y, a.z, b.x, b.y, b.z, colour, colour);
    }
}

void DebugDraw::AddRectangle(const float* r, uint32_t colour)
{
    AddScreenLine(r[0], r[1], 0, r[2], r[1], 0, colour, colour);
    AddScreenLine(r[2], r[1], 0, r[2], r[3], 0, colour, colour);
    AddScreenLine(r[2], r[3], 0, r[0], r[3], 0, colour, colour);
    AddScreenLine(r[0], r[3], 0, r[0], r[1], 0, colour, colour);
}

unsigned DebugDraw::GetLineCount()
{
    return gLineCount;
}

// Points into the live array: read only GetLineCount() entries, and before Clear lets new lines
// overwrite them.
const DebugLine* DebugDraw::GetLines()
{
    return gLines;
}

unsigned DebugDraw::GetScreenLineCount()
{
    return gScreenLineCount;
}

const DebugLine* DebugDraw::GetScreenLines()
{
    return gScreenLines;
}

void DebugDraw::Render(Device3D* device)
{
    if (device == nullptr || (gLineCount == 0 && gScreenLineCount == 0))
        return;
    // Built on the first call that has something to draw, then kept for later frames.
    static TriangleList worldList(kMaxLines, 3 * kMaxLines, 0x152);
    static TriangleList screenList(kMaxLines, 3 * kMaxLines, 0x144);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    device->SetTextureStageColorOp(1, TextureOp::Disable);
    device->SetCullMode(CullMode::None);
    device->SetBlendMode(BlendMode::Default);
    device->Lighting(false);
    device->Alpha(true);
    Matrix identity;
    MatrixIdentity(&identity);
    // World lines are queued in world coordinates already, so they must not be moved again.
    device->SetTransformationWorld(identity);
    device->RenderWireframe();
    WorldVertex* world = reinterpret_cast<WorldVertex*>(worldList.mVertices);
    DrawList(device, worldList, gLineCount,
             [&](unsigned i)
             {
                 const DebugLine& line = gLines[i];
                 world[3 * i] = {line.mFrom, Vector3(0, 1, 0), line.mFromColour, 0, 0};
                 world[3 * i + 1] = world[3 * i];
                 world[3 * i + 2] = {line.mTo, Vector3(0, 1, 0), line.mToColour, 0, 0};
             });
    ScreenVertex* screen = reinterpret_cast<ScreenVertex*>(screenList.mVertices);
    DrawList(device, screenList, gScreenLineCount,
             [&](unsigned i)
             {
                 const DebugLine& line = gScreenLines[i];
                 screen[3 * i] = {line.mFrom.x, line.mFrom.y, 0, 1, line.mFromColour, 0, 0};
                 screen[3 * i + 1] = screen[3 * i];
                 screen[3 * i + 2] = {line.mTo.x, line.mTo.y, 0, 1, line.mToColour, 0, 0};
             });
    // Only the fill mode and alpha are set again here; shaders, texture, culling and lighting stay
    // as set above, so later drawing must choose its own.
    device->RenderSolid();
    device->Alpha(false);
}

void DebugDraw::Clear()
{
    gLineCount = 0;
    gScreenLineCount = 0;
}

float GetRandomTableValue(unsigned index)
{
    // The values k / 127 in the order k x 45 mod 128 (45 and 128 share no
    // factor, so every k appears once).
    const unsigned k = ((index % 128u) * 45u) % 128u;
    // Dividing by 127 makes both ends reachable: index 0 gives 0 and index 91 gives 1, as 91 x 45
    // = 4095 leaves 127. Index 3 gives 7 / 127.
    return float(k) / 127.0f;
}
