/*
 * Turns one 8 x 8 cell piece of the terrain's sample layers into bounds, material flags, grass
 * tufts and the vertices of three render passes. The base pass writes to a fixed place in a shared
 * list, chosen by the patch's slot, mVisibilityID. The blend pass copies those vertices, so it
 * must run after the base pass for the same slot. Blend and grass vertices are appended behind
 * those already in their lists, so patches share the room there. GenerateDetails places the tufts
 * once, and ReheightDetails later moves them with the ground and shows or hides them.
 */
#include "world/terrainPatch.h"

#include "platform/graphics/triangleList.h"
#include "util/random.h"
#include "world/terrain.h"
#include "world/world.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace
{
// Two cells of 0.125 cover 0.25 of a tile's step of about 0.333. Starting 0.041 into the tile
// leaves a margin of about that width on both sides, which keeps the cells' coordinates off the
// neighbouring tiles.
constexpr float kTileStart = 0.041015625f;
constexpr float kTileStep = 0.3330078125f;
constexpr float kCellSize = 0.125f;

// Maps 1 to -1, 128 to exactly 0 and 255 to 1. Byte 0 comes out slightly below -1.
float DecodeUnit(uint8_t byte)
{
    return (float(byte) - 128.0f) / 127.0f;
}

Vector3 DecodeVector(const uint8_t* bytes)
{
    return Vector3(DecodeUnit(bytes[0]), DecodeUnit(bytes[1]), DecodeUnit(bytes[2]));
}

void SphereOfBox(const BoundingBox& box, Vector3* centre, float* radius)
{
    Vector3 half;
    box.GetCenterAndHalfSize(centre, &half);
    *radius = Vec3Length(&half);
}

uint32_t WithAlpha(uint32_t colour, uint32_t alpha)
{
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

// The atlas corner of a cell's material tile: odd samples use the second
// half of the tile, so a tile repeats every 2 x 2 cells.
void TileCoordinates(uint8_t material, uint32_t x, uint32_t z, float* u, float* v)
{
    *u = float(material % 3) * kTileStep + kTileStart + ((x & 1) ? kCellSize : 0.0f);
    *v = float(material / 3) * kTileStep + kTileStart + ((z & 1) ? kCellSize : 0.0f);
}

// The corners run c00, c10, c11, c01 and then the centre, the order in which RenderBase writes a
// cell's vertices. The centre lies half a cell, 0.0625, in from the first corner.
void SetCellCoordinates(TerrainVertex* cell, float u, float v)
{
    cell[0].mU = u;
    cell[0].mV = v;
    cell[1].mU = u + kCellSize;
    cell[1].mV = v;
    cell[2].mU = u + kCellSize;
    cell[2].mV = v + kCellSize;
    cell[3].mU = u;
    cell[3].mV = v + kCellSize;
    cell[4].mU = u + 0.0625f;
    cell[4].mV = v + 0.0625f;
}
} // namespace

TerrainPatch::TerrainPatch(Terrain* terrain, uint32_t column, uint32_t row)
    : mRadius(0.0f), mTerrainRadius(0.0f), mQueued(0), mTerrain(terrain), mColumn(column), mRow(row), mVisibilityID(-1),
      mPreviousVisibilityID(-1)
{
    // The x and z extents are final, but the heights of -10 to 10 are only a placeholder until
    // UpdateBounds reads the samples. Rows run towards negative z, so row 2 covers z from -48 to
    // -32.
    mBox.min = Vector3(16.0f * float(column), -10.0f, -16.0f * float(row) - 16.0f);
    mBox.max = Vector3(16.0f * float(column) + 16.0f, 10.0f, -16.0f * float(row));
    SphereOfBox(mBox, &mCenter, &mRadius);
    mTerrainBox = mBox;
    mTerrainCenter = mCenter;
    mTerrainRadius = mRadius;
    memset(mMaterialPresent, 0, sizeof(mMaterialPresent));
    mMaterialPresent[0] = 1;
    memset(static_cast<void*>(mDetails), 0, sizeof(mDetails));
    memset(mDetailColors, 0, sizeof(mDetailColors));
}

// Coordinates one past the far edge are allowed, since ClampedIndex folds them back onto the last
// sample. Material values above 8 become 8, because callers use the result as an index into arrays
// with one entry per material.
uint8_t TerrainPatch::MaterialAt(uint32_t x, uint32_t z) const
{
    const uint8_t material = mTerrain->mMaterials[mTerrain->ClampedIndex(x, z)];
    return material < Terrain::kNumMaterials ? material : Terrain::kNumMaterials - 1;
}

void TerrainPatch::UpdateBounds()
{
    const uint32_t sizeX = mTerrain->sizeX;
    const uint32_t sizeZ = mTerrain->sizeZ;
    mBox.min.x = 16.0f * float(mColumn);
    mBox.max.x = 16.0f * float(mColumn) + 16.0f;
    mBox.min.z = -16.0f * float(mRow) - 16.0f;
    mBox.max.z = -16.0f * float(mRow);
    const uint32_t x0 = 8 * mColumn;
    const uint32_t z0 = 8 * mRow;
    // The patch's last cells reach the first samples of the next patch, so a ninth column and row
    // are included where there is a next patch. With sizeX = 64, column 0 scans 0 to 8 and column
    // 7 scans 56 to 63.
    const uint32_t xEnd = x0 + 8 < sizeX - 1 ? x0 + 9 : x0 + 8;
    const uint32_t zEnd = z0 + 8 < sizeZ - 1 ? z0 + 9 : z0 + 8;
    int lowest = 32767;
    int highest = -32767;
    for (uint32_t z = z0; z < zEnd && z < sizeZ; ++z)
    {
        for (uint32_t x = x0; x < xEnd && x < sizeX; ++x)
        {
            const int h = mTerrain->RawHeight(x, z);
            if (h < lowest)
                lowest = h;
            if (h > highest)
                highest = h;
        }
    }
    mBox.min.y = float(lowest) * 0.01f;
    mBox.max.y = float(highest) * 0.01f;
    SphereOfBox(mBox, &mCenter, &mRadius);
    mTerrainBox = mBox;
    mTerrainRadius = mRadius;
    mTerrainCenter = mCenter;
}

void TerrainPatch::ComputeNormals()
{
    mTerrain->ComputeNormals(8 * mColumn, 8 * mRow, 8 * mColumn + 8, 8 * mRow + 8);
}

// Flags are only set here, not cleared, so a set flag means that the material has been met at some
// time, not that it is still there. The ninth column and row count because the last cells use them
// as corners.
void TerrainPatch::UpdateMaterialFlags()
{
    const uint32_t x0 = 8 * mColumn;
    const uint32_t z0 = 8 * mRow;
    const uint32_t xEnd = x0 + 9 < mTerrain->sizeX ? x0 + 9 : mTerrain->sizeX;
    const uint32_t zEnd = z0 + 9 < mTerrain->sizeZ ? z0 + 9 : mTerrain->sizeZ;
    for (uint32_t z = z0; z < zEnd; ++z)
    {
        for (uint32_t x = x0; x < xEnd; ++x)
        {
            mMaterialPresent[MaterialAt(x, z)] = 1;
        }
    }
}

void TerrainPatch::GenerateDetails()
{
    // Details take the world's light at load time; without a world they
    // keep the palette colours as they are.
    float ambience[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float light[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (const World* world = mTerrain->GetWorld())
    {
        memcpy(ambience, world->mSkyDome.mAmbience, sizeof(ambience));
        memcpy(light, world->mSkyDome.mLightColor, sizeof(light));
    }
    for (unsigned i = 0; i < kNumDetails; ++i)
    {
        TerrainDetail& detail = mDetails[i];
        // Separate statements fix the order of the draws, which the arguments of a single call
        // would not. All five draws of a tuft are made whatever the ground is, so painting does
        // not shift the random sequence for later tufts.
        const int a = Rand15();
        const int b = Rand15();
        const int c = Rand15();
        const float theta = float(Rand15()) * 3.14159265f / 32768.0f;
        const Vector3 p(16.0f * float(mColumn) + float(a) / 2048.0f, 0.0f, -16.0f * float(mRow) - float(b) / 2048.0f);
        const Vector3 direction(std::sin(theta), 0.0f, std::cos(theta));
        // For draws of 0 to 32767 the size runs from 0.75 to just under 1.5. Half a turn of theta
        // is enough, because the tuft reaches equally far from p in both directions.
        float size = 0.75f + float(c) * 3.0f / 131072.0f;
        detail.mA = p + direction * size;
        detail.mB = p - direction * size;
        const int cell = Rand15() / 2048;
        // Picks one of 4 x 4 pictures: cell 6 gives u = 0.5 and v = 0.25.
        detail.mU = float(cell % 4) * 0.25f;
        detail.mV = float(cell / 4) * 0.25f;
        // Samples are 2 units apart and z runs negative, so p at x = 19, z = -5 gives sample (9,
        // 2).
        const uint32_t sx = uint32_t(p.x / 2.0f);
        const uint32_t sz = uint32_t(-p.z / 2.0f);
        // Only a tuft on grass is drawn; the others keep their place for
        // ReheightDetails, which finds their height when grass is painted
        // under them, so the ground is not looked up for them here.
        const bool onGrass = MaterialAt(sx, sz) == 1;
        if (onGrass)
        {
            mTerrain->GetHeight(&detail.mA, &detail.mA.y);
            mTerrain->GetHeight(&detail.mB, &detail.mB.y);
        }
        // An end may lie beyond the grid; GetHeight then leaves its y at the 0 set above, which
        // passes this test. A tuft with an end below height 0 is hidden.
        if (onGrass && detail.mA.y >= 0.0f && detail.mB.y >= 0.0f)
        {
            float colour[4];
            ToColorF(mTerrain->mPalette[mTerrain->mColors[mTerrain->ClampedIndex(sx, sz)]], colour);
            for (int k = 0; k < 3; ++k)
            {
                // The sum is clamped so that the light can darken the palette colour but not lift
                // a channel above 1, the upper limit of what ToColorARGB accepts.
                float lit = ambience[k] + light[k];
                lit = lit < 0.0f ? 0.0f : (lit > 1.0f ? 1.0f : lit);
                colour[k] *= lit;
            }
            colour[3] *= ambience[3];
            mDetailColors[i] = ToColorARGB(colour[0], colour[1], colour[2], colour[3]);
        }
        else
        {
            // The sign of mSize is the visibility flag: RenderGrass skips negative sizes, while
            // the magnitude survives for ReheightDetails to restore.
            size = -size;
        }
        detail.mSize = size;
    }
}

void TerrainPatch::ReheightDetails()
{
    for (unsigned i = 0; i < kNumDetails; ++i)
    {
        TerrainDetail& detail = mDetails[i];
        mTerrain->GetHeight(&detail.mA, &detail.mA.y);
        mTerrain->GetHeight(&detail.mB, &detail.mB.y);
        // The ends were placed at equal distances either side of p, so their middle gives the
        // tuft's original place back without storing it.
        const Vector3 middle = (detail.mA + detail.mB) * 0.5f;
        uint32_t sx, sz;
        const bool onGrid = mTerrain->WorldToSample(middle, &sx, &sz);
        const float magnitude = std::fabs(detail.mSize);
        if (onGrid && detail.mA.y >= 0.0f && detail.mB.y >= 0.0f && MaterialAt(sx, sz) == 1)
        {
            detail.mSize = magnitude;
            mDetailColors[i] = mTerrain->mPalette[mTerrain->mColors[mTerrain->SampleIndex(sx, sz)]];
        }
        else
        {
            detail.mSize = -magnitude;
        }
    }
}

void TerrainPatch::ReleaseSlot()
{
    if (mVisibilityID == -1)
    {
        return;
    }
    // The slot table and mVisibilityID must change together. The entry is cleared first, while the
    // ID still names it; the second line keeps the old number in mPreviousVisibilityID.
    mTerrain->mSlots[mVisibilityID] = nullptr;
    mPreviousVisibilityID = mVisibilityID;
    mQueued = 0;
    mVisibilityID = -1;
}

void TerrainPatch::Render(int pass)
{
    // The passes write straight through the lists' vertex pointers, so the lists must exist before
    // one of them runs.
    mTerrain->CreateGeometryLists();
    switch (pass)
    {
    case 0:
        RenderBase();
        break;
    case 1:
        RenderBlend();
        break;
    case 2:
        RenderGrass();
        break;
    default:
        break;
    }
}

void TerrainPatch::RenderBase()
{
    assert(mVisibilityID != -1 && "mVisibilityID != -1");
    // The assert vanishes in builds with NDEBUG, so this test is what then keeps a patch without a
    // valid slot from writing outside the list.
    if (mVisibilityID < 0 || mVisibilityID >= int32_t(Terrain::kNumSlots))
    {
        return;
    }
    const Terrain& terrain = *mTerrain;
    // A slot holds 64 cells of 5 vertices, which is 320, so slot 2 starts at vertex 640. The 96
    // slots together fill 30720 vertices, exactly kListVertices.
    TerrainVertex* vertices = reinterpret_cast<TerrainVertex*>(terrain.mBaseList->mVertices) +
                              Terrain::kVerticesPerSlot * unsigned(mVisibilityID);
    const bool walkableColours = terrain.mShowWalkable;
    // Cells must be written row by row, since RenderBlend finds cell k at vertex 5 * k of the
    // slot.
    for (uint32_t z = 8 * mRow; z < 8 * mRow + 8; ++z)
    {
        for (uint32_t x = 8 * mColumn; x < 8 * mColumn + 8; ++x)
        {
            TerrainVertex* cell = vertices;
            vertices += 5;
            const uint32_t cornerX[4] = {x, x + 1, x + 1, x};
            const uint32_t cornerZ[4] = {z, z, z + 1, z + 1};
            // Starts above the highest value MaterialAt returns, so the first corner replaces it.
            // The base pass draws the whole cell with the lowest material among its corners.
            uint8_t smallest = Terrain::kNumMaterials;
            Vector3 normalSum, tangentSum, positionSum;
            float shadowSum = 0.0f;
            unsigned channelSum[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k)
            {
                const uint32_t sample = terrain.ClampedIndex(cornerX[k], cornerZ[k]);
                TerrainVertex& v = cell[k];
                // Only the sample index is clamped, not the position. With sizeX = 64, the corner
                // at x = 64 stands at world x 128 with the height of column 63, so the last cell
                // keeps its full width.
                v.mPosition =
                    Vector3(2.0f * float(cornerX[k]), terrain.mHeights[sample] * 0.01f, -2.0f * float(cornerZ[k]));
                v.mNormal = DecodeVector(terrain.mNormals + 3 * size_t(sample));
                v.mTangent = DecodeVector(terrain.mTangents + 3 * size_t(sample));
                v.mShadow = terrain.mShadows[sample];
                if (walkableColours)
                    v.mColor = terrain.mWalkable[sample] != 0 ? 0xFFFFFFFFu : 0xFFFF0000u;
                else
                    v.mColor = terrain.mPalette[terrain.mColors[sample]];
                const uint8_t material = MaterialAt(cornerX[k], cornerZ[k]);
                if (material < smallest)
                    smallest = material;
                positionSum += v.mPosition;
                normalSum += v.mNormal;
                tangentSum += v.mTangent;
                shadowSum += v.mShadow;
                channelSum[0] += v.mColor & 0xFF;
                channelSum[1] += (v.mColor >> 8) & 0xFF;
                channelSum[2] += (v.mColor >> 16) & 0xFF;
            }
            TerrainVertex& centre = cell[4];
            centre.mPosition = positionSum * 0.25f;
            // Normalizing the sum gives the mean direction, so no division by four is needed
            // first.
            Vec3Normalize(&centre.mNormal, &normalSum);
            Vec3Normalize(&centre.mTangent, &tangentSum);
            centre.mShadow = shadowSum * 0.25f;
            // Channels are averaged one by one, as adding whole colours would carry from one into
            // the next. The division truncates: 255, 255, 255 and 0 give 191. Alpha is set to
            // full.
            centre.mColor =
                0xFF000000u | ((channelSum[2] / 4) << 16) | ((channelSum[1] / 4) << 8) | (channelSum[0] / 4);
            float u, v;
            TileCoordinates(smallest, x, z, &u, &v);
            SetCellCoordinates(cell, u, v);
        }
    }
}

void TerrainPatch::RenderBlend()
{
    assert(mVisibilityID != -1 && "mVisibilityID != -1");
    if (mVisibilityID < 0 || mVisibilityID >= int32_t(Terrain::kNumSlots))
    {
        return;
    }
    const Terrain& terrain = *mTerrain;
    TriangleList* blend = terrain.mBlendList;
    const TerrainVertex* base = reinterpret_cast<const TerrainVertex*>(terrain.mBaseList->mVertices) +
                                Terrain::kVerticesPerSlot * unsigned(mVisibilityID);
    TerrainVertex* out = reinterpret_cast<TerrainVertex*>(blend->mVertices);
    unsigned k = 0;
    for (uint32_t z = 8 * mRow; z < 8 * mRow + 8; ++z)
    {
        for (uint32_t x = 8 * mColumn; x < 8 * mColumn + 8; ++x, ++k)
        {
            const uint8_t corners[4] = {MaterialAt(x, z), MaterialAt(x + 1, z), MaterialAt(x + 1, z + 1),
                                        MaterialAt(x, z + 1)};
            bool present[Terrain::kNumMaterials] = {};
            unsigned distinct = 0;
            for (uint8_t m : corners)
            {
                if (!present[m])
                {
                    present[m] = true;
                    ++distinct;
                }
            }
            // A cell of one material is already complete in the base pass. Skipping it also means
            // that no material below can own all four corners, which the centre's alpha relies on.
            if (distinct < 2)
            {
                continue;
            }
            for (uint8_t m = 0; m < Terrain::kNumMaterials; ++m)
            {
                // Cells take 5 vertices, so counting from zero the last one that passes starts at
                // 30710 and ends exactly at the limit of 30715.
                if (!present[m] || blend->mNumVertices >= Terrain::kBlendVertexLimit)
                {
                    continue;
                }
                TerrainVertex* cell = out + blend->mNumVertices;
                // Copying the base vertices puts the layer on exactly the same surface; only
                // texture coordinates and alpha differ.
                memcpy(static_cast<void*>(cell), base + 5 * k, 5 * sizeof(TerrainVertex));
                float u, v;
                TileCoordinates(m, x, z, &u, &v);
                SetCellCoordinates(cell, u, v);
                unsigned count = 0;
                for (int c = 0; c < 4; ++c)
                {
                    const bool mine = corners[c] == m;
                    count += mine ? 1 : 0;
                    cell[c].mColor = WithAlpha(cell[c].mColor, mine ? 255 : 0);
                }
                // The centre's alpha follows the share of corners with this material: 64, 128 or
                // 192 for one, two or three. Four would give 256, which WithAlpha's shift would
                // turn into 0.
                cell[4].mColor = WithAlpha(cell[4].mColor, 64 * count);
                blend->mNumVertices += 5;
            }
        }
    }
    // Computed from the whole list, not just this patch's part: each 5 vertices form four
    // triangles round a centre.
    blend->mNumTriangles = (blend->mNumVertices / 5) * 4;
}

void TerrainPatch::RenderGrass()
{
    const Terrain& terrain = *mTerrain;
    // The distance is level and measured from the patch's first corner, not its centre. Row 2
    // begins at z = -32, so dz adds 32: a viewer at z = -40 is 8 units away along z.
    const float dx = terrain.mViewerPosition.x - 16.0f * float(mColumn);
    const float dz = terrain.mViewerPosition.z + 16.0f * float(mRow);
    if (!(std::sqrt(dx * dx + dz * dz) <= kGrassDistance))
    {
        return;
    }
    TriangleList* grass = terrain.mGrassList;
    GrassVertex* out = reinterpret_cast<GrassVertex*>(grass->mVertices);
    for (unsigned i = 0; i < kDrawnDetails; ++i)
    {
        // Tufts take 4 vertices, so counting from zero the last one starts at 29996 and brings the
        // list to 30000.
        if (grass->mNumVertices > Terrain::kGrassVertexLimit)
        {
            break;
        }
        const TerrainDetail& detail = mDetails[i];
        const float s = detail.mSize;
        if (!(s >= 0.0f))
        {
            continue;
        }
        // The top edge is opaque and the bottom edge clear, so a tuft fades out where it meets the
        // ground.
        const uint32_t opaque = WithAlpha(mDetailColors[i], 255);
        const uint32_t clear = WithAlpha(mDetailColors[i], 0);
        GrassVertex* quad = out + grass->mNumVertices;
        // Top A, top B, bottom B, bottom A. The size serves twice: the quad is s high and 2 * s
        // wide on level ground.
        quad[0] = {Vector3(detail.mA.x, detail.mA.y + s, detail.mA.z), opaque, detail.mU, detail.mV};
        quad[1] = {Vector3(detail.mB.x, detail.mB.y + s, detail.mB.z), opaque, detail.mU + 0.25f, detail.mV};
        quad[2] = {detail.mB, clear, detail.mU + 0.25f, detail.mV + 0.25f};
        quad[3] = {detail.mA, clear, detail.mU, detail.mV + 0.25f};
        grass->mNumVertices += 4;
    }
    grass->mNumTriangles = grass->mNumVertices / 2;
}
