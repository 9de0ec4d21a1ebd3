/*
 * Loads the meshes, flags and textures of one drawable part from its XML node, keeps its rotation
 * and world box current, and answers where a ray meets its triangles. Load takes counted uses from
 * the device, and the destructor gives them back only if Load ran. The walkable and collision
 * tests share one path: take the part's world matrix, refresh a cache of world-space triangles if
 * that matrix changed, then drop a vertical ray through them. RayMeshIntersect keeps no cache and
 * instead carries the ray into mesh space.
 */
#include "world/meshPart.h"

#include "app/application.h"
#include "app/settings.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"
#include "util/hashBytes.h"
#include "util/log.h"
#include "util/random.h"
#include "util/string.h"
#include "util/tiger.h"
#include "util/xmlDocument.h"
#include "world/renderContext.h"
#include "world/textureMerger.h"

#include <algorithm>

#include <cassert>
#include <cstring>

namespace
{
// The position is read as the first bytes of a vertex, whatever else the stride covers. Copying
// the bytes avoids any demand on the alignment of the vertex data.
Vector3 VertexPosition(const TriangleList* mesh, unsigned index)
{
    Vector3 position;
    memcpy(&position, mesh->mVertices + size_t(index) * mesh->mVertexStride, sizeof(position));
    return position;
}

// Indices past the vertices (a broken mesh) leave that triangle degenerate
// rather than reading outside the list.
bool TriangleCorners(const TriangleList* mesh, unsigned triangle, Vector3* corners)
{
    // Each triangle is three consecutive 16-bit indices, so triangle 2 reads entries 6, 7 and 8.
    // When a later index is out of range the earlier corners are already written, so callers must
    // not use them after false.
    const uint16_t* index = mesh->mTriangles + 3 * size_t(triangle);
    for (int k = 0; k < 3; ++k)
    {
        if (index[k] >= mesh->mNumVertices)
        {
            return false;
        }
        corners[k] = VertexPosition(mesh, index[k]);
    }
    return true;
}

// The matrix is the whole key: a cache must stay with one mesh, since other vertices under an
// equal matrix would not cause a rebuild. The cache is written without a lock, so tests on the
// same part must not overlap.
void RefreshCache(MeshTriangleCache& cache, const TriangleList* mesh, const Matrix& matrix)
{
    // Bitwise on purpose: any change of a bit rebuilds, and a matrix with a
    // NaN in it still matches itself.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    if (cache.mBuilt && memcmp(&cache.mMatrix, &matrix, sizeof(Matrix)) == 0)
    {
        return;
    }
    cache.mMatrix = matrix;
    // The array is reused while the triangle count stays the same, so a part that turns every
    // frame does not allocate every frame.
    if (cache.mTriangles == nullptr || cache.mCount != mesh->mNumTriangles)
    {
        delete[] cache.mTriangles;
        cache.mCount = mesh->mNumTriangles;
        cache.mTriangles = new float[size_t(cache.mCount) * 9 + 1]();
    }
    for (unsigned t = 0; t < cache.mCount; ++t)
    {
        Vector3 corners[3];
        float* out = cache.mTriangles + 9 * size_t(t);
        if (!TriangleCorners(mesh, t, corners))
        {
            // A reused array still holds the corners of the previous matrix here, so a skipped
            // triangle has to be cleared. Its slot stays in place to keep triangle t at float 9 *
            // t.
            memset(out, 0, 9 * sizeof(float));
            continue;
        }
        for (int k = 0; k < 3; ++k)
        {
            Vector3 world;
            Vec3TransformCoord(&world, &corners[k], &matrix);
            memcpy(out + 3 * k, &world, sizeof(world));
        }
    }
    // Set last, once every slot has been filled for the stored matrix.
    cache.mBuilt = true;
}

// The mesh and the cache have to be a matching pair, as both callers pass them. A hit of null is
// passed on when only the answer matters.
bool DownwardTest(MeshPart* part, const TriangleList* mesh, MeshTriangleCache& cache, const Vector3& point,
                  Vector3* hit)
{
    Matrix world;
    part->GetWorldMatrix(&world);
    RefreshCache(cache, mesh, world);
    Ray ray;
    // The point's own height is ignored: (5, 2, 7) starts the ray at (5, 1000, 7), so surfaces
    // above the point count as well as those below it.
    ray.mOrigin = Vector3(point.x, 1000.0f, point.z);
    ray.mDirection = Vector3(0.0f, -1.0f, 0.0f);
    for (unsigned t = 0; t < cache.mCount; ++t)
    {
        if (RayTriangleIntersect(ray, cache.mTriangles + 9 * size_t(t), hit))
        {
            return true;
        }
    }
    return false;
}
} // namespace

// The shader stays -1 until Load recognises one, and the render code treats anything but 1 as
// solid.
MeshPart::MeshPart(World* world)
    : CompoundObjectPart(world), mMesh(nullptr), mWalkableMesh(nullptr), mCollisionMesh(nullptr), mShader(-1),
      mDiffuseTexture(nullptr), mNormalSpecularTexture(nullptr), mWindOffset(0, 0, 0),
      mWindStiffness(1.0f), mWindStamp{0, 0}, mIsAffectedByWind(true), mFades(false), mReceivesShadow(true),
      mIsWalkable(false), mIsLit(true), mHasNormalMap(false), mHasSpecularMap(false), mRotation(0, 0, 0),
      mRotationVelocity(0, 0, 0), mHoldsDeviceResources(false)
{
    mType = TYPE_MESH;
    mCastsShadow = true;
    // Drawn on servers too, although only a client uses it. A draw of 16384 gives 0.5, which
    // starts the sway at half the wind strength, so plants do not all start from the same offset.
    const float r = float(Rand15()) / 32768.0f;
    // The wind is the renderer's, which turns it every frame; a server's
    // world draws nothing and loads on a thread of its own.
    if (IsRunningOnClient())
    {
        mWindOffset = gWindDirection * (r * gWindStrength);
    }
}

MeshPart::~MeshPart()
{
    Device3D* device = gApplication.mDevice;
    // Meshes assigned by hand are not this part's to release, and without a device there is no
    // cache to give anything back to.
    if (!mHoldsDeviceResources || device == nullptr)
    {
        return;
    }
    for (TriangleList** mesh : {&mMesh, &mWalkableMesh, &mCollisionMesh})
    {
        if (*mesh != nullptr)
        {
            device->Release(*mesh);
        }
    }
    for (Texture** texture : {&mDiffuseTexture, &mNormalSpecularTexture})
    {
        if (*texture != nullptr)
        {
            device->Release(*texture);
        }
    }
}

namespace
{
// A missing attribute leaves the flag as the constructor set it, so the defaults live there and
// not in Load.
void ReadFlag(XMLNode* node, const char* key, bool* flag)
{
    if (node->AttributeExists(key))
    {
        *flag = node->GetAttributeBool(key);
    }
}

// A null device takes the same path as a mesh that fails to load. The text in what carries its own
// trailing space, because the format puts none before the quoted name.
TriangleList* LoadMesh(Device3D* device, const char* name, const char* what)
{
    TriangleList* mesh = device != nullptr ? device->GetTriangleList(name, 0) : nullptr;
    if (mesh == nullptr)
    {
        LogError("Could not load %s\"%s\"", what, name);
    }
    return mesh;
}

// A generated texture of the device (which names a file that does not load).
Texture* LoadGenerated(Device3D* device, const String& cache)
{
    return device != nullptr ? device->GetTexture(cache.GetText(), 0) : nullptr;
}
} // namespace

// Names and flags are read first, then the meshes, then the client's textures. Only mesh problems
// make it return false; a texture that does not load leaves its pointer null.
bool MeshPart::Load(XMLNode* node)
{
    constexpr float kDegreesToRadians = 0.017453292f;
    const char* meshName = node->GetAttribute("mesh");
    const char* collisionName = node->GetAttribute("collisionMesh");
    const char* walkableName = node->GetAttribute("walkableMesh");

    ReadFlag(node, "castsShadow", &mCastsShadow);
    ReadFlag(node, "recievesShadow", &mReceivesShadow);
    ReadFlag(node, "fades", &mFades);
    ReadFlag(node, "isWalkable", &mIsWalkable);
    ReadFlag(node, "isLit", &mIsLit);
    ReadFlag(node, "isAffectedByWind", &mIsAffectedByWind);

    mRotation = Vector3(node->GetAttributeFloat("rotationX"), node->GetAttributeFloat("rotationY"),
                        node->GetAttributeFloat("rotationZ")) *
                kDegreesToRadians;
    mRotationVelocity =
        Vector3(node->GetAttributeFloat("rotationVelocityX"), node->GetAttributeFloat("rotationVelocityY"),
                node->GetAttributeFloat("rotationVelocityZ")) *
        kDegreesToRadians;

    const char* shader = node->GetAttribute("shader");
    // Any other name leaves mShader and mIsTranslucent untouched, but it still goes into the
    // material key below.
    if (String::TextEqualsNoCase(shader, "default"))
    {
        mShader = 0;
        mIsTranslucent = false;
    }
    else if (String::TextEqualsNoCase(shader, "vegetation"))
    {
        mShader = 1;
        mIsTranslucent = true;
    }
    String material(shader);

    Device3D* device = gApplication.mDevice;
    // Set before the first mesh is requested, so that the destructor also gives back what was
    // loaded when a later step returns false.
    mHoldsDeviceResources = true;
    mMesh = LoadMesh(device, meshName, "mesh ");
    if (mMesh == nullptr)
    {
        return false;
    }
    // The walkable and collision meshes are optional: an empty name skips them, while a name that
    // does not load fails the whole part.
    if (walkableName[0] != '\0')
    {
        mWalkableMesh = LoadMesh(device, walkableName, "walkable mesh ");
        if (mWalkableMesh == nullptr)
        {
            return false;
        }
    }
    if (collisionName[0] != '\0')
    {
        mCollisionMesh = LoadMesh(device, collisionName, "collision mesh ");
        if (mCollisionMesh == nullptr)
        {
            return false;
        }
    }
    // A mesh can only be non-null here if LoadMesh had a device, which is why the device is used
    // from here on without a check.
    if (mMesh->mFormat != kMeshFormat)
    {
        device->Release(mMesh);
        LogError("Invalid mesh format in file \"%s\"", meshName);
        return false;
    }

    if (IsRunningOnClient())
    {
        const char* diffuse = node->GetAttribute("shaderDiffuse");
        mHasNormalMap = node->AttributeExists("shaderNormal");
        const char* normal = mHasNormalMap ? node->GetAttribute("shaderNormal") : "system/textures/noNormal.dds";
        mHasSpecularMap = node->AttributeExists("shaderSpecular");
        const char* specular = mHasSpecularMap ? node->GetAttribute("shaderSpecular") : "system/textures/white.dds";
        material.Append(diffuse);
        material.Append(normal);
        material.Append(specular);

        // The generated file is named by a digest of its source names, so parts with the same
        // sources share one file. The black texture's name only enters the digest; the merge
        // itself takes the diffuse texture alone.
        String diffuseSources(diffuse);
        diffuseSources.Append("system/textures/black.dds");
        String diffuseCache("temporary/");
        diffuseCache.Append(HexDigestString(diffuseSources.GetText()).GetText());
        diffuseCache.Append(".dds");
        if (IsGeneratedFileStale(diffuseCache.GetText(), diffuse))
        {
            MergeTextureARGB(diffuse, diffuseCache.GetText());
        }
        mDiffuseTexture = LoadGenerated(device, diffuseCache);

        String normalSources(normal);
        normalSources.Append(specular);
        String normalCache("temporary/");
        normalCache.Append(HexDigestString(normalSources.GetText()).GetText());
        normalCache.Append(".dds");
        // Either source can make the merged file stale. It is brought up to date at every shader
        // quality but loaded only above 0, where the lighting binds it.
        if (IsGeneratedFileStale(normalCache.GetText(), normal, specular))
        {
            MergeTextureRGBAlpha(specular, normal, normalCache.GetText());
        }
        if (gSettings.mShaderQuality != 0)
        {
            mNormalSpecularTexture = LoadGenerated(device, normalCache);
        }
    }
    // Equal shader and texture names give equal keys. On a server only the shader name has been
    // collected, so its keys differ from a client's.
    mMaterialKey = HashBytes(material.GetText(), material.GetLength(), 0);
    return true;
}

// At 90 degrees per second the velocity is about 1.571 radians, so a step of 0.1 seconds adds
// about 0.157. The angle is not wrapped, and the boxes stay as the last SetPosition left them.
bool MeshPart::Update(float dt)
{
    mRotation += mRotationVelocity * dt;
    return true;
}

// The position is stored before the world matrix is requested, so that the matrix can reflect it.
// All eight corners are needed because rotation changes which are outermost: a box from -1 to 1
// turned 45 degrees about y reaches about 1.414 in x and z.
void MeshPart::SetPosition(Vector3 position)
{
    mWorldPosition = position;
    Matrix world;
    GetWorldMatrix(&world);
    Vector3 corners[8];
    mLocalBox.GetCorners(corners);
    // Starts inside out so that the first corner replaces both ends; this holds for coordinates
    // within 10000 of the origin.
    BoundingBox box(Vector3(10000, 10000, 10000), Vector3(-10000, -10000, -10000));
    for (const Vector3& corner : corners)
    {
        Vector3 placed;
        Vec3TransformCoord(&placed, &corner, &world);
        for (int axis = 0; axis < 3; ++axis)
        {
            box.min[axis] = std::min(box.min[axis], placed[axis]);
            box.max[axis] = std::max(box.max[axis], placed[axis]);
        }
    }
    mBoundingBox = box;
    mWorldBox = box;
}

bool MeshPart::GetOwnRotation(Matrix* out)
{
    // The arguments go in as yaw, pitch and roll, hence y before x.
    MatrixRotationYawPitchRoll(out, mRotation.y, mRotation.x, mRotation.z);
    return true;
}

bool MeshWalkableTest(MeshPart* mesh, const Vector3& point, Vector3* hit)
{
    assert(mesh->mWalkableMesh && "Called MeshWalkableTest on a mesh with no walkable mesh");
    // Where asserts are compiled out, a part without a walkable mesh answers that nothing was hit.
    if (mesh->mWalkableMesh == nullptr)
    {
        return false;
    }
    return DownwardTest(mesh, mesh->mWalkableMesh, mesh->mWalkableTriangles, point, hit);
}

bool MeshCollisionTest(MeshPart* mesh, const Vector3& point)
{
    assert(mesh->mCollisionMesh && "Called MeshCollisionTest on a mesh with no collision mesh");
    if (mesh->mCollisionMesh == nullptr)
    {
        return false;
    }
    return DownwardTest(mesh, mesh->mCollisionMesh, mesh->mCollisionTriangles, point, nullptr);
}

// Inverting the matrix once lets the triangles be tested where they lie instead of transforming
// every one. The result is always out itself, so callers test mHit; on a miss mTriangle and mPoint
// keep their earlier values.
MeshHit* RayMeshIntersect(const Ray& ray, const TriangleList* mesh, const Matrix& matrix, MeshHit* out)
{
    out->mKind = 3;
    out->mHit = false;
    Matrix inverse;
    // A matrix that cannot be inverted, such as one with a zero scale, counts as a miss.
    if (mesh == nullptr || MatrixInverse(&inverse, nullptr, &matrix) == nullptr)
    {
        return out;
    }
    Ray local;
    // The direction is carried over as the difference of two transformed points, which cancels the
    // matrix's translation. It is normalised afterwards because scale changes its length.
    const Vector3 ahead = ray.mOrigin + ray.mDirection;
    Vector3 localAhead;
    Vec3TransformCoord(&local.mOrigin, &ray.mOrigin, &inverse);
    Vec3TransformCoord(&localAhead, &ahead, &inverse);
    const Vector3 direction = localAhead - local.mOrigin;
    Vec3Normalize(&local.mDirection, &direction);
    float best = 1e9f;
    for (unsigned t = 0; t < mesh->mNumTriangles; ++t)
    {
        Vector3 corners[3];
        if (!TriangleCorners(mesh, t, corners))
        {
            continue;
        }
        float triangle[9];
        memcpy(triangle, corners, sizeof(triangle));
        Vector3 hit;
        if (RayTriangleIntersect(local, triangle, &hit))
        {
            const Vector3 offset = hit - local.mOrigin;
            // Squared mesh-space distances are enough to rank hits along one ray: under a uniform
            // scale of 2, hits at 3 and 5 lie at 6 and 10 in the world, in the same order. On a
            // tie the lower triangle index stays.
            const float distance = Vec3LengthSq(&offset);
            if (distance < best)
            {
                best = distance;
                out->mHit = true;
                out->mTriangle = int(t);
                out->mPoint = hit;
            }
        }
    }
    // Only the winning point is taken back to world space, after the loop, since the comparisons
    // need mesh space.
    if (out->mHit)
    {
        const Vector3 local = out->mPoint;
        Vec3TransformCoord(&out->mPoint, &local, &matrix);
    }
    return out;
}
