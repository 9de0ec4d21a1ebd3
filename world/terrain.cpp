/*
 * Holds a height-field terrain as flat per-sample layers and serves files, world queries, lighting
 * data and device buffers from them. Create allocates the grid; both file readers call it once
 * their input is checked, and the queries index its layers. Samples lie two units apart, rows run
 * toward negative world z, and eight by eight samples make a patch. CreateGraphics needs a created
 * grid and makes buffers beside triangle lists kept in memory, from which RefillBuffers restores
 * them after a device loss. Destroy drops the grid and the lists but leaves buffers and textures
 * to the destructor.
 */
#include "world/terrain.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/indexBuffer.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/vertexBuffer.h"
#include "platform/storage/storage.h"
#include "platform/system/debug.h"
#include "platform/system/lock.h"
#include "util/file.h"
#include "util/log.h"
#include "util/string.h"
#include "world/editorLevelFiles.h"
#include "world/levelEditor.h"
#include "world/terrainPatch.h"
#include "world/terrainTextures.h"
#include "world/world.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// The terrains that have device buffers, so that the device-lost callback,
// which names only the buffer, finds the terrain to refill it from. Client and
// editor terrains make buffers; server worlds on their own threads make and
// destroy terrains beside them, so the list is locked and never filled by
// them. It is never destroyed: a terrain may end after the program's statics.
struct GraphicsTerrains
{
    RecursiveLock mLock;
    Array<Terrain*> mTerrains;
};

GraphicsTerrains& GetGraphicsTerrains()
{
    // The first call makes the list; the language lets just one thread do so while others wait.
    static GraphicsTerrains* terrains = new GraphicsTerrains;
    return *terrains;
}

// The two tags differ only in letter case, so they have to be compared exactly.
const char kCurrentMagic[4] = {'M', 'L', 'H', 'M'};
const char kOldMagic[4] = {'m', 'l', 'h', 'm'};
// The tag of 4 bytes plus four 32-bit numbers: version, patches along x, patches along z and chunk
// count.
constexpr unsigned kCurrentHeaderSize = 20;
// ReadOldLayout reads the tag and two patch counts, 12 bytes, and skips the rest of this header.
constexpr unsigned kOldHeaderSize = 1036;

// Stores the lowest byte first whatever the machine's byte order, and moves the caller's pointer
// on by four: 0x01020304 becomes 04 03 02 01.
void PutUInt(uint8_t*& out, uint32_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value >> 16);
    out[3] = uint8_t(value >> 24);
    out += 4;
}

// truncate(value) toward zero as the unsigned sample or patch number that a
// grid compares with its size; NaN and values far off the grid give a number
// that no grid has.
uint32_t TruncateToGrid(float value)
{
    // The step through int64_t keeps negative values defined: -1.5 becomes -1 and then 0xFFFFFFFF.
    // A value such as -0.5 truncates to 0, so a strip less than one sample wide outside the grid
    // still counts as its first sample.
    if (value > -2147483648.0f && value < 4294967296.0f)
    {
        return uint32_t(int64_t(value));
    }
    return 0xFFFFFFFFu;
}

// Maps -1, 0 and 1 to 1, 128 and 255. The component must lie within -1 to 1, as those of a
// normalized vector do, or the byte would wrap.
uint8_t EncodeUnit(float component)
{
    return uint8_t(int(component * 127.0f + 128.0f));
}

Vector3 Normalized(const Vector3& v)
{
    Vector3 out;
    Vec3Normalize(&out, &v);
    return out;
}
} // namespace

// Writes red, green, blue, alpha, although alpha is the top byte of the packed colour: 0xFF800000
// gives about 0.502, 0, 0, 1.
void ToColorF(ColorARGB colour, float* out)
{
    out[0] = float((colour >> 16) & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float(colour & 0xFF) / 255.0f;
    out[3] = float((colour >> 24) & 0xFF) / 255.0f;
}

ColorARGB ToColorARGB(float red, float green, float blue, float alpha)
{
    // Clamps to 0 to 255 and truncates, so 0.5 gives 127. NaN fails both comparisons and ends as
    // 0, before the cast that could not hold it.
    auto channel = [](float value) -> uint32_t
    {
        const float scaled = value * 255.0f;
        if (scaled >= 255.0f)
            return 255;
        if (!(scaled > 0.0f))
            return 0;
        return uint32_t(scaled);
    };
    return (channel(alpha) << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

Terrain::Terrain(World* world)
    : mLevelPath(nullptr), mDiffuseTextureName(nullptr), mNormalTextureName(nullptr), mSpecularTextureName(nullptr),
      mDiffuseTexture(nullptr), mNormalTexture(nullptr), mMapTexture(nullptr), mBaseList(nullptr), mBlendList(nullptr),
      mGrassList(nullptr), mTerrainList(nullptr), mPatchesX(0), mPatchesZ(0), sizeX(0), sizeZ(0), mHeights(nullptr),
      mMaterials(nullptr), mColors(nullptr), mWalkable(nullptr), mNormals(nullptr), mTangents(nullptr),
      mShadows(nullptr), mWorld(world), mShowWalkable(false), mBaseIndexBuffer(nullptr), mBlendIndexBuffer(nullptr),
      mVertexBuffer(nullptr), mGrassIndexBuffer(nullptr), mGrassVertexBuffer(nullptr), mDevice(nullptr)
{
    memset(mPalette, 0, sizeof(mPalette));
    for (TerrainPatch*& slot : mSlots)
    {
        slot = nullptr;
    }
}

Terrain::~Terrain()
{
    // A server terrain leaves the global editor alone. A terrain without a world counts as not
    // being a server's, here and in ReadCurrentLayout.
    if (mWorld == nullptr || mWorld->mMode != World::kServer)
    {
        gLevelEditor.ForgetEditsOf(nullptr, this);
    }
    // The terrain leaves the list before anything is freed, so a device-lost callback cannot find
    // one half taken apart. A vertex buffer is the sign that CreateGraphics has entered it there.
    if (mVertexBuffer != nullptr)
    {
        GraphicsTerrains& graphics = GetGraphicsTerrains();
        ScopedLock lock(graphics.mLock);
        graphics.mTerrains.Remove(this);
    }
    Destroy();
    delete[] mLevelPath;
    delete[] mDiffuseTextureName;
    delete[] mNormalTextureName;
    delete[] mSpecularTextureName;
    delete mBaseIndexBuffer;
    delete mBlendIndexBuffer;
    delete mVertexBuffer;
    delete mGrassIndexBuffer;
    delete mGrassVertexBuffer;
    // CreateGraphics stores the device along with the textures, and they go back to that same
    // device.
    if (mDevice != nullptr)
    {
        if (mMapTexture != nullptr)
            mDevice->Release(mMapTexture);
        if (mDiffuseTexture != nullptr)
            mDevice->Release(mDiffuseTexture);
        if (mNormalTexture != nullptr)
            mDevice->Release(mNormalTexture);
    }
}

void Terrain::Destroy()
{
    for (TerrainPatch* patch : mPatches)
    {
        delete patch;
    }
    // The other lists and the slots may still name the patches just deleted, so they are emptied
    // with them.
    mPatches.Clear();
    mRegionPatches.Clear();
    mSegmentPatches.Clear();
    mBuildList.Clear();
    for (TerrainPatch*& slot : mSlots)
    {
        slot = nullptr;
    }
    // The device buffers outlive these lists. Until CreateGraphics makes new ones, RefillBuffers
    // sees the null mBaseList and does nothing.
    delete mBaseList;
    delete mBlendList;
    delete mGrassList;
    // mTerrainList is a second name for mBaseList, so it is cleared but not deleted.
    mBaseList = mBlendList = mGrassList = mTerrainList = nullptr;
    delete[] mHeights;
    delete[] mMaterials;
    delete[] mColors;
    delete[] mWalkable;
    delete[] mNormals;
    delete[] mTangents;
    delete[] mShadows;
    // Null layers and zero sizes let this run again without a double delete, as it does in Create
    // on a new terrain and in the destructor. They also make WorldToSample refuse any position.
    mHeights = nullptr;
    mMaterials = mColors = mWalkable = mNormals = mTangents = nullptr;
    mShadows = nullptr;
    mPatchesX = mPatchesZ = sizeX = sizeZ = 0;
}

void Terrain::Create(uint32_t patchesX, uint32_t patchesZ)
{
    // The assert is gone in builds with NDEBUG, so a caller has to check the limit itself, as both
    // file readers do.
    assert(patchesX <= kMaxPatches && patchesZ <= kMaxPatches && "patch counts within the supported size");
    Destroy();
    mPatchesX = patchesX;
    mPatchesZ = patchesZ;
    // For example, 3 x 2 patches give 24 x 16 samples, 384 in each layer.
    sizeX = 8 * patchesX;
    sizeZ = 8 * patchesZ;
    const size_t n = size_t(sizeX) * sizeZ;
    // The empty parentheses zero the layers. A chunk that a file lacks, or one that is too short,
    // therefore leaves zeros: height 0, material 0, not walkable.
    mHeights = new int16_t[n]();
    mMaterials = new uint8_t[n]();
    mColors = new uint8_t[n]();
    mWalkable = new uint8_t[n]();
    mNormals = new uint8_t[3 * n]();
    mTangents = new uint8_t[3 * n]();
    mShadows = new float[n]();
    mPatches.SetCapacity(patchesX * patchesZ, false);
    // Row by row, so that a patch lands at column + row * patchesX, the index GetPatch and
    // GetPatchesInRegion compute.
    for (uint32_t r = 0; r < patchesZ; ++r)
    {
        for (uint32_t c = 0; c < patchesX; ++c)
        {
            mPatches.Add(new TerrainPatch(this, c, r));
        }
    }
}

void Terrain::CreateGeometryLists()
{
    // Existing lists are kept with their contents; they are made anew only after Destroy.
    if (mBaseList != nullptr)
    {
        return;
    }
    mBaseList = new TriangleList(kListTriangles, kListVertices, kTerrainVertexFormat);
    mBlendList = new TriangleList(kListTriangles, kListVertices, kTerrainVertexFormat);
    mGrassList = new TriangleList(kListTriangles, kListVertices, kGrassVertexFormat);
    mTerrainList = mBaseList;
    // A fan of four triangles around the centre vertex of every cell.
    for (TriangleList* list : {mBaseList, mBlendList})
    {
        uint16_t* index = list->mTriangles;
        // Vertices 0 to 3 of a cell are its corners in ring order and 4 is the centre, the layout
        // GetCellQuad writes. Cell 2 starts at vertex 10, so its first triangle is 10, 11, 14. The
        // indices have 16 bits, so kListVertices must not exceed 65536.
        for (unsigned k = 0; k < kListVertices / 5; ++k)
        {
            const uint16_t d = uint16_t(5 * k);
            const uint16_t fan[12] = {d,
                                      uint16_t(d + 1),
                                      uint16_t(d + 4),
                                      uint16_t(d + 1),
                                      uint16_t(d + 2),
                                      uint16_t(d + 4),
                                      uint16_t(d + 2),
                                      uint16_t(d + 3),
                                      uint16_t(d + 4),
                                      uint16_t(d + 3),
                                      d,
                                      uint16_t(d + 4)};
            memcpy(index, fan, sizeof(fan));
            index += 12;
        }
        list->mNumTriangles = 0;
        list->mNumVertices = 0;
    }
    // Two triangles per grass quad, for every quad the vertex room holds, so
    // a full grass list draws all of its details.
    uint16_t* index = mGrassList->mTriangles;
    // Both triangles share the diagonal from the first to the third corner: quad 1 becomes 4, 5, 6
    // and 6, 7, 4. The four vertices must therefore be stored in ring order.
    for (unsigned k = 0; k < kListVertices / 4; ++k)
    {
        const uint16_t q = uint16_t(4 * k);
        const uint16_t quad[6] = {q, uint16_t(q + 1), uint16_t(q + 2), uint16_t(q + 2), uint16_t(q + 3), q};
        memcpy(index, quad, sizeof(quad));
        index += 6;
    }
    mGrassList->mNumTriangles = 0;
    mGrassList->mNumVertices = 0;
    // The whole base list is always drawn: a free slot keeps what it held.
    mBaseList->mNumTriangles = kListTriangles;
    mBaseList->mNumVertices = kListVertices;
}

// The path is kept even when the file does not open, so a later Save can write the map there. The
// argument must not be mLevelPath itself, which is freed before the copy is made.
bool Terrain::Load(const char* levelPath)
{
    delete[] mLevelPath;
    mLevelPath = StringDuplicate(levelPath != nullptr ? levelPath : "");
    const std::string path = std::string(mLevelPath) + "/heightMap.hm";
    File* file = GetStorage()->OpenFile(path.c_str(), "rb");
    if (file == nullptr)
    {
        LogError("Could not open the height map %s", path.c_str());
        return false;
    }
    const bool result = Read(file);
    // Read leaves the file open whether it succeeds or not, so it is closed here for both
    // outcomes.
    delete file;
    return result;
}

bool Terrain::Read(File* file)
{
    if (file == nullptr)
    {
        return false;
    }
    const unsigned fileSize = file->Size();
    char magic[4];
    if (file->Read(magic, 4) != 4)
    {
        LogWarning("Height map of %s refused: the file is too short", mLevelPath ? mLevelPath : "");
        return false;
    }
    // The tag has been consumed: both readers go on at byte 4, while fileSize and their absolute
    // seeks count from the start of the file.
    if (memcmp(magic, kCurrentMagic, 4) == 0)
    {
        return ReadCurrentLayout(file, fileSize);
    }
    if (memcmp(magic, kOldMagic, 4) == 0)
    {
        return ReadOldLayout(file, fileSize);
    }
    LogWarning("Height map of %s refused: not a height-map file", mLevelPath ? mLevelPath : "");
    return false;
}

bool Terrain::ReadCurrentLayout(File* file, unsigned fileSize)
{
    const char* level = mLevelPath ? mLevelPath : "";
    if (fileSize < kCurrentHeaderSize)
    {
        LogWarning("Height map of %s refused: the header is cut short", level);
        return false;
    }
    const uint32_t version = file->ReadUInt();
    const uint32_t patchesX = file->ReadUInt();
    const uint32_t patchesZ = file->ReadUInt();
    const uint32_t chunkCount = file->ReadUInt();
    if (version != 0)
    {
        LogWarning("Height map of %s refused: version %u is not known", level, version);
        return false;
    }
    // The sizes computed below are 32-bit products, so kMaxPatches has to stay small enough for
    // them to fit. Zero is refused because such a grid has no samples.
    if (patchesX == 0 || patchesZ == 0 || patchesX > kMaxPatches || patchesZ > kMaxPatches)
    {
        LogWarning("Height map of %s refused: %u x %u patches (1 to %u each way)", level, patchesX, patchesZ,
                   kMaxPatches);
        return false;
    }
    // 64 samples per patch: a 4 x 4 map has 1024 samples, 2048 bytes of heights and 1024 bytes in
    // each of the other layers.
    const uint32_t n = 64 * patchesX * patchesZ;
    const uint32_t layerSizes[4] = {2 * n, n, n, n};
    // The grid costs far more memory than its file; a file too short to
    // hold even the heights of its grid is cut short or made up.
    if (fileSize - kCurrentHeaderSize < 8 + 2 * n)
    {
        LogWarning("Height map of %s refused: %u bytes cannot hold the heights of %u x %u patches", level, fileSize,
                   patchesX, patchesZ);
        return false;
    }

    // Check the whole chunk table against the file before anything is made.
    unsigned position = kCurrentHeaderSize;
    for (uint32_t i = 0; i < chunkCount; ++i)
    {
        // Each length is checked before it is added, so position never passes fileSize and the
        // difference cannot wrap.
        if (fileSize - position < 8)
        {
            LogWarning("Height map of %s refused: chunk %u of %u is missing", level, i, chunkCount);
            return false;
        }
        const uint32_t id = file->ReadUInt();
        const uint32_t length = file->ReadUInt();
        position += 8;
        // Compared with the bytes left, because position + length could overflow for a huge length
        // and seem to fit.
        if (length > fileSize - position)
        {
            LogWarning("Height map of %s refused: chunk %u (id %u) claims %u bytes, %u are left", level, i, id, length,
                       fileSize - position);
            return false;
        }
        // A shorter layer is accepted, and its remaining samples stay zero. Chunks with ids from 4
        // up are skipped, so their length has only the file as its limit.
        if (id < 4 && length > layerSizes[id])
        {
            LogWarning("Height map of %s refused: chunk id %u holds %u bytes, its layer %u", level, id, length,
                       layerSizes[id]);
            return false;
        }
        position += length;
        file->Seek(long(position), 0);
    }

    // Create drops the old grid, so a file refused before this point leaves the terrain as it was.
    Create(patchesX, patchesZ);
    file->Seek(long(kCurrentHeaderSize), 0);
    // Indexed by chunk id, so the order must match the one in Serialize. The pointers are taken
    // after Create, which has just replaced the layers.
    void* layers[4] = {mHeights, mMaterials, mColors, mWalkable};
    for (uint32_t i = 0; i < chunkCount; ++i)
    {
        const uint32_t id = file->ReadUInt();
        const uint32_t length = file->ReadUInt();
        if (id < 4)
        {
            // No length needs checking here: the first walk found it within both its layer and the
            // file. When an id occurs twice, the later chunk overwrites the earlier.
            file->Read(layers[id], length);
        }
        else
        {
            file->Seek(long(length), 1);
        }
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        // Materials past the atlas would index the nine material flags.
        if (mMaterials[i] >= kNumMaterials)
            mMaterials[i] = kNumMaterials - 1;
        // Walkable is a flag: any set byte means walkable.
        mWalkable[i] = mWalkable[i] != 0 ? 1 : 0;
    }
    // A server gets the bounds alone; its normals and tangents keep the zeros from Create. This
    // runs after the layers are complete, since bounds and normals depend on the heights.
    const bool server = mWorld != nullptr && mWorld->mMode == World::kServer;
    for (TerrainPatch* patch : mPatches)
    {
        patch->UpdateBounds();
        if (!server)
        {
            patch->ComputeNormals();
            patch->UpdateMaterialFlags();
        }
    }
    return true;
}

bool Terrain::ReadOldLayout(File* file, unsigned fileSize)
{
    const char* level = mLevelPath ? mLevelPath : "";
    // The tag and the two patch counts, which are read before the full size can be worked out.
    if (fileSize < 12)
    {
        LogWarning("Height map of %s refused: the header is cut short", level);
        return false;
    }
    const uint32_t patchesX = file->ReadUInt();
    const uint32_t patchesZ = file->ReadUInt();
    if (patchesX == 0 || patchesZ == 0 || patchesX > kMaxPatches || patchesZ > kMaxPatches)
    {
        LogWarning("Height map of %s refused: %u x %u patches (1 to %u each way)", level, patchesX, patchesZ,
                   kMaxPatches);
        return false;
    }
    const uint32_t n = 64 * patchesX * patchesZ;
    // Heights, materials, a skipped block and the colours must all be there.
    if (fileSize < kOldHeaderSize + 5 * n)
    {
        LogWarning("Height map of %s refused: %u bytes, the layers need %u", level, fileSize, kOldHeaderSize + 5 * n);
        return false;
    }
    Create(patchesX, patchesZ);
    file->Seek(long(kOldHeaderSize), 0);
    file->Read(mHeights, 2 * n);
    file->Read(mMaterials, n);
    // No walkable flags are read from this layout: mWalkable stays zero, and IsWalkable answers
    // false until something else sets it.
    file->Seek(long(n), 1);
    file->Read(mColors, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (mMaterials[i] >= kNumMaterials)
            mMaterials[i] = kNumMaterials - 1;
    }
    for (TerrainPatch* patch : mPatches)
    {
        patch->ComputeNormals();
        patch->UpdateBounds();
        patch->UpdateMaterialFlags();
    }
    return true;
}

void Terrain::Serialize(Array<uint8_t>& bytes) const
{
    const uint32_t n = sizeX * sizeZ;
    // The 52 bytes are the header of 20 and four chunk headers of 8. One patch has 64 samples and
    // makes 52 + 320 = 372 bytes.
    const unsigned total = 52 + 5 * n;
    bytes.SetCapacity(total, false);
    // The zeros give the array its size, so that the raw writes below land in existing elements.
    for (unsigned i = 0; i < total; ++i)
    {
        bytes.Add(0);
    }
    uint8_t* out = bytes.GetData();
    memcpy(out, kCurrentMagic, 4);
    out += 4;
    PutUInt(out, 0);
    PutUInt(out, mPatchesX);
    PutUInt(out, mPatchesZ);
    PutUInt(out, 4);
    const void* layers[4] = {mHeights, mMaterials, mColors, mWalkable};
    const uint32_t sizes[4] = {2 * n, n, n, n};
    for (uint32_t id = 0; id < 4; ++id)
    {
        PutUInt(out, id);
        PutUInt(out, sizes[id]);
        // A terrain without a grid has null layers, which memcpy must not be given even for zero
        // bytes. It yields four empty chunks, and the zero patch counts make ReadCurrentLayout
        // refuse such a file.
        if (sizes[id] != 0)
        {
            memcpy(out, layers[id], sizes[id]);
        }
        out += sizes[id];
    }
}

bool Terrain::Save()
{
    bool result = false;
    // Without a path from Load or elsewhere nothing is written and the result is false.
    if (mLevelPath != nullptr)
    {
        Array<uint8_t> bytes;
        Serialize(bytes);
        const std::string path = std::string(mLevelPath) + "/heightMap.hm";
        // Through a temporary file: a crash while saving keeps the old map whole.
        result = WriteLevelFileSafely(path.c_str(), bytes.GetData(), bytes.Size());
    }
    OutputDebugText("Saved terrain\n");
    return result;
}

float Terrain::GetSampleHeight(uint32_t x, uint32_t z) const
{
    assert(x < sizeX && "x < sizeX");
    assert(z < sizeZ && "z < sizeZ");
    // Heights are stored in hundredths: 250 is 2.5 units, and the 16 bits reach to about 327 units
    // up or down.
    return mHeights[SampleIndex(x, z)] * 0.01f;
}

// For example, (5, 0, -7) falls on sample 2, 3. Both outputs are written even when the result is
// false, so a caller must test the result before indexing with them.
bool Terrain::WorldToSample(const Vector3& position, uint32_t* x, uint32_t* z) const
{
    *x = TruncateToGrid(position.x * 0.5f);
    *z = TruncateToGrid(position.z * -0.5f);
    // A position before the first sample has become a huge unsigned number, so comparing with the
    // size covers both sides. An empty grid holds no position.
    return *x < sizeX && *z < sizeZ;
}

// Also asked for x = sizeX or z = sizeZ by cells on the far edges. The position then runs on past
// the last sample, and ClampedHeight supplies the height.
void Terrain::Corner(uint32_t x, uint32_t z, float* out) const
{
    out[0] = 2.0f * float(x);
    out[1] = ClampedHeight(x, z);
    out[2] = -2.0f * float(z);
}

bool Terrain::GetHeight(const Vector3* position, float* height) const
{
    uint32_t ix, iz;
    // Off the grid *height is left untouched, so the caller has to test the result.
    if (!WorldToSample(*position, &ix, &iz))
    {
        return false;
    }
    // Fractions within the cell, from 0 to 1 inside the grid: x = 5 in sample 2 gives (5 - 4) / 2
    // = 0.5, and z = -7 in sample 3 gives (-7 + 6) * -0.5 = 0.5.
    const float fx = (position->x - 2.0f * float(ix)) * 0.5f;
    const float fz = (position->z + 2.0f * float(iz)) * -0.5f;
    // The four corners are blended by their nearness. Heights 1, 2, 3 and 4 give 2.5 in the middle
    // of the cell, the same as the centre vertex of GetCellQuad.
    const float h00 = ClampedHeight(ix, iz);
    const float h10 = ClampedHeight(ix + 1, iz);
    const float h01 = ClampedHeight(ix, iz + 1);
    const float h11 = ClampedHeight(ix + 1, iz + 1);
    *height = h00 * (1.0f - fx) * (1.0f - fz) + h10 * fx * (1.0f - fz) + h01 * (1.0f - fx) * fz + h11 * fx * fz;
    return true;
}

bool Terrain::IsWalkable(const Vector3& position) const
{
    uint32_t ix, iz;
    if (!WorldToSample(position, &ix, &iz))
    {
        return false;
    }
    const float fx = (position.x - 2.0f * float(ix)) * 0.5f;
    const float fz = (position.z + 2.0f * float(iz)) * -0.5f;
    const float w00 = mWalkable[ClampedIndex(ix, iz)];
    const float w10 = mWalkable[ClampedIndex(ix + 1, iz)];
    const float w01 = mWalkable[ClampedIndex(ix, iz + 1)];
    const float w11 = mWalkable[ClampedIndex(ix + 1, iz + 1)];
    // The flags are blended as GetHeight blends heights, and more than half is needed. Halfway
    // between two walkable and two blocked corners the value is exactly 0.5, which is not
    // walkable.
    const float value =
        w00 * (1.0f - fx) * (1.0f - fz) + w10 * fx * (1.0f - fz) + w01 * (1.0f - fx) * fz + w11 * fx * fz;
    return value > 0.5f;
}

TerrainPatch* Terrain::GetPatch(uint32_t column, uint32_t row) const
{
    // The number TruncateToGrid gives for a position far outside ends here as null, so GetPatchAt
    // needs no check of its own.
    if (column >= mPatchesX || row >= mPatchesZ)
    {
        return nullptr;
    }
    return mPatches[column + row * mPatchesX];
}

TerrainPatch* Terrain::GetPatchAt(const Vector3& position) const
{
    // A patch is 8 samples of 2 units, 16 units wide, hence the factor 1/16: x = 40 gives 2.5 and
    // so column 2.
    return GetPatch(TruncateToGrid(position.x * 0.0625f), TruncateToGrid(position.z * -0.0625f));
}

Array<TerrainPatch*>& Terrain::GetPatchesInRegion(uint32_t x0, uint32_t z0, uint32_t x1, uint32_t z1)
{
    // The result is a member list that the next call refills, so a caller must finish with it
    // first. Destroy empties it too.
    mRegionPatches.Clear();
    // The corners are sample numbers, may come in either order and are both included: samples 5 to
    // 17 cover columns 0 to 2.
    const uint32_t firstColumn = (x0 < x1 ? x0 : x1) / 8;
    uint32_t lastColumn = (x0 < x1 ? x1 : x0) / 8;
    const uint32_t firstRow = (z0 < z1 ? z0 : z1) / 8;
    uint32_t lastRow = (z0 < z1 ? z1 : z0) / 8;
    // Columns and rows past the grid are skipped; stop the loops there.
    if (lastColumn >= mPatchesX)
        lastColumn = mPatchesX - 1;
    if (lastRow >= mPatchesZ)
        lastRow = mPatchesZ - 1;
    // On an empty grid the subtractions above have wrapped to the largest number, so the loops
    // below must not run.
    if (mPatchesX == 0 || mPatchesZ == 0)
    {
        return mRegionPatches;
    }
    // A region that begins past the grid has its first row or column above the last, and the loops
    // add nothing.
    for (uint32_t r = firstRow; r <= lastRow; ++r)
    {
        for (uint32_t c = firstColumn; c <= lastColumn; ++c)
        {
            mRegionPatches.Add(mPatches[c + r * mPatchesX]);
        }
    }
    return mRegionPatches;
}

void Terrain::InvalidateRegion(uint32_t x0, uint32_t z0, uint32_t x1, uint32_t z1)
{
    for (TerrainPatch* patch : mPatches)
    {
        // Both ends are included, as in GetPatchesInRegion, but the corners are not sorted: x0
        // must not exceed x1, nor z0 exceed z1. Dividing first means that touching one sample of a
        // patch is enough to release its slot.
        if (patch->mColumn >= x0 / 8 && patch->mColumn <= x1 / 8 && patch->mRow >= z0 / 8 && patch->mRow <= z1 / 8)
        {
            patch->ReleaseSlot();
        }
    }
}

// Splits the cell along the diagonal from (x, z) to (x + 1, z + 1). ComputeNormals relies on the
// vertex order: the second vertex of B is the neighbour at x + 1, the third of A the one at z + 1.
void Terrain::GetCellTriangles(uint32_t x, uint32_t z, float* triangleA, float* triangleB) const
{
    float c00[3], c10[3], c11[3], c01[3];
    Corner(x, z, c00);
    Corner(x + 1, z, c10);
    Corner(x + 1, z + 1, c11);
    Corner(x, z + 1, c01);
    memcpy(triangleA, c00, sizeof(c00));
    memcpy(triangleA + 3, c11, sizeof(c11));
    memcpy(triangleA + 6, c01, sizeof(c01));
    memcpy(triangleB, c00, sizeof(c00));
    memcpy(triangleB + 3, c10, sizeof(c10));
    memcpy(triangleB + 6, c11, sizeof(c11));
}

// Writes 15 floats: the four corners in ring order, then the centre.
void Terrain::GetCellQuad(uint32_t x, uint32_t z, float* out) const
{
    Corner(x, z, out);
    Corner(x + 1, z, out + 3);
    Corner(x + 1, z + 1, out + 6);
    Corner(x, z + 1, out + 9);
    out[12] = 2.0f * float(x) + 1.0f;
    // Elements 1, 4, 7 and 10 are the corner heights, so the centre gets their mean.
    out[13] = (out[1] + out[4] + out[7] + out[10]) * 0.25f;
    out[14] = -2.0f * float(z) - 1.0f;
}

void Terrain::ComputeNormals(uint32_t x0, uint32_t z0, uint32_t x1, uint32_t z1)
{
    // The end is exclusive but is moved on by one where there is room, because the samples just
    // past the region use heights inside it as their west and north neighbours. With x1 = 8 on 16
    // samples, column 8 is done too.
    uint32_t xEnd = x1 + 1 < sizeX ? x1 + 1 : x1;
    uint32_t zEnd = z1 + 1 < sizeZ ? z1 + 1 : z1;
    if (xEnd > sizeX)
        xEnd = sizeX;
    if (zEnd > sizeZ)
        zEnd = sizeZ;
    float triangleA[9], triangleB[9];
    for (uint32_t z = z0; z < zEnd; ++z)
    {
        for (uint32_t x = x0; x < xEnd; ++x)
        {
            GetCellTriangles(x, z, triangleA, triangleB);
            const Vector3 p(triangleA);
            const Vector3 east(triangleB + 3);
            const Vector3 south(triangleA + 6);
            Vector3 north, west;
            // One call for the diagonal cell gives both neighbours: its B holds (x, z - 1) and its
            // A holds (x - 1, z). It overwrites the two arrays, so p, east and south had to be
            // copied out before.
            if (x > 0 && z > 0)
            {
                GetCellTriangles(x - 1, z - 1, triangleA, triangleB);
                north = Vector3(triangleB + 3);
                west = Vector3(triangleA + 6);
            }
            else
            {
                // On the first row or column both neighbours are taken as level with the sample.
                // North is +2 because rows run toward negative z.
                north = p + Vector3(0.0f, 0.0f, 2.0f);
                west = p + Vector3(-2.0f, 0.0f, 0.0f);
            }
            const Vector3 e = Normalized(east - p);
            const Vector3 s = Normalized(south - p);
            const Vector3 n = Normalized(north - p);
            const Vector3 w = Normalized(west - p);
            Vector3 ne, es, sw, wn;
            // Going round from north over east, south and west makes each product point up. On
            // flat ground all four are (0, 1, 0), and the stored normal is 128, 255, 128; swapping
            // the operands would turn it downward.
            Vector3::Cross(&ne, n, e);
            Vector3::Cross(&es, e, s);
            Vector3::Cross(&sw, s, w);
            Vector3::Cross(&wn, w, n);
            const Vector3 normal = Normalized(ne + es + sw + wn);
            uint8_t* outNormal = mNormals + 3 * size_t(SampleIndex(x, z));
            uint8_t* outTangent = mTangents + 3 * size_t(SampleIndex(x, z));
            outNormal[0] = EncodeUnit(normal.x);
            outNormal[1] = EncodeUnit(normal.y);
            outNormal[2] = EncodeUnit(normal.z);
            // The tangent is the edge toward x + 1: flat ground stores 255, 128, 128.
            outTangent[0] = EncodeUnit(e.x);
            outTangent[1] = EncodeUnit(e.y);
            outTangent[2] = EncodeUnit(e.z);
        }
    }
}

void Terrain::ComputeShadows(uint32_t xFrom, uint32_t xTo, const Vector3& lightDirection)
{
    // On an empty grid this empties the range, so the null layers are not touched.
    if (xTo > sizeX)
        xTo = sizeX;
    // One row is 2 units along z, in which the light changes height by y * 2 / |z|, the same as y
    // divided by half of |z|: y = -1 and z = -2 give -1 per row. The x component is not used.
    const float across = std::fabs(0.5f * lightDirection.z);
    // A light straight from above (or a broken direction) leaves only the
    // first row dark, as a very steep light would.
    const float step = across > 0.0f && std::isfinite(lightDirection.y / across) ? lightDirection.y / across : -1e30f;
    // A column depends on no other, so separate calls may work through the terrain in slices.
    for (uint32_t x = xFrom; x < xTo; ++x)
    {
        mShadows[SampleIndex(x, 0)] = 0.0f;
        float reference = RawHeight(x, 0) * 0.01f;
        for (uint32_t z = 1; z < sizeZ; ++z)
        {
            // The reference is the height of the shadow's edge, lowered row by row when the light
            // points down. Heights 5, 4.5 and 3 with a step of -1 compare 4.5 with 4, which is lit
            // and becomes the new edge, then 3 with 3.5, which is dark.
            reference += step;
            const float h = RawHeight(x, z) * 0.01f;
            if (h > reference)
            {
                mShadows[SampleIndex(x, z)] = 1.0f;
                reference = h;
            }
            else
            {
                mShadows[SampleIndex(x, z)] = 0.0f;
            }
        }
    }
}

void Terrain::CreateGraphics(Device3D* device)
{
    if (device == nullptr || mPatches.IsEmpty())
    {
        return;
    }
    CreateGeometryLists();
    // The generated diffuse-and-specular and normal-map textures, made or
    // refreshed in temporary/ and loaded again (a second call, after a new
    // device, must not keep the old ones).
    if (mDevice != nullptr)
    {
        if (mDiffuseTexture != nullptr)
            mDevice->Release(mDiffuseTexture);
        if (mNormalTexture != nullptr)
            mDevice->Release(mNormalTexture);
    }
    CreateTerrainTextures(device, mDiffuseTextureName ? mDiffuseTextureName : kDefaultTerrainDiffuseTextureName,
                          mSpecularTextureName ? mSpecularTextureName : kDefaultTerrainSpecularTextureName,
                          mNormalTextureName ? mNormalTextureName : kDefaultTerrainNormalTextureName, mDiffuseTexture,
                          mNormalTexture);
    // Stored only now, because the releases above must go to the device that held the old
    // textures.
    mDevice = device;
    const std::string mapPath = std::string(mLevelPath ? mLevelPath : "") + "/map.dds";
    // Unlike the generated textures, the map is kept on a second call; a level without its own map
    // gets the black one.
    if (mMapTexture == nullptr)
    {
        if (GetStorage()->Exists(mapPath.c_str()))
            mMapTexture = device->GetTexture(mapPath.c_str(), 0);
        else
            mMapTexture = device->GetTexture("system/textures/black.dds", 0);
    }
    // The buffers are made once and survive a second call, so the terrain also enters the shared
    // list once.
    if (mVertexBuffer == nullptr)
    {
        mBaseIndexBuffer = new IndexBuffer(device, 2, 100000, 1);
        mBlendIndexBuffer = new IndexBuffer(device, 2, 100000, 1);
        // Room for two lists: base vertices from 0, blend vertices from kListVertices on.
        mVertexBuffer = new VertexBuffer(device, sizeof(TerrainVertex), 2 * kListVertices, 0);
        mVertexBuffer->SetOnDeviceLostCallback(RefillBuffers);
        mVertexBuffer->SetVertexDeclaration(kTerrainVertexFormat);
        mGrassIndexBuffer = new IndexBuffer(device, 2, 3 * kListTriangles, 0);
        mGrassVertexBuffer = new VertexBuffer(device, sizeof(GrassVertex), kListVertices, 0);
        mGrassVertexBuffer->SetOnDeviceLostCallback(RefillBuffers);
        mGrassVertexBuffer->SetVertexDeclaration(kGrassVertexFormat);
        // Entered once both vertex buffers exist, since the callback looks for either. A callback
        // before this finds no terrain and returns.
        GraphicsTerrains& graphics = GetGraphicsTerrains();
        ScopedLock lock(graphics.mLock);
        graphics.mTerrains.Add(this);
    }
    // Done on each call, so that lists made anew after Destroy reach the buffer that outlived the
    // old ones.
    mBaseIndexBuffer->Write(0, mBaseList->mTriangles, 3 * kListTriangles);
}

void Terrain::RefillBuffers(VertexBuffer* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    GraphicsTerrains& graphics = GetGraphicsTerrains();
    // Held to the end of the refill: the destructor takes the same lock to leave the list, so a
    // terrain found here cannot go away meanwhile.
    ScopedLock lock(graphics.mLock);
    Terrain* terrain = nullptr;
    for (Terrain* candidate : graphics.mTerrains)
    {
        if (candidate->mVertexBuffer == buffer || candidate->mGrassVertexBuffer == buffer)
        {
            terrain = candidate;
            break;
        }
    }
    // After Destroy a terrain can still be listed with its buffers while its lists are gone.
    if (terrain == nullptr || terrain->mBaseList == nullptr)
    {
        return;
    }
    if (buffer == terrain->mVertexBuffer)
    {
        TriangleList* base = terrain->mBaseList;
        TriangleList* blend = terrain->mBlendList;
        buffer->Write(0, base->mVertices, base->mNumVertices);
        terrain->mBaseIndexBuffer->Write(0, base->mTriangles, 3 * base->mNumTriangles);
        if (blend->mNumVertices != 0)
        {
            // The vertices go behind the base list, but the indices made in CreateGeometryLists
            // count from 0, so a draw has to add kListVertices as its base vertex.
            buffer->Write(kListVertices, blend->mVertices, blend->mNumVertices);
            terrain->mBlendIndexBuffer->Write(0, blend->mTriangles, 3 * blend->mNumTriangles);
        }
        buffer->SetVertexDeclaration(kTerrainVertexFormat);
    }
    else if (buffer == terrain->mGrassVertexBuffer)
    {
        TriangleList* grass = terrain->mGrassList;
        // An empty grass list has nothing to restore, and the vertex declaration is set again
        // regardless.
        if (grass->mNumVertices != 0)
        {
            buffer->Write(0, grass->mVertices, grass->mNumVertices);
            terrain->mGrassIndexBuffer->Write(0, grass->mTriangles, 3 * grass->mNumTriangles);
        }
        buffer->SetVertexDeclaration(kGrassVertexFormat);
    }
}
