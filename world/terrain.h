#pragma once

#include "util/array.h"
#include "util/math/vector3.h"

#include <cstdint>

class Device3D;
class File;
class IndexBuffer;
class Texture;
class TerrainPatch;
class TriangleList;
class VertexBuffer;
class World;
struct Ray;

// The best hit of a terrain pick so far: the cell, which of its two
// triangles, and the squared distance from the ray's origin.
struct TerrainHit
{
    // Hits farther than about 10.4 thousand units are never taken.
    static constexpr float kFarthest = 1.089e8f;
    int32_t mCellX = -1;
    int32_t mCellZ = -1;
    int32_t mTriangle = -1;
    float mBestDistanceSquared = kFarthest;
    bool mHit = false;
};

// A colour as 0xAARRGGBB.
typedef uint32_t ColorARGB;

// Red, green, blue and alpha of 0xAARRGGBB, each byte / 255, written to out
// in that order.
void ToColorF(ColorARGB colour, float* out);
// Each channel truncate(value x 255), 255 at 255 or more; inputs 0 to 1.
ColorARGB ToColorARGB(float red, float green, float blue, float alpha);

// The height field of one level: samples 2 world units apart, each with a
// height, a material, a palette colour index and a walkable flag, cut into
// patches of 8 x 8 cells. Sample (x, z) lies at world (2x, height, -2z), and
// every layer is a flat array indexed x + z * sizeX.
//
// heightMap.hm is outside input (levels are downloaded and hand-edited), so
// the reader checks every count and length against the file before it
// allocates or copies anything.
class Terrain
{
public:
    // The patch counts the reader accepts on each axis: the editor makes
    // levels of up to this size.
    static constexpr uint32_t kMaxPatches = 128;
    // Materials 0 to 8: the tiles of the 3 x 3 material atlas.
    static constexpr uint8_t kNumMaterials = 9;
    // Render slots of the shared geometry lists.
    static constexpr unsigned kNumSlots = 96;
    static constexpr unsigned kVerticesPerSlot = 320;
    static constexpr unsigned kListTriangles = 0x6000;
    static constexpr unsigned kListVertices = 0x7800;
    static constexpr uint32_t kTerrainVertexFormat = 0x310252;
    static constexpr uint32_t kGrassVertexFormat = 0x142;
    // Blend layers stop once this many vertices are used; grass details stop
    // once more than kGrassVertexLimit are.
    static constexpr unsigned kBlendVertexLimit = 30715;
    static constexpr unsigned kGrassVertexLimit = 29996;

    explicit Terrain(World* world);
    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // Sets the counts, allocates every layer for the samples (all zero, so
    // a file that lacks a chunk leaves a defined layer) and makes the
    // patches. Anything made before is freed first.
    void Create(uint32_t patchesX, uint32_t patchesZ);
    // The three geometry lists with their fixed index patterns, made once
    // by the first of CreateGraphics and a patch build: a server world never
    // draws, so its terrain does not carry them.
    void CreateGeometryLists();
    // Reads levelPath + "/heightMap.hm" through the storage library. The
    // patches' grass tufts are left to the caller (TerrainPatch::
    // GenerateDetails): they take the level's light, which comes after the
    // height map, and making them twice was the largest part of a load.
    bool Load(const char* levelPath);
    // Either file layout; false, with a log line, for anything else or for a
    // file whose counts or lengths do not fit.
    bool Read(File* file);
    // Writes the current layout to mLevelPath + "/heightMap.hm".
    bool Save();
    // The whole file Save writes (52 + 5N bytes) into bytes.
    void Serialize(Array<uint8_t>& bytes) const;

    // Height of one sample in world units; asserts x < sizeX and z < sizeZ.
    float GetSampleHeight(uint32_t x, uint32_t z) const;
    // The sample under a point; both are written, true only on the grid.
    bool WorldToSample(const Vector3& position, uint32_t* x, uint32_t* z) const;
    // Bilinear ground height; false, height untouched, off the grid.
    bool GetHeight(const Vector3* position, float* height) const;
    // Bilinear walkable value above 0.5; false off the grid.
    bool IsWalkable(const Vector3& position) const;

    TerrainPatch* GetPatch(uint32_t column, uint32_t row) const;
    TerrainPatch* GetPatchAt(const Vector3& position) const;
    // The patches covering a rectangle of samples (both ends inclusive),
    // row by row, in a list this call refills.
    Array<TerrainPatch*>& GetPatchesInRegion(uint32_t x0, uint32_t z0, uint32_t x1, uint32_t z1);
    // Gives back the render slots of the patches over a rectangle of samples.
    void InvalidateRegion(uint32_t x0, uint32_t z0, uint32_t x1, uint32_t z1);

    void ComputeNormals(uint32_t x0, uint32_t z0, uint32_t x1, uint32_t z1);
    // The shadow layer of the columns [xFrom, xTo) over all rows.
    void ComputeShadows(uint32_t xFrom, uint32_t xTo, const Vector3& lightDirection);

    // The two picking triangles of a cell, nine floats each.
    void GetCellTriangles(uint32_t x, uint32_t z, float* triangleA, float* triangleB) const;
    // The four corners of a cell (c00, c10, c11, c01) then its centre.
    void GetCellQuad(uint32_t x, uint32_t z, float* out) const;

    // Picking. True when the segment from from toward to meets the ground;
    // hitPoint is then the nearest hit found (untouched on a miss). Only the
    // cells along the segment are tested, and the walk stops at the first
    // step that hits.
    bool PickRay(Vector3 from, Vector3 to, Vector3* hitPoint);
    // Tests the ray against the two triangles of a cell and keeps a nearer
    // hit in the record; cells off the grid are ignored. scratch holds 18
    // floats.
    void TestCellHit(uint32_t x, uint32_t z, const Ray& ray, TerrainHit& hit, float* scratch) const;
    // The patches the segment crosses, in walking order, possibly repeated,
    // in a list that the next call refills.
    Array<TerrainPatch*>& GetPatchesAlongSegment(Vector3 from, Vector3 to);

    // The map texture, the buffers, the base index pattern (client and
    // editor worlds).
    void CreateGraphics(Device3D* device);
    // Device-lost callback of both vertex buffers: writes them again.
    static void RefillBuffers(VertexBuffer* buffer);

    // Sample helpers for the geometry code.
    uint32_t SampleIndex(uint32_t x, uint32_t z) const { return x + z * sizeX; }
    int16_t RawHeight(uint32_t x, uint32_t z) const { return mHeights[SampleIndex(x, z)]; }
    // The sample index with the far-edge clamping rule.
    uint32_t ClampedIndex(uint32_t x, uint32_t z) const
    {
        return (x < sizeX ? x : sizeX - 1) + (z < sizeZ ? z : sizeZ - 1) * sizeX;
    }
    World* GetWorld() const { return mWorld; }

    ColorARGB mPalette[256];
    char* mLevelPath;
    char* mDiffuseTextureName;
    char* mNormalTextureName;
    char* mSpecularTextureName;
    Texture* mDiffuseTexture;
    Texture* mNormalTexture;
    Texture* mMapTexture;
    TriangleList* mBaseList;
    TriangleList* mBlendList;
    TriangleList* mGrassList;
    // A second name of the base list (the base list owns it).
    TriangleList* mTerrainList;

    uint32_t mPatchesX;
    uint32_t mPatchesZ;
    uint32_t sizeX;
    uint32_t sizeZ;
    Array<TerrainPatch*> mPatches;
    Array<TerrainPatch*> mRegionPatches;
    Array<TerrainPatch*> mSegmentPatches;

    int16_t* mHeights;
    uint8_t* mMaterials;
    uint8_t* mColors;
    uint8_t* mWalkable;
    uint8_t* mNormals;
    uint8_t* mTangents;
    float* mShadows;

    World* mWorld;

    TerrainPatch* mSlots[kNumSlots];
    Array<TerrainPatch*> mBuildList;
    // What the renderer sets before it builds a frame's geometry: the camera
    // position (grass is drawn within 80 units of it) and whether the editor
    // shows walkability instead of the palette colours.
    Vector3 mViewerPosition;
    bool mShowWalkable;

    IndexBuffer* mBaseIndexBuffer;
    IndexBuffer* mBlendIndexBuffer;
    VertexBuffer* mVertexBuffer;
    IndexBuffer* mGrassIndexBuffer;
    VertexBuffer* mGrassVertexBuffer;

private:
    // The device the textures and buffers were made on (none before
    // CreateGraphics).
    Device3D* mDevice;

    void Destroy();
    bool ReadCurrentLayout(File* file, unsigned fileSize);
    bool ReadOldLayout(File* file, unsigned fileSize);
    // The height of the sample with the clamping rule, in world units.
    float ClampedHeight(uint32_t x, uint32_t z) const { return mHeights[ClampedIndex(x, z)] * 0.01f; }
    void Corner(uint32_t x, uint32_t z, float* out) const;
};
