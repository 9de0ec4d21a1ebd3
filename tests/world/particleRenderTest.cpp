#include "world/particleSystem.h"

#include "client/renderer.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

namespace
{
// A system built in memory on the null device, whose recorded counters and
// state show what was drawn; the view is the identity, so +z is in front.
class ParticleRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWindow = CreateProgramWindow("particleRender", 0, 0, 32, 32, true);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, true);
        Matrix identity;
        MatrixIdentity(&identity);
        mDevice->SetTransformationView(identity);
        mDevice->SetTransformationProjection(identity);
        mSystem = new ParticleSystem(nullptr);
        mSystem->mBatch = AcquireParticleBatch();
        mEmitter = new ParticleEmitter();
        mSystem->mEmitters.Add(mEmitter);
    }
    void TearDown() override
    {
        mSystem->Release();
        mDevice.reset();
        DestroyProgramWindow(mWindow);
    }

    ParticleKind* AddKind(int type)
    {
        ParticleKind* kind = new ParticleKind();
        kind->mType = type;
        mEmitter->mKinds.Add(kind);
        return kind;
    }
    static void AddParticle(ParticleKind* kind, Vector3 position, float life = 1.0f)
    {
        Particle particle{};
        particle.mPosition = position;
        particle.mRotation = Quaternion(0, 0, 0, 1);
        particle.mSize = Vector3(2, 4, 0);
        particle.mColor = 0x80FF2010;
        particle.mLife = life;
        kind->mParticles.Add(particle);
    }
    RenderStatistics Draw(int pass)
    {
        mDevice->ResetStatistics();
        mSystem->Render(mDevice.get(), pass);
        return mDevice->GetStatistics();
    }

    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
    ParticleSystem* mSystem = nullptr;
    ParticleEmitter* mEmitter = nullptr;
};

TEST_F(ParticleRender, BillboardsDrawInTheTranslucentPassOnlyAndSkipWhatIsBehind)
{
    ParticleKind* kind = AddKind(ParticleKind::kTypeBillboard);
    kind->mBlendMode = 2;
    AddParticle(kind, Vector3(0, 0, 5));
    AddParticle(kind, Vector3(1, 0, 3));
    AddParticle(kind, Vector3(0, 0, -1)); // behind the camera
    AddParticle(kind, Vector3(0, 0, 0));  // at the eye
    AddParticle(kind, Vector3(0, 0, 9), 0.0f);
    ParticleKind* dead = AddKind(ParticleKind::kTypeBillboard);
    AddParticle(dead, Vector3(0, 0, 5), 0.0f);

    RenderStatistics scene = Draw(RENDER_PASS_SCENE);
    EXPECT_EQ(scene.mDraws, 0u);
    EXPECT_TRUE(mDevice->GetState().mZWrite);

    RenderStatistics translucent = Draw(RENDER_PASS_GROUND_DECALS);
    // One draw for the kind with live particles, none for the dead kind.
    EXPECT_EQ(translucent.mDraws, 1u);
    EXPECT_EQ(translucent.mTriangles, 4u);
    EXPECT_FALSE(mDevice->GetState().mZWrite);
    EXPECT_TRUE(mDevice->GetState().mAlphaBlend);
    EXPECT_EQ(mDevice->GetState().mBlendMode, 2);
    EXPECT_EQ(mDevice->GetState().mCullMode, CullMode::None);
}

TEST_F(ParticleRender, BillboardCornersCarryTheFrameAndTheTurn)
{
    ParticleKind* kind = AddKind(ParticleKind::kTypeBillboard);
    kind->mAnimationFrames.Add(AnimationFrame{0.0f, 0.25f, 0.5f, 0.25f, 0.5f});
    AddParticle(kind, Vector3(1, 2, 5));
    // A quarter turn about the view axis swaps the quad's width and height.
    QuaternionRotationYawPitchRoll(&kind->mParticles[0].mRotation, 0, 0, 1.5707964f);
    ASSERT_EQ(Draw(RENDER_PASS_GROUND_DECALS).mDraws, 1u);

    TriangleList* batch = mSystem->mBatch;
    ASSERT_EQ(batch->mNumVertices, 4u);
    ASSERT_EQ(batch->mNumTriangles, 2u);
    const int position = batch->GetVertexComponentOffset("position");
    const int diffuse = batch->GetVertexComponentOffset("diffuse");
    const int uv = batch->GetVertexComponentOffset("textureCoordinate");
    const float expectedUv[4][2] = {{0.25f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1.0f}, {0.5f, 1.0f}};
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (unsigned i = 0; i < 4; ++i)
    {
        const uint8_t* vertex = batch->mVertices + i * batch->mVertexStride;
        Vector3 p;
        std::memcpy(&p, vertex + position, sizeof(p));
        uint32_t colour;
        std::memcpy(&colour, vertex + diffuse, sizeof(colour));
        float coordinates[2];
        std::memcpy(coordinates, vertex + uv, sizeof(coordinates));
        EXPECT_NEAR(p.z, 5.0f, 1e-5f);
        EXPECT_EQ(colour, 0x80FF2010u);
        EXPECT_FLOAT_EQ(coordinates[0], expectedUv[i][0]);
        EXPECT_FLOAT_EQ(coordinates[1], expectedUv[i][1]);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Size 2 x 4 turned a quarter: 4 wide and 2 high around (1, 2).
    EXPECT_NEAR(minX, -1.0f, 1e-4f);
    EXPECT_NEAR(maxX, 3.0f, 1e-4f);
    EXPECT_NEAR(minY, 1.0f, 1e-4f);
    EXPECT_NEAR(maxY, 3.0f, 1e-4f);
    const uint16_t expectedIndices[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(batch->mTriangles[i], expectedIndices[i]);
}

TEST_F(ParticleRender, AKindLargerThanTheBatchDrawsWhatFits)
{
    ParticleKind* kind = AddKind(ParticleKind::kTypeBillboard);
    for (int i = 0; i < 15010; ++i)
        AddParticle(kind, Vector3(0, 0, 5));
    RenderStatistics drawn = Draw(RENDER_PASS_GROUND_DECALS);
    EXPECT_EQ(drawn.mDraws, 1u);
    EXPECT_EQ(drawn.mTriangles, kParticleBatchTriangles);
    EXPECT_LE(mSystem->mBatch->mNumVertices, mSystem->mBatch->mMaxVertices);
}

// A mesh of the batch's format with the given number of triangles over
// three vertices, made by the test and owned by it.
std::unique_ptr<TriangleList> MakeMesh(unsigned triangles)
{
    auto mesh = std::make_unique<TriangleList>(triangles, 3, kParticleBatchFormat);
    const int position = mesh->GetVertexComponentOffset("position");
    const Vector3 corners[3] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    for (unsigned i = 0; i < 3; ++i)
        std::memcpy(mesh->mVertices + i * mesh->mVertexStride + position, &corners[i], sizeof(Vector3));
    for (unsigned i = 0; i < triangles * 3; ++i)
        mesh->mTriangles[i] = uint16_t(i % 3);
    mesh->mNumVertices = 3;
    mesh->mNumTriangles = triangles;
    return mesh;
}

TEST_F(ParticleRender, MeshKindsDrawInThePassOfTheirDepthWritingAndStopAtTheBatchEnd)
{
    auto small = MakeMesh(1);
    auto large = MakeMesh(20000);
    ParticleKind* opaque = AddKind(ParticleKind::kTypeMesh);
    opaque->mWriteZ = true;
    opaque->mMesh = small.get();
    AddParticle(opaque, Vector3(0, 0, 5));
    AddParticle(opaque, Vector3(0, 0, -5)); // meshes are not culled by depth
    ParticleKind* translucent = AddKind(ParticleKind::kTypeMesh);
    translucent->mMesh = large.get();
    AddParticle(translucent, Vector3(0, 0, 5));
    AddParticle(translucent, Vector3(0, 0, 6));

    RenderStatistics scene = Draw(RENDER_PASS_SCENE);
    EXPECT_EQ(scene.mDraws, 1u);
    EXPECT_EQ(scene.mTriangles, 2u);
    // Only one copy of the large mesh fits; the second waits.
    RenderStatistics later = Draw(RENDER_PASS_GROUND_DECALS);
    EXPECT_EQ(later.mDraws, 1u);
    EXPECT_EQ(later.mTriangles, 20000u);

    // The copy is scaled by the size and moved to the position; the second
    // copy's indices count from its own first vertex.
    // The batch keeps the last kind's geometry, so the opaque kind goes last.
    opaque->mParticles[1].mPosition = Vector3(3, 0, 5);
    std::swap(mEmitter->mKinds[0], mEmitter->mKinds[1]);
    Draw(RENDER_PASS_SCENE);
    TriangleList* batch = mSystem->mBatch;
    ASSERT_EQ(batch->mNumVertices, 6u);
    const int position = batch->GetVertexComponentOffset("position");
    Vector3 corner;
    std::memcpy(&corner, batch->mVertices + 4 * batch->mVertexStride + position, sizeof(corner));
    EXPECT_NEAR(corner.x, 5.0f, 1e-5f);
    EXPECT_NEAR(corner.z, 5.0f, 1e-5f);
    EXPECT_EQ(batch->mTriangles[3], 3u);
    EXPECT_EQ(batch->mTriangles[5], 5u);

    // The kinds do not own these meshes.
    opaque->mMesh = nullptr;
    translucent->mMesh = nullptr;
}

TEST_F(ParticleRender, MorphKindsBlendBetweenTheirFrames)
{
    auto first = MakeMesh(1);
    auto second = MakeMesh(1);
    const int position = first->GetVertexComponentOffset("position");
    const Vector3 raised(0, 2, 0);
    std::memcpy(second->mVertices + position, &raised, sizeof(raised));
    ParticleKind* kind = AddKind(ParticleKind::kTypeMeshMorph);
    kind->mMorphFrames.Add(MorphFrame{0.0f, first.get(), 1.0f});
    kind->mMorphFrames.Add(MorphFrame{1.0f, second.get(), 1.0f});
    AddParticle(kind, Vector3(0, 0, 5));
    kind->mParticles[0].mSize = Vector3(1, 1, 1);
    kind->mParticles[0].mMorphTime = 0.25f;

    struct Case
    {
        float secondTime;
        float expectedY;
    };
    // Equal frame times would divide by zero: the first frame is drawn as is.
    const Case cases[] = {{1.0f, 0.5f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.secondTime);
        kind->mMorphFrames[1].mTime = c.secondTime;
        EXPECT_EQ(Draw(RENDER_PASS_SCENE).mDraws, 0u); // writes no depth: translucent pass
        ASSERT_EQ(Draw(RENDER_PASS_GROUND_DECALS).mDraws, 1u);
        Vector3 corner;
        std::memcpy(&corner, mSystem->mBatch->mVertices + position, sizeof(corner));
        EXPECT_NEAR(corner.y, c.expectedY, 1e-5f);
        EXPECT_NEAR(corner.z, 5.0f, 1e-5f);
    }
    kind->mMorphFrames[0].mMesh = nullptr;
    kind->mMorphFrames[1].mMesh = nullptr;
}
} // namespace
