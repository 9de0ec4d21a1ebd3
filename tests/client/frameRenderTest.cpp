#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/frameDebugModes.h"
#include "client/hudHooks.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/renderTarget.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/levelEditor.h"
#include "world/meshPart.h"
#include "world/renderContext.h"
#include "world/terrain.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned kWidth = 320;
constexpr unsigned kHeight = 240;

// The shipped valley in an editor world (which places the level's creatures)
// on an OpenGL device, drawn by the frame render from a fixed camera.
class ShippedLevelFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!WindowSystemAvailable())
            GTEST_SKIP() << "no display";
        mSaved.Take();
        mPrevious = std::filesystem::current_path();
        const std::string folder =
            std::string("frame_") + testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        mWindow = CreateProgramWindow("frame", 0, 0, kWidth, kHeight, false);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, false);
        gApplication.mDevice = mDevice.get();
        gSettings.mLightPosition[0] = 0.4f;
        gSettings.mLightPosition[1] = 1.0f;
        gSettings.mLightPosition[2] = 0.5f;
        gSettings.mWorldReflection = 2;
        gSettings.mRenderGrass = std::getenv("NOGRASS") == nullptr;
        gSettings.mShadowMapResolution = 1024;
    }
    void TearDown() override
    {
        mWorld.reset();
        ReleaseRenderTargets();
        ReleaseRendererPrograms();
        gRenderList.Clear();
        gRenderList.mHasFrustum = false;
        gRendererState.mCullFrustum = nullptr;
        gApplication.mDevice = nullptr;
        // The level's sky holds the device's textures.
        if (mDevice != nullptr)
        {
            mDevice->Release(gSkyDomeTexture);
            mDevice->Release(gCloudTexture);
            mDevice->Release(gSkyDomeMesh);
        }
        if (mDevice != nullptr)
            for (int stage = 0; stage < 4; ++stage)
                mDevice->SetTexture(stage, nullptr);
        mDevice.reset();
        if (mWindow != nullptr)
            DestroyProgramWindow(mWindow);
        GetStorage()->SetRoot("");
        mSaved.Put();
        if (!mPrevious.empty())
            std::filesystem::current_path(mPrevious);
    }

    // Programs and targets for the quality, then the level.
    void Load(unsigned quality, bool shadowMapping, bool depthOfField)
    {
        gSettings.mShaderQuality = quality;
        gSettings.mUseShadowMapping = shadowMapping;
        gSettings.mRenderDOF = depthOfField;
        gSettings.mRenderCloudShadows = quality > 0;
        LoadRendererPrograms(mDevice.get());
        mWorld = std::make_unique<World>(World::kEditor);
        ASSERT_TRUE(mWorld->Load("vale", nullptr));
        bool changed = false;
        RecreateRenderTargets(&changed);
        mWorld->Update(0.0f);
    }

    // One frame from the camera; the pixels top row first.
    std::vector<uint32_t> Frame(const FrameCamera& camera, float step = 0.05f)
    {
        mWorld->Update(step);
        UpdateWind(step);
        RenderFrame(mDevice.get(), mWorld.get(), camera, true);
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        EXPECT_TRUE(mDevice->ReadPixels(pixels, width, height));
        EXPECT_EQ(width, kWidth);
        // For people to look at: MIRELUNE_GALLERY names a folder.
        if (const char* gallery = std::getenv("MIRELUNE_GALLERY"))
        {
            const std::string name = std::string(gallery) + "/" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                     std::to_string(mShot++) + ".bmp";
            WriteBmpFile(name.c_str(), pixels.data(), width, height);
        }
        return pixels;
    }

    static uint32_t At(const std::vector<uint32_t>& pixels, unsigned x, unsigned y)
    {
        return pixels.at(size_t(y) * kWidth + x);
    }
    static int Channel(uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); }
    static int Brightness(uint32_t colour) { return Channel(colour, 16) + Channel(colour, 8) + Channel(colour, 0); }

    // The render settings the tests change, put back afterwards.
    struct SavedSettings
    {
        float mLight[3];
        unsigned mReflection, mShadowSize, mQuality;
        bool mGrass, mShadows, mDof, mClouds, mCreatureShadows;
        void Take()
        {
            const Settings& s = gSettings;
            for (int i = 0; i < 3; ++i)
                mLight[i] = s.mLightPosition[i];
            mReflection = s.mWorldReflection;
            mShadowSize = s.mShadowMapResolution;
            mQuality = s.mShaderQuality;
            mGrass = s.mRenderGrass;
            mShadows = s.mUseShadowMapping;
            mDof = s.mRenderDOF;
            mClouds = s.mRenderCloudShadows;
            mCreatureShadows = s.mRenderHighQualityCreatureShadows;
        }
        void Put() const
        {
            Settings& s = gSettings;
            for (int i = 0; i < 3; ++i)
                s.mLightPosition[i] = mLight[i];
            s.mWorldReflection = mReflection;
            s.mShadowMapResolution = mShadowSize;
            s.mShaderQuality = mQuality;
            s.mRenderGrass = mGrass;
            s.mUseShadowMapping = mShadows;
            s.mRenderDOF = mDof;
            s.mRenderCloudShadows = mClouds;
            s.mRenderHighQualityCreatureShadows = mCreatureShadows;
        }
    } mSaved;
    std::filesystem::path mPrevious;
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
    std::unique_ptr<World> mWorld;
    int mShot = 0;
};

FrameCamera RiverCamera()
{
    FrameCamera camera;
    camera.mEye = Vector3(160, 14, -40);
    camera.mTarget = Vector3(140, 0, -85);
    return camera;
}

// Pixels of a rectangle (right and bottom exclusive) that differ between two
// frames by more than the tolerance in any channel.
unsigned CountDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, unsigned x0, unsigned y0,
                        unsigned x1, unsigned y1, int tolerance = 12)
{
    unsigned count = 0;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x)
        {
            const uint32_t p = a[size_t(y) * kWidth + x], q = b[size_t(y) * kWidth + x];
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance)
                {
                    ++count;
                    break;
                }
        }
    return count;
}

// How much neighbouring pixels of a rectangle differ: the detail blurring takes away.
double Detail(const std::vector<uint32_t>& pixels, unsigned x0, unsigned y0, unsigned x1, unsigned y1)
{
    double sum = 0.0;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x + 1 < x1; ++x)
        {
            const uint32_t p = pixels[size_t(y) * kWidth + x], q = pixels[size_t(y) * kWidth + x + 1];
            for (int shift = 0; shift < 24; shift += 8)
                sum += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
        }
    return sum / double((y1 - y0) * (x1 - x0));
}
} // namespace

TEST_F(ShippedLevelFrame, EachQualityDrawsTheGroundSkyAndWater)
{
    for (unsigned quality : {0u, 1u, 2u})
    {
        SCOPED_TRACE(quality);
        Load(quality, quality > 0, quality == 2);
        const std::vector<uint32_t> pixels = Frame(RiverCamera());
        // The meadow right of the river is grass: green above red and blue.
        const uint32_t meadow = At(pixels, 270, 150);
        EXPECT_GT(Channel(meadow, 8), Channel(meadow, 16)) << std::hex << meadow;
        EXPECT_GT(Channel(meadow, 8), Channel(meadow, 0)) << std::hex << meadow;
        // The bank below it is sand: red above blue.
        const uint32_t sand = At(pixels, 285, 182);
        EXPECT_GT(Channel(sand, 16), Channel(sand, 0) + 20) << std::hex << sand;
        // The sky dome is drawn over the clear colour; without it the clear shows.
        const std::vector<uint32_t> withSky = pixels;
        mWorld->mSkyDome.mNoSkyDome = true;
        const std::vector<uint32_t> withoutSky = Frame(RiverCamera());
        mWorld->mSkyDome.mNoSkyDome = false;
        EXPECT_GT(CountDiffering(withSky, withoutSky, 0, 0, kWidth, 20, 6), kWidth * 10u);
        // The river is water: bluer than the sandy bed it covers, and gone
        // in a world without water.
        const uint32_t river = At(withSky, 160, 200);
        EXPECT_GT(Channel(river, 0), Channel(river, 16)) << std::hex << river;
        mWorld->mSkyDome.mNoWater = true;
        const std::vector<uint32_t> dry = Frame(RiverCamera());
        mWorld->mSkyDome.mNoWater = false;
        EXPECT_GT(CountDiffering(withSky, dry, 100, 150, 220, 230), 2000u);
    }
}

TEST_F(ShippedLevelFrame, WaterReflectsTheBridgeAboveIt)
{
    Load(1, false, false);
    gSettings.mWorldReflection = 2;
    const std::vector<uint32_t> withObjects = Frame(RiverCamera());
    gSettings.mWorldReflection = 1;
    const std::vector<uint32_t> terrainOnly = Frame(RiverCamera());
    // Under the bridge's deck (rows 125 to 160 round the river) its mirror image
    // shows only when objects are reflected; the meadow far from the water
    // does not change.
    EXPECT_GT(CountDiffering(withObjects, terrainOnly, 90, 125, 200, 160), 200u);
    EXPECT_LT(CountDiffering(withObjects, terrainOnly, 240, 120, 319, 150), 20u);
}

TEST_F(ShippedLevelFrame, GrassAndSwayingTreesMove)
{
    Load(1, false, false);
    gSettings.mRenderGrass = false;
    const std::vector<uint32_t> bare = Frame(RiverCamera(), 0.0f);
    gSettings.mRenderGrass = true;
    const std::vector<uint32_t> grassy = Frame(RiverCamera(), 0.0f);
    EXPECT_GT(CountDiffering(bare, grassy, 0, 0, kWidth, kHeight), 300u);

    // The pines at the top right sway from one frame to the next; with the
    // sway held they stand still.
    FrameCamera trees;
    trees.mEye = Vector3(175, 6, -12);
    trees.mTarget = Vector3(195, 4, -32);
    gSettings.mRenderGrass = false;
    const std::vector<uint32_t> first = Frame(trees, 0.1f);
    const std::vector<uint32_t> second = Frame(trees, 0.1f);
    const unsigned swaying = CountDiffering(first, second, 0, 0, kWidth, kHeight, 4);
    for (WorldObject* object : mWorld->mObjects)
        if (CompoundObject* compound = dynamic_cast<CompoundObject*>(object))
            for (CompoundObjectPart* part : compound->mParts)
                if (MeshPart* mesh = dynamic_cast<MeshPart*>(part))
                    mesh->mIsAffectedByWind = false;
    const std::vector<uint32_t> third = Frame(trees, 0.1f);
    const std::vector<uint32_t> fourth = Frame(trees, 0.1f);
    EXPECT_GT(swaying, 100u);
    EXPECT_LT(CountDiffering(third, fourth, 0, 0, kWidth, kHeight, 4), swaying / 10);
}

TEST_F(ShippedLevelFrame, ObjectsAndCreaturesCastShadowsOnTheGround)
{
    Load(1, true, false);
    ASSERT_NE(gFrameTargets.mShadowMap, nullptr);
    const std::vector<uint32_t> shadowed = Frame(RiverCamera(), 0.0f);
    gSettings.mUseShadowMapping = false;
    const std::vector<uint32_t> unshadowed = Frame(RiverCamera(), 0.0f);
    // The bridge and the trees darken the ground under them.
    unsigned darker = 0;
    for (size_t i = 0; i < shadowed.size(); ++i)
        darker += Brightness(shadowed[i]) + 40 < Brightness(unshadowed[i]) ? 1 : 0;
    EXPECT_GT(darker, 400u);

    // A wolf on the open hillside: what only its presence with shadows on
    // changes is its shadow, and that is darker.
    Creature* wolf = nullptr;
    for (Creature* creature : mWorld->mCreatures)
        if (std::fabs(creature->mPosition.x - 78.0f) < 1.0f && std::fabs(creature->mPosition.z + 47.0f) < 1.0f)
            wolf = creature;
    ASSERT_NE(wolf, nullptr);
    FrameCamera camera;
    camera.mEye = wolf->mPosition + Vector3(-2.5f, 2.5f, -3);
    camera.mTarget = wolf->mPosition;
    auto frame = [&](bool shadows, bool present)
    {
        gSettings.mUseShadowMapping = shadows;
        wolf->mFade = present ? 1.0f : 0.0f;
        return Frame(camera, 0.0f);
    };
    const std::vector<uint32_t> onWith = frame(true, true), onWithout = frame(true, false);
    const std::vector<uint32_t> offWith = frame(false, true), offWithout = frame(false, false);
    unsigned shadowOnly = 0;
    for (size_t i = 0; i < onWith.size(); ++i)
    {
        const bool changedByWolf = Brightness(onWith[i]) + 20 < Brightness(onWithout[i]);
        const bool sameWithoutShadows = std::abs(Brightness(offWith[i]) - Brightness(offWithout[i])) < 6;
        shadowOnly += changedByWolf && sameWithoutShadows ? 1 : 0;
    }
    EXPECT_GT(shadowOnly, 60u);
}

TEST_F(ShippedLevelFrame, DepthOfFieldBlursTheDistanceAtTheHighestQuality)
{
    Load(2, true, true);
    ASSERT_NE(gFrameTargets.mDepthOfField, nullptr);
    const std::vector<uint32_t> blurred = Frame(RiverCamera());
    gSettings.mRenderDOF = false;
    const std::vector<uint32_t> sharp = Frame(RiverCamera());
    // The far hills lose detail, the near bank keeps it.
    const double farSharp = Detail(sharp, 0, 50, 160, 80), farBlurred = Detail(blurred, 0, 50, 160, 80);
    EXPECT_LT(farBlurred, farSharp * 0.8) << farSharp << " " << farBlurred;
    EXPECT_GT(Detail(blurred, 200, 160, 319, 230), Detail(sharp, 200, 160, 319, 230) * 0.8);
}

TEST_F(ShippedLevelFrame, TheEditorTintsItsSelectionAndTheLayerSwitchDrawsTheOtherMeshes)
{
    Load(1, false, false);
    const std::vector<uint32_t> plain = Frame(RiverCamera(), 0.0f);
    const int meshesDrawn = gRendererState.mDrawnMeshes;
    ASSERT_GT(meshesDrawn, 0);

    // Selected, every object turns yellow: red and green without blue.
    for (WorldObject* object : mWorld->mObjects)
        if (CompoundObject* compound = dynamic_cast<CompoundObject*>(object))
            gLevelEditor.mSelection.Add(compound);
    const std::vector<uint32_t> selected = Frame(RiverCamera(), 0.0f);
    gLevelEditor.mSelection.Clear();
    auto yellowish = [](const std::vector<uint32_t>& pixels)
    {
        unsigned count = 0;
        for (uint32_t colour : pixels)
            count += Channel(colour, 0) < 24 && Channel(colour, 16) > 60 && Channel(colour, 8) > 60 ? 1 : 0;
        return count;
    };
    EXPECT_GT(yellowish(selected), yellowish(plain) + 300u);

    // The walkable layer: parts without a walkable mesh draw nothing.
    gRenderLayerMode = 1;
    Frame(RiverCamera(), 0.0f);
    const int walkableDrawn = gRendererState.mDrawnMeshes;
    gRenderLayerMode = 0;
    Frame(RiverCamera(), 0.0f);
    EXPECT_LT(walkableDrawn, meshesDrawn);
    EXPECT_EQ(gRendererState.mDrawnMeshes, meshesDrawn);
}

namespace
{
std::vector<std::pair<std::string, int>> gChatLines;

bool KeepChatLine(const char* text, int kind)
{
    gChatLines.emplace_back(text, kind);
    return true;
}
} // namespace

// A program without a display draws nothing: its null device is asked for
// no target, so it has none and logs no failure to make one.
TEST(FrameTargets, TheNullDeviceIsAskedForNone)
{
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    Window* window = CreateProgramWindow("nullTargets", 0, 0, 32, 32, true);
    {
        Device3D device(window, true);
        ASSERT_TRUE(device.IsNullDevice());
        gSettings.mRenderDOF = true;
        gSettings.mUseShadowMapping = true;
        gSettings.mShadowMapResolution = 1024;
        std::filesystem::remove("application.log");
        LoadRendererPrograms(&device);
        bool changed = true;
        RecreateRenderTargets(&changed);
        EXPECT_FALSE(changed);
        EXPECT_EQ(gFrameTargets.mReflection, nullptr);
        EXPECT_EQ(gFrameTargets.mShadowMap, nullptr);
        std::ifstream logFile("application.log");
        const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
        EXPECT_EQ(log.find("render target"), std::string::npos) << log;
        ReleaseRenderTargets();
        ReleaseRendererPrograms();
    }
    DestroyProgramWindow(window);
    GetStorage()->SetRoot("");
}

TEST_F(ShippedLevelFrame, AShadowMapThatFailsIsDroppedAndThePlayerIsToldOnce)
{
    const int mode = gGlobalState.clientMode;
    auto* const addChatLine = gHudHooks.mAddChatLine;
    gHudHooks.mAddChatLine = KeepChatLine;
    gChatLines.clear();
    const char* const text = "ERROR :  Failed to render to shadowmap";

    Load(1, true, false);
    ASSERT_NE(gFrameTargets.mShadowMap, nullptr);
    gGlobalState.clientMode = GlobalState::kNetworkGame;
    // A target whose GPU side is gone cannot be drawn into.
    gFrameTargets.mShadowMap->ReleaseDevice3DResource();
    const std::vector<uint32_t> failed = Frame(RiverCamera(), 0.0f);
    EXPECT_EQ(gFrameTargets.mShadowMap, nullptr);
    Frame(RiverCamera(), 0.0f);
    // The frame went on without shadows, and the chat heard of it once, as an error.
    ASSERT_EQ(gChatLines.size(), 1u);
    EXPECT_EQ(gChatLines[0].first, text);
    EXPECT_EQ(gChatLines[0].second, 4);
    const uint32_t meadow = At(failed, 270, 150);
    EXPECT_GT(Channel(meadow, 8), Channel(meadow, 0)) << std::hex << meadow;

    // In the editor the line goes to its log, in red.
    gGlobalState.clientMode = GlobalState::kEditing;
    gClient.mMessageLog.Init(5);
    bool changed = false;
    RecreateRenderTargets(&changed);
    ASSERT_NE(gFrameTargets.mShadowMap, nullptr);
    gFrameTargets.mShadowMap->ReleaseDevice3DResource();
    Frame(RiverCamera(), 0.0f);
    EXPECT_EQ(gChatLines.size(), 1u);
    EXPECT_EQ(gClient.mMessageLog.GetLines()[0].mText, text);
    EXPECT_EQ(gClient.mMessageLog.GetLines()[0].mColour, 0xFFFF0000u);
    EXPECT_TRUE(gClient.mMessageLog.GetLines()[1].mText.empty());

    gGlobalState.clientMode = mode;
    gHudHooks.mAddChatLine = addChatLine;
}

TEST_F(ShippedLevelFrame, ACreatureTheAtlasSkipsHasNoCellOfIt)
{
    gSettings.mRenderHighQualityCreatureShadows = true;
    Load(1, false, false);
    ASSERT_NE(gFrameTargets.mCreatureShadows, nullptr);
    ASSERT_GE(mWorld->mCreatures.Size(), 2u);
    // The first creature is unseen, so the atlas passes it over on its first frame.
    Creature* unseen = mWorld->mCreatures[0];
    unseen->mInvisible = 1;
    const Vector3 eye = unseen->mPosition + Vector3(0, 5, 5);
    RenderCreatureShadowAtlas(MakeRenderContext(mDevice.get()), mWorld.get(), eye);
    unseen->mInvisible = 0;
    ASSERT_FALSE(gShadowAtlasCreatures.IsEmpty());
    EXPECT_FLOAT_EQ(gShadowAtlasCreatures[0]->mShadowMapRegion[1], 0.0f);
    EXPECT_FLOAT_EQ(gShadowAtlasCreatures[0]->mShadowMapRegion[0], 0.0f);
    // It draws its round shadow, not the picture in the nearest creature's cell.
    EXPECT_FLOAT_EQ(unseen->mShadowMapRegion[1], -1.0f);
}

TEST_F(ShippedLevelFrame, TheLevelMapViewFromAboveFollowsTheTerrain)
{
    Load(1, false, false);
    gRendererState.mOrthographicView = true;
    // Straight down on the river: x to the right, z up the picture, 85 by 64
    // units across the viewport.
    FrameCamera camera;
    camera.mEye = Vector3(140, 100, -85);
    camera.mTarget = Vector3(140, 0, -85);
    camera.mUp = Vector3(0, 0, 1);
    const std::vector<uint32_t> pixels = Frame(camera, 0.0f);
    gRendererState.mOrthographicView = false;

    // Where the ground lies under the water the picture is water, elsewhere
    // ground; a few points on the edge, under trees or the bridge may differ.
    unsigned wet = 0, dry = 0, wetAgree = 0, dryAgree = 0;
    for (unsigned py = 4; py < kHeight; py += 8)
        for (unsigned px = 4; px < kWidth; px += 8)
        {
            const float x = camera.mEye.x + (float(px) + 0.5f - kWidth * 0.5f) * 85.0f / kWidth;
            const float z = camera.mEye.z + (kHeight * 0.5f - float(py) - 0.5f) * 64.0f / kHeight;
            const Vector3 point(x, 0, z);
            float height = 0.0f;
            ASSERT_TRUE(mWorld->mTerrain->GetHeight(&point, &height));
            const uint32_t colour = At(pixels, px, py);
            const bool bluest =
                Channel(colour, 0) > Channel(colour, 16) && Channel(colour, 0) > Channel(colour, 8) - 10;
            if (height < -0.5f)
            {
                ++wet;
                wetAgree += bluest ? 1 : 0;
            }
            else if (height > 0.5f)
            {
                ++dry;
                dryAgree += bluest ? 0 : 1;
            }
        }
    ASSERT_GT(wet, 40u);
    ASSERT_GT(dry, 40u);
    EXPECT_GT(wetAgree, wet * 8 / 10) << wetAgree << " of " << wet;
    EXPECT_GT(dryAgree, dry * 8 / 10) << dryAgree << " of " << dry;
}

namespace
{
// Brightness of the pixels of a rectangle, and how much it changes from
// one row to the next: what stripes across it raise.
struct Patch
{
    double mMean = 0.0;
    double mRowToRow = 0.0;
};

Patch Measure(const std::vector<uint32_t>& pixels, unsigned x0, unsigned y0, unsigned x1, unsigned y1)
{
    Patch patch;
    auto brightness = [&](unsigned x, unsigned y)
    {
        const uint32_t c = pixels[size_t(y) * kWidth + x];
        return double(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
    };
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x)
        {
            patch.mMean += brightness(x, y);
            if (y + 1 < y1)
                patch.mRowToRow += std::fabs(brightness(x, y + 1) - brightness(x, y));
        }
    patch.mMean /= double((x1 - x0) * (y1 - y0));
    patch.mRowToRow /= double((x1 - x0) * (y1 - y0 - 1));
    return patch;
}
} // namespace

// The shadow map must not darken what nothing shadows: the bridge's deck,
// lit from above, stays free of the stripes of a surface shadowing itself
// even in the smallest map, and the grass of an open meadow seen from the
// editor's height, far beyond the nearest slice's map, is as bright as
// without shadows.
TEST_F(ShippedLevelFrame, TheShadowMapLeavesLitSurfacesAsBrightAsWithout)
{
    // The shipped light, high behind the bridge as the player looks at it.
    gSettings.mLightPosition[0] = 0.0f;
    gSettings.mLightPosition[1] = 6000.0f;
    gSettings.mLightPosition[2] = 4500.0f;
    gSettings.mShadowMapResolution = 256;
    Load(1, true, false);
    ASSERT_NE(gFrameTargets.mShadowMap, nullptr);
    auto both = [&](const FrameCamera& camera)
    {
        gSettings.mUseShadowMapping = true;
        std::vector<uint32_t> on = Frame(camera, 0.0f);
        gSettings.mUseShadowMapping = false;
        std::vector<uint32_t> off = Frame(camera, 0.0f);
        return std::make_pair(on, off);
    };

    // The editor's view of the meadow east of the river: 60 units off,
    // 55 degrees down.
    float ground = 0.0f;
    const Vector3 middle(128.0f, 0.0f, -128.0f);
    ASSERT_TRUE(mWorld->mTerrain->GetHeight(&middle, &ground));
    FrameCamera editor;
    editor.mTarget = Vector3(128.0f, ground, -128.0f);
    editor.mEye = editor.mTarget + Vector3(0.0f, 49.1f, -34.4f);
    const auto [meadowOn, meadowOff] = both(editor);
    const Patch grassOn = Measure(meadowOn, 180, 90, 310, 230), grassOff = Measure(meadowOff, 180, 90, 310, 230);
    EXPECT_NEAR(grassOn.mMean, grassOff.mMean, grassOff.mMean * 0.03);

    // The game's camera over a creature on the bridge, some 24 units off.
    Creature* player = mWorld->mCreatures[0];
    player->SetPosition(Vector3(140.0f, 2.6f, -81.0f));
    gGlobalState.playerCharacter = player;
    FrameCamera game;
    game.mTarget = Vector3(140.0f, 3.5f, -81.0f);
    game.mEye = game.mTarget + Vector3(0.0f, 13.4f, 19.9f);
    const auto [bridgeOn, bridgeOff] = both(game);
    gGlobalState.playerCharacter = nullptr;
    const Patch deckOn = Measure(bridgeOn, 5, 132, 140, 145);
    const Patch deckOff = Measure(bridgeOff, 5, 132, 140, 145);
    EXPECT_LT(deckOn.mRowToRow, deckOff.mRowToRow * 1.3 + 2.0) << deckOn.mRowToRow << " " << deckOff.mRowToRow;
    EXPECT_NEAR(deckOn.mMean, deckOff.mMean, deckOff.mMean * 0.04);
}
