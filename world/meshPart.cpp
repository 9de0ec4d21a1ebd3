#include "world/meshPart.h"

#include "platform/graphics/triangleList.h"

#include <cassert>
#include <cstring>

namespace
{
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

void RefreshCache(MeshTriangleCache& cache, const TriangleList* mesh, const Matrix& matrix)
{
    if (cache.mBuilt && memcmp(&cache.mMatrix, &matrix, sizeof(Matrix)) == 0)
    {
        return;
    }
    cache.mMatrix = matrix;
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
    cache.mBuilt = true;
}

bool DownwardTest(MeshPart* part, const TriangleList* mesh, MeshTriangleCache& cache, const Vector3& point,
                  Vector3* hit)
{
    Matrix world;
    part->GetWorldMatrix(&world);
    RefreshCache(cache, mesh, world);
    Ray ray;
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

MeshPart::MeshPart(World* world)
    : CompoundObjectPart(world), mMesh(nullptr), mWalkableMesh(nullptr), mCollisionMesh(nullptr), mRotation(0, 0, 0)
{
    mType = TYPE_MESH;
}

MeshPart::~MeshPart() = default;

bool MeshPart::GetOwnRotation(Matrix* out)
{
    MatrixRotationYawPitchRoll(out, mRotation.y, mRotation.x, mRotation.z);
    return true;
}

bool MeshWalkableTest(MeshPart* mesh, const Vector3& point, Vector3* hit)
{
    assert(mesh->mWalkableMesh && "Called MeshWalkableTest on a mesh with no walkable mesh");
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

MeshHit* RayMeshIntersect(const Ray& ray, const TriangleList* mesh, const Matrix& matrix, MeshHit* out)
{
    out->mKind = 3;
    out->mHit = false;
    Matrix inverse;
    if (mesh == nullptr || MatrixInverse(&inverse, nullptr, &matrix) == nullptr)
    {
        return out;
    }
    Ray local;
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
    if (out->mHit)
    {
        const Vector3 local = out->mPoint;
        Vec3TransformCoord(&out->mPoint, &local, &matrix);
    }
    return out;
}
