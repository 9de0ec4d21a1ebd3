#pragma once

#include "platform/graphics/vertexFormat.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// One vertex's bone influences: three pairs of a bone index (-1 for none)
// and its weight, in the order first, second, third bone.
struct BoneWeights
{
    struct Influence
    {
        int32_t mBone;
        float mWeight;
    };
    Influence mInfluences[3];
    uint32_t mReserved[2];
};
static_assert(sizeof(BoneWeights) == 32, "a bone-weight record is 32 bytes");

// A mesh in memory: up to mMaxTriangles triangles of three 16-bit vertex
// indices over up to mMaxVertices vertices of one vertex format. The callers
// read and write the fields directly; Device3D::Render draws the first
// mNumTriangles triangles. Lists from Device3D::GetTriangleList are shared
// and counted (give them back with Device3D::Release); a list made with new
// belongs to its maker.
class TriangleList
{
public:
    // The mesh file kind that Save writes.
    static constexpr int kFileTypeMesh = 1;

    TriangleList(unsigned maxTriangles, unsigned maxVertices, uint32_t format);
    ~TriangleList();
    TriangleList(const TriangleList&) = delete;
    TriangleList& operator=(const TriangleList&) = delete;

    // Byte offset of a named vertex component (see vertexFormat.h), -1 when
    // the format has none.
    int GetVertexComponentOffset(const char* name) const { return mLayout.GetComponentOffset(name); }
    const VertexLayout& GetLayout() const { return mLayout; }
    // Adds a zeroed bone-weight record per vertex (bones -1); keeps existing ones.
    void CreateBoneWeights();

    // A new list with the same capacity, format, triangles, vertices and bone
    // weights; free it with DestroyCopy.
    TriangleList* Copy() const;
    static void DestroyCopy(TriangleList*& copy);

    // Writes the used triangles and vertices as a mesh file (file type 1,
    // see the folder's README); false on failure.
    bool Save(const char* fileName, int fileType = kFileTypeMesh) const;
    // The bytes Save writes; false when the list cannot be written.
    bool SaveToMemory(std::vector<uint8_t>& bytes) const;
    // Reads a mesh file of the game folder; null with the reason in error.
    // Every count, size and index is checked against the file.
    static TriangleList* Load(const char* path, std::string& error);
    // The same from memory.
    static TriangleList* FromMemory(const void* data, size_t size, std::string& error);

    // The radius of the sphere around the origin of the model space that holds
    // every used vertex.
    float GetBoundingRadius() const;

    unsigned mMaxTriangles;
    unsigned mMaxVertices;
    unsigned mNumTriangles;
    unsigned mNumVertices;
    uint16_t* mTriangles;
    uint8_t* mVertices;
    unsigned mVertexStride;
    uint32_t mFormat;
    BoneWeights* mBoneWeights;

    // Shared-use count of the device's cache.
    std::atomic<unsigned> mUses{1};
    // Loaded into the device's cache (GetTriangleList): its users share it
    // and only read it, so the device keeps a copy on the GPU.
    bool mDeviceOwned = false;
    std::string mName;
    unsigned mNameHash = 0;

private:
    VertexLayout mLayout;
};
