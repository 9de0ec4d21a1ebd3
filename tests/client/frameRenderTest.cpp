#include "app/application.h"
#include "app/settings.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/renderTarget.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "world/compoundObject.h"
#include "world/meshPart.h"
#include "world/renderContext.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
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
        bool mGrass, mShadows, mDof, mClouds;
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
} // namespace

TEST_F(ShippedLevelFrame, DrawsTheValleyAtEachQuality)
{
    for (unsigned quality : {0u, 1u, 2u})
    {
        SCOPED_TRACE(quality);
        Load(quality, quality > 0, quality == 2);
        const std::vector<uint32_t> pixels = Frame(RiverCamera());
        EXPECT_GT(Brightness(At(pixels, kWidth / 2, kHeight - 10)), 30);
    }
}
