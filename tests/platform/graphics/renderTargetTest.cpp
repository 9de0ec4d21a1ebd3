/*
 * Tests drawing into textures: a target is cleared or drawn between its own SceneBegin and
 * SceneEnd, then read back directly or drawn over the scene through its texture. Nearly all tests
 * need real pixels, so the fixture opens OpenGL and skips where it cannot; one test checks what
 * the null device refuses. Render states such as scissor, write mask and clip planes live on the
 * device, so each test puts back what it changes before going on.
 */
#include "graphicsTestSupport.h"

#include "platform/graphics/ddsImage.h"
#include "platform/graphics/renderTarget.h"
#include "platform/graphics/texture.h"

#include <memory>
#include <vector>

namespace
{
class RenderTargets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mOpen.Open(true, 64, 64))
            GTEST_SKIP() << "no display for an OpenGL window";
    }
    Device3D& Device() { return *mOpen.mDevice; }
    uint32_t ScenePixel(unsigned x, unsigned y)
    {
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        // A function that returns a value cannot use ASSERT. If the read fails, at() throws on the
        // empty vector instead of reading past its end.
        EXPECT_TRUE(Device().ReadPixels(pixels, width, height));
        return pixels.at(size_t(y) * width + x);
    }
    // The whole scene drawn from the texture, one texel per pixel.
    void DrawTextureOverScene(Texture* texture)
    {
        // Point filtering keeps neighbouring texels from mixing, so the colours read back are
        // those of the target.
        Device().SetTextureFilterMode(0, TextureFilter::Point);
        Device().DrawRect({0, 0, 64, 64}, {}, {0, 0, 1, 1}, BlendMode::None, texture);
    }
    DeviceOnWindow mOpen;
};
} // namespace

TEST_F(RenderTargets, DrawsIntoTheTargetAndItsTextureFeedsTheScene)
{
    RenderTarget target(&Device(), 32, 32, RenderTarget::kColour);
    ASSERT_TRUE(target.IsValid());
    ASSERT_TRUE(Device().SceneBegin());
    // Blue appears nowhere in the target, so finding it later shows that the scene was not
    // overwritten.
    Device().SceneClear(0xFF0000FF);
    Device().SceneEnd();

    ASSERT_TRUE(target.SceneBegin());
    Device().SceneClear(0xFF00FF00);
    // The scissor works in the target's own pixels.
    Device().SetD3DRenderState(RenderStateId::ScissorTestEnable, 1);
    Device().SetScissorRect(0, 0, 16, 16);
    Device().SceneClear(0xFFFF0000);
    Device().SetD3DRenderState(RenderStateId::ScissorTestEnable, 0);
    target.SceneEnd();

    // Drawing into the target left the scene alone.
    ASSERT_TRUE(Device().SceneBegin());
    EXPECT_COLOUR_NEAR(ScenePixel(40, 40), 0xFF0000FF);
    // The 32 x 32 target is stretched to 64 x 64, so each texel covers 2 x 2 pixels and the red 16
    // x 16 corner covers the scene up to pixel 31.
    DrawTextureOverScene(target.GetTexture());
    EXPECT_COLOUR_NEAR(ScenePixel(10, 10), 0xFFFF0000);
    EXPECT_COLOUR_NEAR(ScenePixel(40, 10), 0xFF00FF00);
    EXPECT_COLOUR_NEAR(ScenePixel(40, 40), 0xFF00FF00);

    std::vector<uint32_t> pixels;
    ASSERT_TRUE(target.ReadPixels(pixels));
    ASSERT_EQ(pixels.size(), 32u * 32u);
    // Read directly, the target also has its top row first: the red corner is at index 0 and the
    // last pixel is green.
    EXPECT_COLOUR_NEAR(pixels[0], 0xFFFF0000);
    EXPECT_COLOUR_NEAR(pixels[31 * 32 + 31], 0xFF00FF00);
}

TEST_F(RenderTargets, CopiesTheSceneStretchedAndKeepsColourWriteMasks)
{
    RenderTarget copy(&Device(), 16, 16, RenderTarget::kColour);
    ASSERT_TRUE(Device().SceneBegin());
    Device().SceneClear(0xFF000000);
    // Left half white, right half black; then blue masked off while red is cleared.
    Device().SetD3DRenderState(RenderStateId::ScissorTestEnable, 1);
    Device().SetScissorRect(0, 0, 32, 64);
    Device().SceneClear(0xFFFFFFFF);
    Device().SetD3DRenderState(RenderStateId::ScissorTestEnable, 0);
    // The copy shrinks 64 x 64 to 16 x 16, which puts the edge at column 8. Columns 2 and 13 are
    // sampled well away from it, where filtering cannot blur them.
    ASSERT_TRUE(copy.CopyFromScene());
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(copy.ReadPixels(pixels));
    EXPECT_COLOUR_NEAR(pixels[4 * 16 + 2], 0xFFFFFFFF);
    EXPECT_COLOUR_NEAR(pixels[4 * 16 + 13], 0xFF000000);

    // A masked draw changes only the channels the mask lets through.
    Device().SetD3DRenderState(RenderStateId::ColourWriteEnable, 1 | 8);
    Device().DrawRect({0, 0, 64, 64}, {1, 0, 0, 0}, {0, 0, 1, 1}, BlendMode::None, nullptr);
    Device().SetD3DRenderState(RenderStateId::ColourWriteEnable, 15);
    EXPECT_COLOUR_NEAR(ScenePixel(10, 10), 0xFF00FFFF);
    EXPECT_COLOUR_NEAR(ScenePixel(50, 10), 0xFF000000);
}

TEST_F(RenderTargets, DepthTargetsKeepFloatsAndSurviveADeviceReset)
{
    RenderTarget depth(&Device(), 8, 8, RenderTarget::kDepth);
    ASSERT_TRUE(depth.SceneBegin());
    Device().SceneClear(0xFFFFFFFF);
    depth.SceneEnd();
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(depth.ReadPixels(pixels));
    EXPECT_COLOUR_NEAR(pixels[0], 0xFFFFFFFF);
    const TextureMemory before = Device().GetTextureMemory();
    EXPECT_EQ(before.mRenderTargets, 1u);
    // 8 x 8 pixels are counted at 8 bytes each, 512 bytes in all.
    EXPECT_EQ(before.mRenderTargetBytes, 8u * 8u * 8u);

    // A lost device takes the GPU objects; the reset makes them again and the
    // texture handed out before stays the one to bind.
    Texture* texture = depth.GetTexture();
    Device().ReleaseDevice();
    EXPECT_FALSE(depth.IsValid());
    EXPECT_FALSE(depth.SceneBegin());
    EXPECT_EQ(Device().GetTextureMemory().mRenderTargets, 0u);
    EXPECT_TRUE(Device().AcquireDevice());
    ASSERT_TRUE(depth.IsValid());
    // Callers may keep the pointer across a reset, because the same Texture object is given a new
    // GPU texture.
    EXPECT_EQ(depth.GetTexture(), texture);
    EXPECT_NE(texture->mGpuTexture, 0u);
    // A second clear with another value shows that the remade target can be drawn into, not merely
    // that it reports itself valid.
    ASSERT_TRUE(depth.SceneBegin());
    Device().SceneClear(0xFF000000);
    depth.SceneEnd();
    ASSERT_TRUE(depth.ReadPixels(pixels));
    EXPECT_COLOUR_NEAR(pixels[0], 0xFF000000);
}

TEST(RenderTargetNullDevice, MakesNoTargetAndRefusesToDrawIntoIt)
{
    DeviceOnWindow open;
    ASSERT_TRUE(open.Open(false));
    RenderTarget target(open.mDevice.get(), 16, 16, RenderTarget::kColour);
    EXPECT_FALSE(target.IsValid());
    EXPECT_FALSE(target.SceneBegin());
    EXPECT_FALSE(target.CopyFromScene());
    EXPECT_FALSE(target.Save("target.dds"));
    // An invalid target still hands out a texture object, but one with no GPU texture behind it.
    ASSERT_NE(target.GetTexture(), nullptr);
    EXPECT_EQ(target.GetTexture()->mGpuTexture, 0u);
}

TEST_F(RenderTargets, ClipPlanesClipOnlyWhileTheirBitIsSet)
{
    ASSERT_TRUE(Device().SceneBegin());
    // A plane that every point lies behind (distance -w).
    const float everything[4] = {0, 0, 0, -1};
    Device().SetClipPlane(0, everything);
    struct Case
    {
        unsigned mask;
        uint32_t expected;
    };
    // Bit n of the mask switches plane n. Mask 1 turns on plane 0, so the red rectangle vanishes
    // and the black clear remains; mask 2 turns on only plane 1, which this test does not set, and
    // the rectangle is drawn.
    const Case cases[] = {{1, 0xFF000000}, {0, 0xFFFF0000}, {2, 0xFFFF0000}};
    for (const Case& c : cases)
    {
        // Adds the mask to failure messages, since all cases share one check.
        SCOPED_TRACE(c.mask);
        Device().SceneClear(0xFF000000);
        Device().SetD3DRenderState(RenderStateId::ClipPlaneEnable, c.mask);
        Device().DrawRect({0, 0, 64, 64}, {1, 1, 0, 0}, {0, 0, 1, 1}, BlendMode::None, nullptr);
        EXPECT_COLOUR_NEAR(ScenePixel(20, 20), c.expected);
    }
    Device().SetD3DRenderState(RenderStateId::ClipPlaneEnable, 0);
}
