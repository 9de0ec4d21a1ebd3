/*
 * Builds and draws a ring of upright line markers over the terrain from one batch shared by the
 * whole process. Create must run first, since the other calls do nothing without the batch.
 * Rebuild empties the batch and refills it through AddLine, and Render then draws whatever it
 * holds.
 */
#include "world/boundaryLines.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"
#include "util/math/matrix.h"
#include "world/terrain.h"

#include <cassert>
#include <cstring>

namespace
{
TriangleList* gBoundaryBatch = nullptr;

// Position, normal, colour and one texture-coordinate pair: 36 bytes.
constexpr uint32_t kBatchFormat = 0x152;
constexpr uint32_t kWhite = 0xFFFFFFFF;

void WriteVertex(uint8_t* vertex, float x, float y, float z, uint32_t colour)
{
    const float position[3] = {x, y, z};
    const float normal[3] = {0.0f, 1.0f, 0.0f};
    const float uv[2] = {0.0f, 0.0f};
    // The offsets follow from the field sizes: 12 bytes of position, 12 of normal, 4 of colour and
    // 8 of texture coordinates, which makes the 36 that Create asserts.
    memcpy(vertex, position, sizeof(position));
    memcpy(vertex + 12, normal, sizeof(normal));
    memcpy(vertex + 24, &colour, sizeof(colour));
    memcpy(vertex + 28, uv, sizeof(uv));
}
} // namespace

TriangleList* BoundaryLines::GetBatch()
{
    return gBoundaryBatch;
}

void BoundaryLines::Create()
{
    if (gBoundaryBatch == nullptr)
    {
        gBoundaryBatch = new TriangleList(kMaxTriangles, 3 * kMaxTriangles, kBatchFormat);
        assert(gBoundaryBatch->mVertexStride == 36 && "a border vertex is 36 bytes");
    }
}

void BoundaryLines::AddLine(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour1,
                            uint32_t colour2)
{
    TriangleList* batch = gBoundaryBatch;
    if (batch == nullptr || batch->mNumTriangles + 2 > batch->mMaxTriangles ||
        batch->mNumVertices + 3 > batch->mMaxVertices)
    {
        return;
    }
    const unsigned d = batch->mNumVertices;
    uint16_t* indices = batch->mTriangles + 3 * batch->mNumTriangles;
    // Indices are 16 bits wide, which is enough because the batch holds at most 3 * 3584 = 10752
    // vertices.
    indices[0] = uint16_t(d);
    indices[1] = uint16_t(d + 1);
    indices[2] = uint16_t(d + 2);
    uint8_t* vertices = batch->mVertices + size_t(d) * batch->mVertexStride;
    WriteVertex(vertices, x1, y1, z1, colour1);
    WriteVertex(vertices + batch->mVertexStride, x1, y1, z1, colour1);
    WriteVertex(vertices + 2 * batch->mVertexStride, x2, y2, z2, colour2);
    ++batch->mNumTriangles;
    batch->mNumVertices = d + 3;
}

void BoundaryLines::Rebuild(Terrain* terrain)
{
    if (gBoundaryBatch == nullptr)
    {
        return;
    }
    // The counts are reset before the terrain is checked, so losing the terrain leaves an empty
    // batch that Render skips.
    gBoundaryBatch->mNumTriangles = 0;
    gBoundaryBatch->mNumVertices = 0;
    if (terrain == nullptr || terrain->mHeights == nullptr)
    {
        return;
    }
    // With signed sizes, a terrain of 128 samples or fewer along an axis gives an empty loop and
    // no ring.
    const int sizeX = int(terrain->sizeX);
    const int sizeZ = int(terrain->sizeZ);
    for (int i = kInset; i < sizeZ - kInset; ++i)
    {
        for (int j = kInset; j < sizeX - kInset; ++j)
        {
            // On a 256 by 256 terrain the loops run from 64 to 191, and only samples with a row or
            // column of 64 or 191 pass, which makes 4 * 128 - 4 = 508 markers.
            if (i == kInset || i == sizeZ - kInset - 1 || j == kInset || j == sizeX - kInset - 1)
            {
                // Heights are stored in hundredths and samples lie 2 units apart, with rows
                // running towards negative z. Column 100 of row 64 with a stored 250 gives a
                // marker at (200, -128) from height 2.5 to 3.5.
                const float h = float(terrain->mHeights[size_t(i) * size_t(sizeX) + size_t(j)]) * 0.01f;
                AddLine(2.0f * float(j), h, -2.0f * float(i), 2.0f * float(j), h + 1.0f, -2.0f * float(i), kWhite,
                        kWhite);
            }
        }
    }
}

void BoundaryLines::Render(Device3D* device)
{
    if (gBoundaryBatch == nullptr || gBoundaryBatch->mNumVertices == 0 || device == nullptr)
    {
        return;
    }
    Matrix identity;
    MatrixIdentity(&identity);
    device->SetTexture(0, nullptr);
    device->SetTextureStageColorOp(1, 6);
    device->SetCullMode(3);
    device->Lighting(false);
    device->Alpha(true);
    // The vertices are already in world space.
    device->SetTransformationWorld(identity);
    device->RenderWireframe();
    device->Render(gBoundaryBatch);
    // Fill mode and alpha are switched back here; the texture, cull mode, lighting and world
    // transform stay as set above.
    device->RenderSolid();
    device->Alpha(false);
}

void BoundaryLines::Destroy()
{
    delete gBoundaryBatch;
    gBoundaryBatch = nullptr;
}
