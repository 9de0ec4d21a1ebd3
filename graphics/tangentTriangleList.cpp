#include "graphics/tangentTriangleList.h"

#include "graphics/calculateTriangleTangent.h"
#include "platform/graphics/triangleList.h"
#include "util/log.h"

#include <cstring>

namespace
{
// Where the builders read a source vertex; the source may be any format
// that has these components, so each is looked up rather than assumed.
struct SourceLayout
{
    int mPosition;
    int mNormal;
    int mColour;
    int mTextureCoordinate;
};

bool ReadSourceLayout(const TriangleList* source, const char* builder, SourceLayout& layout)
{
    if (source == nullptr)
    {
        LogError("%s: no source mesh", builder);
        return false;
    }
    layout.mPosition = source->GetVertexComponentOffset("position");
    layout.mNormal = source->GetVertexComponentOffset("normal");
    layout.mColour = source->GetVertexComponentOffset("diffuse");
    layout.mTextureCoordinate = source->GetVertexComponentOffset("textureCoordinate");
    if (layout.mPosition == -1 || layout.mNormal == -1 || layout.mTextureCoordinate == -1)
    {
        LogError("%s: mesh \"%s\" (vertex format 0x%X) needs positions, normals and texture coordinates", builder,
                 source->mName.c_str(), unsigned(source->mFormat));
        return false;
    }
    if (source->mNumVertices > source->mMaxVertices || source->mNumTriangles > source->mMaxTriangles)
    {
        LogError("%s: mesh \"%s\" uses more than it holds", builder, source->mName.c_str());
        return false;
    }
    return true;
}

// The list of the target format with the source's indices, bone-weight
// records and the vertex components both formats share; colour stays for the
// caller when the source has none (white).
TriangleList* CopyShared(const TriangleList* source, const SourceLayout& from, uint32_t format)
{
    const unsigned triangles = source->mNumTriangles, vertices = source->mNumVertices;
    TriangleList* list = new TriangleList(triangles, vertices, format);
    memcpy(list->mTriangles, source->mTriangles, size_t(triangles) * 3 * sizeof(uint16_t));
    if (source->mBoneWeights != nullptr)
    {
        list->CreateBoneWeights();
        memcpy(list->mBoneWeights, source->mBoneWeights, size_t(vertices) * sizeof(BoneWeights));
    }
    const int position = list->GetVertexComponentOffset("position");
    const int normal = list->GetVertexComponentOffset("normal");
    const int colour = list->GetVertexComponentOffset("diffuse");
    const int textureCoordinate = list->GetVertexComponentOffset("textureCoordinate");
    const uint32_t white = 0xFFFFFFFFu;
    for (unsigned k = 0; k < vertices; ++k)
    {
        const uint8_t* in = source->mVertices + size_t(k) * source->mVertexStride;
        uint8_t* out = list->mVertices + size_t(k) * list->mVertexStride;
        memcpy(out + position, in + from.mPosition, 12);
        memcpy(out + normal, in + from.mNormal, 12);
        memcpy(out + colour, from.mColour != -1 ? in + from.mColour : reinterpret_cast<const uint8_t*>(&white), 4);
        memcpy(out + textureCoordinate, in + from.mTextureCoordinate, 8);
    }
    list->mNumVertices = vertices;
    list->mNumTriangles = triangles;
    return list;
}
} // namespace

TriangleList* ConvertToTangentTriangleList(TriangleList* source)
{
    SourceLayout from;
    if (!ReadSourceLayout(source, "ConvertToTangentTriangleList", from))
        return nullptr;
    TriangleList* list = CopyShared(source, from, TangentVertexFormat::Rigid);
    CalculateTriangleTangent(list);
    return list;
}

TriangleList* ConvertToSkinnedTangentTriangleList(TriangleList* source)
{
    SourceLayout from;
    if (!ReadSourceLayout(source, "ConvertToSkinnedTangentTriangleList", from))
        return nullptr;
    if (source->mBoneWeights == nullptr)
    {
        LogError("ConvertToSkinnedTangentTriangleList: mesh \"%s\" has no bone weights", source->mName.c_str());
        return nullptr;
    }
    TriangleList* list = CopyShared(source, from, TangentVertexFormat::Skinned);
    const int colour = list->GetVertexComponentOffset("diffuse");
    const int weights = list->GetVertexComponentOffset("weights");
    for (unsigned k = 0; k < list->mNumVertices; ++k)
    {
        uint8_t* out = list->mVertices + size_t(k) * list->mVertexStride;
        const BoneWeights& record = source->mBoneWeights[k];
        // Colour bytes in memory order blue, green, red, alpha: the first
        // bone goes to red, the second to green, the third to blue. A missing
        // first bone keeps its low byte (255); missing others read bone 0,
        // whose weight is 0 then. Alpha carries nothing and is cleared.
        const int32_t first = record.mInfluences[0].mBone;
        const int32_t second = record.mInfluences[1].mBone;
        const int32_t third = record.mInfluences[2].mBone;
        out[colour + 2] = uint8_t(first);
        out[colour + 1] = second == -1 ? 0 : uint8_t(second);
        out[colour + 0] = third == -1 ? 0 : uint8_t(third);
        out[colour + 3] = 0;
        for (int i = 0; i < 3; ++i)
            memcpy(out + weights + 4 * i, &record.mInfluences[i].mWeight, 4);
    }
    CalculateTriangleTangent(list);
    return list;
}
