#pragma once

#include "util/array.h"
#include "util/boundingBox.h"
#include "util/math/vector3.h"

#include <cstdint>

class Terrain;
class WorldObject;

// The vertex of the base and blend geometry (52 bytes).
struct TerrainVertex
{
    Vector3 mPosition;
    Vector3 mNormal;
    uint32_t mColor;
    Vector3 mTangent;
    float mU;
    float mV;
    float mShadow;
};
static_assert(sizeof(TerrainVertex) == 52, "a terrain vertex is 52 bytes");

// The vertex of the grass geometry (24 bytes).
struct GrassVertex
{
    Vector3 mPosition;
    uint32_t mColor;
    float mU;
    float mV;
};
static_assert(sizeof(GrassVertex) == 24, "a grass vertex is 24 bytes");

// A grass tuft: a vertical quad on the segment A-B, size units high, with
// cell (u, v) of the 4 x 4 grass atlas. A negative size hides it.
struct TerrainDetail
{
    Vector3 mA;
    Vector3 mB;
    float mU;
    float mV;
    float mSize;
};
static_assert(sizeof(TerrainDetail) == 36, "a terrain detail is 36 bytes");

// 8 x 8 cells of the terrain (16 x 16 world units): bounds, the objects
// filed in it, grass details and a render slot in the terrain's shared
// geometry lists.
class TerrainPatch
{
public:
    static constexpr unsigned kNumDetails = 300;
    static constexpr unsigned kDrawnDetails = 250;
    static constexpr float kGrassDistance = 80.0f;

    TerrainPatch(Terrain* terrain, uint32_t column, uint32_t row);

    void UpdateBounds();
    void ComputeNormals();
    void UpdateMaterialFlags();
    void GenerateDetails();
    void ReheightDetails();
    void ReleaseSlot();
    // Writes the geometry of pass 0 (base), 1 (blend layers) or 2 (grass).
    void Render(int pass);

    BoundingBox mBox;
    BoundingBox mTerrainBox;
    float mRadius;
    Vector3 mCenter;
    float mTerrainRadius;
    Vector3 mTerrainCenter;
    uint8_t mQueued;
    Terrain* mTerrain;
    uint8_t mMaterialPresent[9];
    uint32_t mColumn;
    uint32_t mRow;
    int32_t mVisibilityID;
    int32_t mPreviousVisibilityID;
    TerrainDetail mDetails[kNumDetails];
    uint32_t mDetailColors[kNumDetails];
    Array<WorldObject*> mObjects;
    Array<WorldObject*> mShadowCasters;
    // Seen in this frame and in the one before (the renderer's visible set).
    bool mVisible = false;
    bool mWasVisible = false;

private:
    void RenderBase();
    void RenderBlend();
    void RenderGrass();
    // The material of a sample, read as 0..8 whatever the layer holds.
    uint8_t MaterialAt(uint32_t x, uint32_t z) const;
};
