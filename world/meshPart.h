#pragma once

#include "platform/graphics/geometry.h"
#include "util/math/matrix.h"
#include "world/compoundObjectPart.h"

#include <cstdint>

class Texture;
class TriangleList;
class XMLNode;

// The world-space triangles of a mesh (nine floats each) with the world
// matrix they were built for. Height and walkability questions come for
// every moving creature, so the copy is rebuilt only when the matrix changes.
struct MeshTriangleCache
{
    MeshTriangleCache() = default;
    ~MeshTriangleCache() { delete[] mTriangles; }
    MeshTriangleCache(const MeshTriangleCache&) = delete;
    MeshTriangleCache& operator=(const MeshTriangleCache&) = delete;

    float* mTriangles = nullptr;
    unsigned mCount = 0;
    Matrix mMatrix;
    bool mBuilt = false;
};

// The mesh kind of compound-object part: what is drawn, and optionally a
// mesh creatures stand on and one that blocks them. The meshes come from the
// device's shared cache and are given back by whoever loaded them.
class MeshPart : public CompoundObjectPart
{
public:
    static constexpr uint32_t kMeshFormat = 0x20252;

    explicit MeshPart(World* world);
    ~MeshPart() override;

    // Meshes and flags on every side; the generated textures on clients.
    // False, with a log line, when a named mesh does not load or the render
    // mesh is not in the tangent vertex format.
    bool Load(XMLNode* node) override;
    // Turns by the rotation velocity.
    bool Update(float dt) override;
    // The world box around the local box's corners as the part is placed.
    void SetPosition(Vector3 position) override;
    // Draws the part in the pass: culled against the view (and its mirror
    // image, and the light's slice), swayed when it is a plant.
    void Render(const RenderContext& context, int pass) override;
    // Outlines the box its object casts its shadow from, when it casts one.
    void AddShadowCasterBox() const;
    // The mesh a render layer shows (RendererState::mRenderLayer): the drawn
    // one, the walkable one or the collision one (null when the part has none).
    TriangleList* LayerMesh(int layer) const;

    TriangleList* mMesh;
    TriangleList* mWalkableMesh;
    MeshTriangleCache mWalkableTriangles;
    TriangleList* mCollisionMesh;
    MeshTriangleCache mCollisionTriangles;
    // -1 not set, 0 "default", 1 "vegetation".
    int mShader;
    // Counted uses of the device's textures; clients only.
    Texture* mDiffuseTexture;
    Texture* mNormalSpecularTexture;
    // Sway state kept for the renderer.
    Vector3 mWindOffset;
    float mWindStiffness;
    uint32_t mWindStamp[2];
    // The mesh's own box, and the box in the world as last placed.
    BoundingBox mLocalBox;
    BoundingBox mWorldBox;
    bool mIsAffectedByWind;
    bool mFades;
    // Casting a shadow is the world object's own flag (mCastsShadow).
    bool mReceivesShadow;
    bool mIsWalkable;
    bool mIsLit;
    bool mHasNormalMap;
    bool mHasSpecularMap;
    // The part's own rotation about x, y and z, radians, and its change per
    // second.
    Vector3 mRotation;
    Vector3 mRotationVelocity;

protected:
    bool GetOwnRotation(Matrix* out) override;

private:
    // Set by Load: the meshes and textures are then uses of the device's
    // cache that the part gives back. Meshes set by hand stay their setter's.
    bool mHoldsDeviceResources;
};

// What a ray meets of a mesh: whether it hit, the nearest triangle, the
// world-space point and the kind of pick (3, a mesh).
struct MeshHit
{
    bool mHit = false;
    int mTriangle = -1;
    Vector3 mPoint;
    int mKind = 0;
};

// A ray straight down from height 1000 over the point's x and z against the
// part's walkable or collision mesh; the first triangle hit in index order
// decides (not the highest). The walkable test writes the point it met.
bool MeshWalkableTest(MeshPart* mesh, const Vector3& point, Vector3* hit);
bool MeshCollisionTest(MeshPart* mesh, const Vector3& point);
// The nearest triangle of a mesh placed by a world matrix that the ray meets.
MeshHit* RayMeshIntersect(const Ray& ray, const TriangleList* mesh, const Matrix& matrix, MeshHit* out);
