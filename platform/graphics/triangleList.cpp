/*
 * Keeps indexed meshes in heap arrays sized by the constructor's capacities, and turns them into
 * file bytes and back. Save goes through SaveToMemory and Load through FromMemory, so those two
 * alone hold the layout: a 28-byte header, the indices padded to four bytes, the vertices, then
 * the bone weights if there are any. Both check counts and indices before they copy, and both rely
 * on the stride that DecodeVertexFormat derives from the format code. Callers can change the
 * counts and arrays directly, so the used counts are compared with the capacities where they are
 * needed.
 */
#include "platform/graphics/triangleList.h"

#include "platform/graphics/texture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kMeshMagic = 0x4C544C4D; // "MLTL"
constexpr uint32_t kMeshVersion = 1;
constexpr uint32_t kFlagBoneWeights = 1;
constexpr size_t kHeaderBytes = 28;
// 16-bit indices reach 65536 vertices; a mesh file holds at most 2^22
// triangles, which bounds what a file can make the loader allocate.
constexpr uint32_t kMaximumVertices = 65536;
constexpr uint32_t kMaximumTriangles = 1u << 22;

uint32_t Get32(const uint8_t* p)
{
    // The word is put together from single bytes, lowest first, so the header needs no alignment
    // and reads the same on any byte order.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

size_t IndexBytes(uint32_t triangles)
{
    // Three 16-bit indices take 6 bytes, and the sum is rounded up to a multiple of four so that
    // the vertices start aligned within the file. One triangle gives (6 + 3) & ~3 = 8 bytes, two
    // give (12 + 3) & ~3 = 12.
    return (size_t(triangles) * 6 + 3) & ~size_t(3);
}
} // namespace

TriangleList::TriangleList(unsigned maxTriangles, unsigned maxVertices, uint32_t format)
    : mMaxTriangles(maxTriangles), mMaxVertices(maxVertices), mNumTriangles(0), mNumVertices(0), mTriangles(nullptr),
      mVertices(nullptr), mVertexStride(0), mFormat(format), mBoneWeights(nullptr), mLayout(DecodeVertexFormat(format))
{
    // The stride is taken here and not in the initialiser list because mLayout is the last member
    // declared, so it is built after mVertexStride. A format that cannot be decoded leaves it 0.
    mVertexStride = mLayout.mStride;
    // The trailing parentheses zero both arrays, and the few extra elements keep them from being
    // empty when a capacity is 0.
    mTriangles = new uint16_t[size_t(maxTriangles) * 3 + 3]();
    mVertices = new uint8_t[size_t(maxVertices) * mVertexStride + 4]();
}

TriangleList::~TriangleList()
{
    delete[] mTriangles;
    delete[] mVertices;
    delete[] mBoneWeights;
}

void TriangleList::CreateBoneWeights()
{
    if (mBoneWeights != nullptr)
        return;
    // At least one record is made, even for no vertices, because a non-null pointer is what marks
    // the list as having bone weights when it is copied or saved.
    mBoneWeights = new BoneWeights[mMaxVertices > 0 ? mMaxVertices : 1];
    for (unsigned i = 0; i < (mMaxVertices > 0 ? mMaxVertices : 1); ++i)
    {
        for (auto& influence : mBoneWeights[i].mInfluences)
        {
            influence.mBone = -1;
            influence.mWeight = 0.0f;
        }
        // new leaves the records uninitialised, and SaveToMemory writes them as raw bytes, so the
        // reserved words need a defined value too.
        mBoneWeights[i].mReserved[0] = mBoneWeights[i].mReserved[1] = 0;
    }
}

TriangleList* TriangleList::Copy() const
{
    TriangleList* copy = new TriangleList(mMaxTriangles, mMaxVertices, mFormat);
    copy->mNumTriangles = mNumTriangles;
    copy->mNumVertices = mNumVertices;
    // The whole capacity is copied, not just the used part, so data a caller has prepared beyond
    // the current counts survives.
    memcpy(copy->mTriangles, mTriangles, size_t(mMaxTriangles) * 6);
    memcpy(copy->mVertices, mVertices, size_t(mMaxVertices) * mVertexStride);
    if (mBoneWeights != nullptr)
    {
        copy->CreateBoneWeights();
        memcpy(copy->mBoneWeights, mBoneWeights, sizeof(BoneWeights) * mMaxVertices);
    }
    // The use count, the device-owned mark and the name hash keep their defaults: the copy starts
    // unshared, whatever the source was.
    copy->mName = mName;
    return copy;
}

void TriangleList::DestroyCopy(TriangleList*& copy)
{
    delete copy;
    copy = nullptr;
}

bool TriangleList::Save(const char* fileName, int fileType) const
{
    std::vector<uint8_t> out;
    if (fileType != kFileTypeMesh || !SaveToMemory(out))
        return false;
    return WriteGameFile(fileName, out.data(), out.size());
}

bool TriangleList::SaveToMemory(std::vector<uint8_t>& out) const
{
    // These tests come before the arrays are read, since a count above its capacity would run past
    // the end. The file limits are the ones FromMemory applies.
    if (!mLayout.IsValid() || mNumVertices > mMaxVertices || mNumTriangles > mMaxTriangles ||
        mNumVertices > kMaximumVertices || mNumTriangles > kMaximumTriangles)
        return false;
    // A list with triangles but no vertices fails here as well, as no index is below 0.
    for (size_t i = 0; i < size_t(mNumTriangles) * 3; ++i)
        if (mTriangles[i] >= mNumVertices)
            return false;
    out.clear();
    // The 32 is the size of one bone-weight record. It is reserved even without weights, which
    // costs some memory but does not change the output.
    out.reserve(kHeaderBytes + IndexBytes(mNumTriangles) + size_t(mNumVertices) * (mVertexStride + 32));
    // FromMemory reads these seven words at the fixed offsets 0, 4, 8 and so on up to 24, so their
    // order has to change in both places together.
    Put32(out, kMeshMagic);
    Put32(out, kMeshVersion);
    Put32(out, mFormat);
    Put32(out, mVertexStride);
    Put32(out, mNumTriangles);
    Put32(out, mNumVertices);
    Put32(out, mBoneWeights != nullptr ? kFlagBoneWeights : 0);
    const uint8_t* indices = reinterpret_cast<const uint8_t*>(mTriangles);
    out.insert(out.end(), indices, indices + size_t(mNumTriangles) * 6);
    // Adds the zero padding that IndexBytes counts: two bytes after an odd number of triangles,
    // none after an even one.
    out.resize(kHeaderBytes + IndexBytes(mNumTriangles), 0);
    out.insert(out.end(), mVertices, mVertices + size_t(mNumVertices) * mVertexStride);
    if (mBoneWeights != nullptr)
    {
        const uint8_t* weights = reinterpret_cast<const uint8_t*>(mBoneWeights);
        out.insert(out.end(), weights, weights + size_t(mNumVertices) * sizeof(BoneWeights));
    }
    return true;
}

TriangleList* TriangleList::FromMemory(const void* data, size_t size, std::string& error)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < kHeaderBytes)
    {
        error = "the mesh file is shorter than its header";
        return nullptr;
    }
    if (Get32(bytes) != kMeshMagic || Get32(bytes + 4) != kMeshVersion)
    {
        error = "not a mesh file of a known version";
        return nullptr;
    }
    uint32_t format = Get32(bytes + 8);
    uint32_t stride = Get32(bytes + 12);
    uint32_t triangles = Get32(bytes + 16);
    uint32_t vertices = Get32(bytes + 20);
    uint32_t flags = Get32(bytes + 24);
    VertexLayout layout = DecodeVertexFormat(format);
    // The stride is stored although the format implies it; a file whose two values disagree is
    // refused before any size is computed from them.
    if (!layout.IsValid() || layout.mStride != stride)
    {
        error = "the mesh's vertex format is unknown or does not match its stride";
        return nullptr;
    }
    // Bounding the counts first keeps the size sum below and the later allocations small. An
    // unknown flag is refused too.
    if (vertices > kMaximumVertices || triangles > kMaximumTriangles || (flags & ~kFlagBoneWeights) != 0)
    {
        error = "the mesh's counts are out of range";
        return nullptr;
    }
    // For one triangle, three vertices of 12 bytes and no weights this is 28 + 8 + 36 = 72;
    // weights add 3 x 32 = 96. Because the size must match exactly, the reads and copies below
    // stay inside the buffer.
    size_t expected = kHeaderBytes + IndexBytes(triangles) + size_t(vertices) * stride +
                      ((flags & kFlagBoneWeights) ? size_t(vertices) * sizeof(BoneWeights) : 0);
    if (size != expected)
    {
        error = "the mesh file's size does not match its counts";
        return nullptr;
    }
    const uint8_t* indexBytes = bytes + kHeaderBytes;
    // The indices are checked before the list is allocated, so the failing paths have nothing to
    // free.
    for (size_t i = 0; i < size_t(triangles) * 3; ++i)
        if ((uint32_t(indexBytes[i * 2]) | uint32_t(indexBytes[i * 2 + 1]) << 8) >= vertices)
        {
            error = "the mesh has a vertex index beyond its vertices";
            return nullptr;
        }
    // The capacities equal the file's counts, so a loaded list has no room for further triangles
    // or vertices.
    TriangleList* list = new TriangleList(triangles, vertices, format);
    list->mNumTriangles = triangles;
    list->mNumVertices = vertices;
    memcpy(list->mTriangles, indexBytes, size_t(triangles) * 6);
    const uint8_t* vertexBytes = indexBytes + IndexBytes(triangles);
    memcpy(list->mVertices, vertexBytes, size_t(vertices) * stride);
    if (flags & kFlagBoneWeights)
    {
        list->CreateBoneWeights();
        memcpy(list->mBoneWeights, vertexBytes + size_t(vertices) * stride, size_t(vertices) * sizeof(BoneWeights));
    }
    return list;
}

TriangleList* TriangleList::Load(const char* path, std::string& error)
{
    std::vector<uint8_t> bytes;
    // A mesh file is at most header + 2^22 triangles + 65536 large vertices.
    if (!ReadGameFile(path, bytes, size_t(64) << 20))
    {
        error = std::string("Could not open mesh file \"") + (path != nullptr ? path : "") + "\"";
        return nullptr;
    }
    std::string reason;
    TriangleList* list = FromMemory(bytes.data(), bytes.size(), reason);
    if (list == nullptr)
    {
        error = std::string("Could not load mesh \"") + path + "\": " + reason;
        return nullptr;
    }
    list->mName = path;
    return list;
}

float TriangleList::GetBoundingRadius() const
{
    int offset = mLayout.mPosition;
    if (offset < 0)
        return 0.0f;
    float maximum = 0.0f;
    // Both limits are tested because callers can set mNumVertices themselves.
    for (unsigned i = 0; i < mNumVertices && i < mMaxVertices; ++i)
    {
        float p[3];
        // Vertices are raw bytes, so the floats are copied out instead of being read through a
        // cast pointer.
        memcpy(p, mVertices + size_t(i) * mVertexStride + offset, sizeof p);
        // Squared lengths are compared and only the largest gets a square root: a farthest vertex
        // at (3, 4, 0) gives 25, then 5. fmax passes over a NaN, so one bad vertex does not spoil
        // the result.
        maximum = std::fmax(maximum, p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    }
    return std::sqrt(maximum);
}
