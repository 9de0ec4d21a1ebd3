#include "world/particleSystem.h"

#include "app/settings.h"
#include "client/renderer.h"
#include "graphics/debugDraw.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/vertexShader.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "support/flatTerrain.h"
#include "support/testPaths.h"
#include "util/math/matrix.h"
#include "world/decal.h"
#include "world/terrain.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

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
        mSystem->Render(MakeRenderContext(mDevice.get()), pass);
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

// The renderer's programs for the length of a test; on the null device they
// are objects without GPU programs, which is all the state checks need.
struct RendererPrograms
{
    explicit RendererPrograms(Device3D* device) { LoadRendererPrograms(device, true); }
    ~RendererPrograms() { ReleaseRendererPrograms(); }
};

void ExpectVertexMatrix(const DeviceState& state, const Matrix& expected, const char* what)
{
    // The programs read the matrix by columns.
    Matrix transposed;
    MatrixTranspose(&transposed, &expected);
    const float* e = &transposed._11;
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(state.mVertexConstants[i / 4][i % 4], e[i], 1e-4f) << what << " element " << i;
}

bool SameMatrix(const Matrix& a, const Matrix& b)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (std::fabs(a.m[row][column] - b.m[row][column]) > 1e-5f)
                return false;
    return true;
}

// A camera somewhere else than the origin, so that the inverse view, the
// view and the identity all differ.
void PlaceCamera(Device3D* device)
{
    Matrix view, projection;
    const Vector3 eye(3, 6, 2), at(3, 0, -3), up(0, 1, 0);
    MatrixLookAtLH(&view, &eye, &at, &up);
    MatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 0.5f, 100.0f);
    device->SetTransformationView(view);
    device->SetTransformationProjection(projection);
}

TEST_F(ParticleRender, DecalsDrawOneByOneInTheScenePassAndLeaveTheSamplerWrapping)
{
    RendererPrograms programs(mDevice.get());
    World world(World::kClient);
    MakeFlatWalkableTerrain(world, 4, 4);
    mSystem->mWorld = &world;
    PlaceCamera(mDevice.get());

    ParticleKind* kind = AddKind(ParticleKind::kTypeDecal);
    kind->mBlendMode = 1;
    kind->mAnimationFrames.Add(AnimationFrame{0.0f, 0.25f, 0.5f, 0.25f, 0.5f});
    // Boxes over one terrain cell each (cells are 2 units, rows run to -z).
    AddParticle(kind, Vector3(3, 0, -3));
    AddParticle(kind, Vector3(5, 0, -5));
    AddParticle(kind, Vector3(3, 0, -3), 0.0f);
    for (Particle& particle : kind->mParticles)
        particle.mSize = Vector3(2, 2, 2);
    ParticleKind* outside = AddKind(ParticleKind::kTypeDecal);
    AddParticle(outside, Vector3(-20, 0, 20)); // off the terrain: no geometry, no draw

    EXPECT_EQ(Draw(RENDER_PASS_GROUND_DECALS).mDraws, 0u);
    mDevice->SetD3DSamplerState(0, SamplerState::BorderColour, 0xFFFFFFFFu);
    const RenderStatistics scene = Draw(RENDER_PASS_SCENE);
    EXPECT_EQ(scene.mDraws, 2u);
    EXPECT_EQ(scene.mVertices, 10u) << "a fan of five vertices under each box";

    const DeviceState& state = mDevice->GetState();
    EXPECT_EQ(state.mStages[0].mAddressU, SamplerState::AddressWrap);
    EXPECT_EQ(state.mStages[0].mAddressV, SamplerState::AddressWrap);
    EXPECT_EQ(state.mStages[0].mBorderColour, 0u);
    EXPECT_EQ(state.mPixelShader, gRendererState.mPointPixelShader);
    EXPECT_EQ(state.mVertexShader, gRendererState.mParticleVertexShader);
    const float rectangle[4] = {0.25f, 0.5f, 0.5f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(state.mPixelConstants[0][i], rectangle[i]) << "left, right, top, bottom";
    Matrix viewProjection;
    MatrixMultiply(&viewProjection, &mDevice->GetViewMatrix(), &mDevice->GetProjectionMatrix());
    ExpectVertexMatrix(state, viewProjection, "decals are in world space");
    EXPECT_EQ(state.mBlendMode, 1);
    EXPECT_TRUE(state.mZWrite);
    // The kinds after a decal draw through the inverse view again.
    EXPECT_TRUE(SameMatrix(state.mWorld, mDevice->GetInverseViewMatrix()));
    EXPECT_EQ(mSystem->mBatch->mNumVertices, 0u);
    EXPECT_EQ(mSystem->mBatch->mNumTriangles, 0u);

    mSystem->mWorld = nullptr;
}

TEST_F(ParticleRender, DecalCoordinatesFillTheFrameTurnedAboutItsCentre)
{
    World world(World::kClient);
    MakeFlatWalkableTerrain(world, 4, 4);
    mSystem->mWorld = &world;
    ParticleKind* kind = AddKind(ParticleKind::kTypeDecal);
    kind->mAnimationFrames.Add(AnimationFrame{0.0f, 0.25f, 0.5f, 0.25f, 0.5f});
    AddParticle(kind, Vector3(3, 0, -3));
    kind->mParticles[0].mSize = Vector3(2, 2, 2);
    const float left = 0.25f, top = 0.5f, width = 0.25f, height = 0.5f;

    struct Case
    {
        float roll;
        bool turned; // a half turn mirrors the frame in both directions
    };
    for (const Case& c : {Case{0.0f, false}, Case{3.14159265f, true}})
    {
        SCOPED_TRACE(c.roll);
        QuaternionRotationYawPitchRoll(&kind->mParticles[0].mRotation, 0, 0, c.roll);
        ASSERT_EQ(Draw(RENDER_PASS_SCENE).mDraws, 1u);
        // The counts are back at 0, the geometry is still in the batch.
        const TriangleList* batch = mSystem->mBatch;
        for (unsigned i = 0; i < 5; ++i)
        {
            DecalVertex vertex;
            std::memcpy(&vertex, batch->mVertices + size_t(i) * batch->mVertexStride, sizeof(vertex));
            // Where the vertex lies in the box (2..4, -4..-2): u along x, v along -z.
            const float u = (vertex.mPosition.x - 2.0f) / 2.0f;
            const float v = (-2.0f - vertex.mPosition.z) / 2.0f;
            const float expectedU = c.turned ? left + width * (1.0f - u) : left + width * u;
            const float expectedV = c.turned ? top + height * (1.0f - v) : top + height * v;
            EXPECT_NEAR(vertex.mU, expectedU, 1e-5f) << i;
            EXPECT_NEAR(vertex.mV, expectedV, 1e-5f) << i;
            EXPECT_EQ(vertex.mColor, 0x80FF2010u);
        }
    }
    mSystem->mWorld = nullptr;
}

TEST_F(ParticleRender, MeshKindsAfterADecalKindKeepTheViewFrame)
{
    RendererPrograms programs(mDevice.get());
    World world(World::kClient);
    MakeFlatWalkableTerrain(world, 4, 4);
    mSystem->mWorld = &world;
    PlaceCamera(mDevice.get());
    auto mesh = MakeMesh(1);
    ParticleKind* decal = AddKind(ParticleKind::kTypeDecal);
    AddParticle(decal, Vector3(3, 0, -3));
    ParticleKind* opaque = AddKind(ParticleKind::kTypeMesh);
    opaque->mWriteZ = true;
    opaque->mMesh = mesh.get();
    AddParticle(opaque, Vector3(3, 0, -3));

    EXPECT_EQ(Draw(RENDER_PASS_SCENE).mDraws, 2u);
    const DeviceState& state = mDevice->GetState();
    // The mesh was written in view space: the world is the inverse view.
    EXPECT_TRUE(SameMatrix(state.mWorld, mDevice->GetInverseViewMatrix()));
    Matrix viewProjection, expected;
    MatrixMultiply(&viewProjection, &mDevice->GetViewMatrix(), &mDevice->GetProjectionMatrix());
    MatrixMultiply(&expected, &mDevice->GetInverseViewMatrix(), &viewProjection);
    ExpectVertexMatrix(state, expected, "inverse view x view x projection");
    EXPECT_EQ(state.mPixelShader, gRendererState.mParticlePixelShader);
    EXPECT_EQ(state.mVertexShader, gRendererState.mParticleVertexShader);

    opaque->mMesh = nullptr;
    mSystem->mWorld = nullptr;
}

// Two vertices facing up and down, for lighting.
std::unique_ptr<TriangleList> MakeLightingMesh()
{
    auto mesh = MakeMesh(1);
    const int normal = mesh->GetVertexComponentOffset("normal");
    const Vector3 normals[3] = {Vector3(0, 1, 0), Vector3(0, -1, 0), Vector3(0, 1, 0)};
    for (unsigned i = 0; i < 3; ++i)
        std::memcpy(mesh->mVertices + i * mesh->mVertexStride + normal, &normals[i], sizeof(Vector3));
    return mesh;
}

TEST_F(ParticleRender, LitMeshesTakeTheWorldsLightAlongTheirTurnedNormals)
{
    World world(World::kClient);
    const float light[4] = {0.5f, 1.0f, 0.0f, 1.0f};
    const float ambience[4] = {0.1f, 1.0f, 0.2f, 1.0f};
    std::memcpy(world.mSkyDome.mLightColor, light, sizeof(light));
    std::memcpy(world.mSkyDome.mAmbience, ambience, sizeof(ambience));
    mSystem->mWorld = &world;
    const float savedLight[3] = {gSettings.mLightPosition[0], gSettings.mLightPosition[1], gSettings.mLightPosition[2]};
    gSettings.mLightPosition[0] = 0;
    gSettings.mLightPosition[1] = 10; // straight above: only the length differs from the direction
    gSettings.mLightPosition[2] = 0;
    auto mesh = MakeLightingMesh();

    // Particle colour 0x80C86432: red 200, green 100, blue 50. Facing the
    // light: red 200 x 0.5 + 25.5, green capped, blue only the ambience.
    const uint32_t facing = 0x807DFF33u;
    const uint32_t away = 0x8019FF33u;
    struct Case
    {
        int type;
        bool lit;
        float pitch;
        uint32_t first, second;
    };
    const Case cases[] = {
        {ParticleKind::kTypeMesh, true, 0.0f, facing, away},
        {ParticleKind::kTypeMesh, true, 3.14159265f, away, facing}, // turned over: the normals turn too
        {ParticleKind::kTypeMeshMorph, true, 0.0f, facing, away},
        {ParticleKind::kTypeMesh, false, 0.0f, 0x80C86432u, 0x80C86432u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " lit " << c.lit << " pitch " << c.pitch);
        mEmitter->mKinds.Clear();
        ParticleKind* kind = AddKind(c.type);
        kind->mIsLit = c.lit;
        kind->mWriteZ = true;
        kind->mMesh = mesh.get();
        kind->mMorphFrames.Add(MorphFrame{0.0f, mesh.get(), 1.0f});
        kind->mMorphFrames.Add(MorphFrame{1.0f, mesh.get(), 1.0f});
        AddParticle(kind, Vector3(0, 0, 5));
        kind->mParticles[0].mSize = Vector3(1, 1, 1);
        kind->mParticles[0].mColor = 0x80C86432u;
        QuaternionRotationYawPitchRoll(&kind->mParticles[0].mRotation, 0, c.pitch, 0);
        ASSERT_EQ(Draw(RENDER_PASS_SCENE).mDraws, 1u);
        const TriangleList* batch = mSystem->mBatch;
        const int diffuse = batch->GetVertexComponentOffset("diffuse");
        uint32_t colours[2];
        for (unsigned i = 0; i < 2; ++i)
            std::memcpy(&colours[i], batch->mVertices + i * batch->mVertexStride + diffuse, sizeof(uint32_t));
        EXPECT_EQ(colours[0], c.first);
        EXPECT_EQ(colours[1], c.second);
        kind->mMesh = nullptr;
        kind->mMorphFrames.Clear();
        delete kind;
    }
    mEmitter->mKinds.Clear();
    std::memcpy(gSettings.mLightPosition, savedLight, sizeof(savedLight));
    mSystem->mWorld = nullptr;
}

TEST_F(ParticleRender, EveryRenderCountsItsTicksAndTheScenePassShowsTheBoxWhenAsked)
{
    mSystem->mBoundingBox = BoundingBox(Vector3(1, 2, 3), Vector3(4, 5, 6));
    DebugDraw::Clear();
    struct Case
    {
        int mode;
        int pass;
        unsigned lines;
    };
    // In the scene pass the system outlines its box in orange, and as a part
    // of its object it is outlined once more in white.
    const Case cases[] = {{1, RENDER_PASS_SCENE, 24}, {1, RENDER_PASS_GROUND_DECALS, 0}, {0, RENDER_PASS_SCENE, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " pass " << c.pass);
        gRendererState.mBoundingVolumeDebugMode = c.mode;
        const uint64_t before = gRendererStatistics.mParticleTicks;
        const int drawnBefore = gRendererState.mDrawnParticleSystems;
        Draw(c.pass);
        EXPECT_GT(gRendererStatistics.mParticleTicks, before) << "even a frame that draws nothing takes time";
        EXPECT_EQ(gRendererState.mDrawnParticleSystems, drawnBefore + 1);
        ASSERT_EQ(DebugDraw::GetLineCount(), c.lines);
        for (unsigned i = 0; i < c.lines; ++i)
        {
            const DebugLine& line = DebugDraw::GetLines()[i];
            const uint32_t colour = i < 12 ? 0xFFFF7700u : 0xFFFFFFFFu;
            EXPECT_EQ(line.mFromColour, colour);
            EXPECT_EQ(line.mToColour, colour);
            for (const Vector3& end : {line.mFrom, line.mTo})
            {
                EXPECT_TRUE(end.x == 1 || end.x == 4);
                EXPECT_TRUE(end.y == 2 || end.y == 5);
                EXPECT_TRUE(end.z == 3 || end.z == 6);
            }
        }
        DebugDraw::Clear();
    }
    gRendererState.mBoundingVolumeDebugMode = 0;
}

// Drawn by the card, with the shipped programs: the particles show their
// colour where they are and leave the clear colour everywhere else.
TEST(ParticleScreenshot, ParticlesAreVisibleWhereTheyAre)
{
    if (!WindowSystemAvailable())
        GTEST_SKIP() << "no display";
    Window* window = CreateProgramWindow("particles", 0, 0, 64, 64, false);
    ASSERT_NE(window, nullptr);
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    {
        Device3D device(window, false);
        LoadRendererPrograms(&device, true);
        ASSERT_TRUE(gRendererState.mParticleVertexShader->HasProgram());
        ASSERT_TRUE(gRendererState.mParticlePixelShader->HasProgram());
        ASSERT_TRUE(gRendererState.mPointPixelShader->HasProgram());

        Matrix view, projection;
        MatrixIdentity(&view);
        MatrixPerspectiveFovLH(&projection, 1.5707964f, 1.0f, 0.5f, 100.0f);
        device.SetTransformationView(view);
        device.SetTransformationProjection(projection);

        ParticleSystem* system = new ParticleSystem(nullptr);
        system->mBatch = AcquireParticleBatch();
        ParticleEmitter* emitter = new ParticleEmitter();
        system->mEmitters.Add(emitter);
        ParticleKind* kind = new ParticleKind();
        kind->mType = ParticleKind::kTypeBillboard;
        kind->mBlendMode = BlendMode::None;
        emitter->mKinds.Add(kind);
        // At depth 5 a field of view of a quarter turn spans -5..5 over the
        // 64 pixels: a 2 x 2 billboard at x -2.5 covers the pixels of x 10..22
        // and y 26..38.
        Particle particle{};
        particle.mPosition = Vector3(-2.5f, 0, 5);
        particle.mRotation = Quaternion(0, 0, 0, 1);
        particle.mSize = Vector3(2, 2, 0);
        particle.mColor = 0xFFE01020u;
        particle.mLife = 1.0f;
        kind->mParticles.Add(particle);
        // A second one, as far right of the centre.
        particle.mPosition = Vector3(2.5f, 0, 5);
        particle.mColor = 0xFF20C040u;
        kind->mParticles.Add(particle);

        ASSERT_TRUE(device.SceneBegin());
        device.SceneClear(0xFF102030u);
        system->Render(MakeRenderContext(&device), RENDER_PASS_GROUND_DECALS);
        device.SceneEnd();
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        ASSERT_TRUE(device.ReadPixels(pixels, width, height));
        ASSERT_EQ(width, 64u);
        ASSERT_EQ(height, 64u);
        auto at = [&](unsigned x, unsigned y) { return pixels[size_t(y) * width + x] & 0x00FFFFFFu; };
        EXPECT_EQ(at(16, 32), 0xE01020u);
        EXPECT_EQ(at(48, 32), 0x20C040u);
        for (const auto& [x, y] : {std::pair{2u, 2u}, std::pair{32u, 32u}, std::pair{16u, 20u}, std::pair{48u, 44u}})
            EXPECT_EQ(at(x, y), 0x102030u) << x << ", " << y;

        // A decal seen from straight above, its frame 0.25 wide and 0.5 high
        // turned a quarter: the turned frame is twice as wide as its
        // rectangle, so the point program keeps only the middle half of the
        // decal along z, and all of it along x.
        World world(World::kClient);
        MakeFlatWalkableTerrain(world, 4, 4);
        system->mWorld = &world;
        ParticleKind* decal = new ParticleKind();
        decal->mType = ParticleKind::kTypeDecal;
        decal->mBlendMode = BlendMode::None;
        decal->mAnimationFrames.Add(AnimationFrame{0.0f, 0.25f, 0.5f, 0.25f, 0.5f});
        emitter->mKinds.Add(decal);
        particle.mPosition = Vector3(8, 0, -8);
        particle.mSize = Vector3(4, 2, 4);
        particle.mColor = 0xFFF0D000u;
        QuaternionRotationYawPitchRoll(&particle.mRotation, 0, 0, 1.5707964f);
        decal->mParticles.Add(particle);
        const Vector3 eye(8, 10, -8), target(8, 0, -8), up(0, 0, 1);
        MatrixLookAtLH(&view, &eye, &target, &up);
        device.SetTransformationView(view);

        // Ten units away the view spans -10..10: the decal covers the
        // pixels 26..38 both ways, the kept band the rows 29..35.
        ASSERT_TRUE(device.SceneBegin());
        device.SceneClear(0xFF102030u);
        system->Render(MakeRenderContext(&device), RENDER_PASS_SCENE);
        device.SceneEnd();
        ASSERT_TRUE(device.ReadPixels(pixels, width, height));
        for (const auto& [x, y] : {std::pair{32u, 32u}, std::pair{27u, 32u}, std::pair{37u, 33u}})
            EXPECT_EQ(at(x, y), 0xF0D000u) << x << ", " << y;
        for (const auto& [x, y] : {std::pair{32u, 27u}, std::pair{32u, 37u}, std::pair{22u, 32u}, std::pair{16u, 32u}})
            EXPECT_EQ(at(x, y), 0x102030u) << x << ", " << y;

        system->mWorld = nullptr;
        system->Release();
        ReleaseRendererPrograms();
    }
    GetStorage()->SetRoot("");
    DestroyProgramWindow(window);
}
} // namespace
