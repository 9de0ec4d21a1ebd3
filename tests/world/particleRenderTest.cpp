#include "world/particleSystem.h"

#include "client/renderer.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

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
} // namespace
