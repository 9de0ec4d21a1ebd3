#pragma once

#include <cstdint>

class Device3D;
class Terrain;
class TriangleList;

// The editor's ring of short white markers that shows where the playable
// level ends: one marker on every terrain sample of the square ring 64
// samples inside the terrain's edge. One process-wide line batch, rebuilt
// from the terrain every frame so that height edits show at once.
class BoundaryLines
{
public:
    static constexpr unsigned kMaxTriangles = 3584;
    // Samples between the terrain's edge and the ring.
    static constexpr int kInset = 64;

    static void Create();
    // Appends one marker, a degenerate triangle (p1, p1, p2) that the
    // wireframe draw shows as the segment p1-p2; dropped once the batch is
    // full.
    static void AddLine(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour1, uint32_t colour2);
    static void Rebuild(Terrain* terrain);
    static void Render(Device3D* device);
    static void Destroy();

    // The batch; null before Create and after Destroy.
    static TriangleList* GetBatch();
};
