/*
 * Loads the renderer's shader programs into gRendererState and checks them on two kinds of device.
 * On a null device only the choice of files, the variant numbering and the release are tested. The
 * ShippedPrograms fixture opens an OpenGL window in a folder of its own, where tests load the
 * programs, set shader registers and textures, draw with Quad and compare the pixels read back.
 * The register numbers in the tests have to match those the shader files read. Programs, textures,
 * device and window depend on each other, so TearDown releases them in that order.
 */
#include "client/renderer.h"

#include "platform/graphics/ddsImage.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/vertexShader.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

TEST(RendererPrograms, LoadSetsEveryRoleByQualityAndReleaseClearsThem)
{
    // The window has to outlive the device, hence the inner scope below: the device is gone before
    // the window is destroyed.
    Window* window = CreateProgramWindow("programs", 0, 0, 16, 16, true);
    ASSERT_NE(window, nullptr);
    {
        Device3D device(window, true);
        // A reference to the global state, so the checks below see what each load and release
        // changes without fetching it again.
        const RendererState& r = gRendererState;
        struct Case
        {
            bool lowQuality;
            const char* creatureVertex;
        };
        const Case cases[] = {{true, "system/shaders/creatureVertexShaderLowQuality.asm"},
                              {false, "system/shaders/creatureVertexShader.asm"}};
        // Each round loads and releases, so the second one starts from cleared pointers and cannot
        // pass on what the first left behind.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.lowQuality);
            // The null device makes no GPU programs: the objects stand in.
            EXPECT_FALSE(LoadRendererPrograms(&device, c.lowQuality));
            ASSERT_NE(r.mCreatureVertexShader, nullptr);
            EXPECT_EQ(r.mCreatureVertexShader->GetFileName(), c.creatureVertex);
            for (PixelShader* shader : r.mCreaturePixelShaders)
                EXPECT_NE(shader, nullptr);
            // Roles that are only checked for being set; those with a file per quality are
            // compared by name further down.
            const void* roles[] = {
                r.mCreatureSkinVertexShader, r.mZVertexShader,        r.mNullPixelShader,
                r.mDepthMapPixelShader,      r.mDepthMapVertexShader, r.mDepthMapCreatureVertexShader,
                r.mDofPixelShader,           r.mDofVertexShader,      r.mDofCreatureVertexShader,
                r.mDecalVertexShader,        r.mDecalPixelShader,     r.mCreatureShadowPixelShader,
                r.mParticleVertexShader,     r.mParticlePixelShader,  r.mPointPixelShader};
            for (const void* role : roles)
                EXPECT_NE(role, nullptr);
            EXPECT_EQ(r.mParticleVertexShader->GetFileName(), "system/shaders/particleSystemVertexShader.asm");
            // Quality 0 swaps the scene's vertex programs for their low-quality files.
            EXPECT_EQ(r.mHeightMapVertexShader->GetFileName(),
                      c.lowQuality ? "system/shaders/heightMapVertexShaderLowQuality.asm"
                                   : "system/shaders/heightMapVertexShader.asm");
            EXPECT_EQ(r.mHeightMapNoWaterVertexShader->GetFileName(),
                      c.lowQuality ? "system/shaders/heightMapVertexShaderLowQuality_noWater.asm"
                                   : "system/shaders/heightMapVertexShader_noWater.asm");
            EXPECT_EQ(r.mVegetationVertexShader->GetFileName(),
                      c.lowQuality ? "system/shaders/vegetationVertexShaderLowQuality.asm"
                                   : "system/shaders/vegetationVertexShader.asm");
            EXPECT_EQ(r.mGrassVertexShader->GetFileName(), "system/shaders/grassVertexShader.asm");
            // A set's variant by index, and the index by quality, shadow map and clouds.
            EXPECT_EQ(r.mHeightMapSet.mShaders[3]->GetFileName(),
                      "system/shaders/heightMapPixelShaderNormalCloudsShadowMap.asm");
            EXPECT_EQ(r.mVegetationSet.mShaders[8]->GetFileName(),
                      "system/shaders/vegetationPixelShaderNormalSpecularShadowMap.asm");
            EXPECT_EQ(r.mDefaultSet.mShaders[0]->GetFileName(), "system/shaders/defaultPixelShader.asm");
            EXPECT_EQ(r.mPointPixelShader->GetFileName(), "system/shaders/pointPixelShader.asm");
        }
        struct Choice
        {
            unsigned quality;
            bool shadowMap, clouds;
            int index;
        };
        // Quality 0 has a single variant whatever the flags. Qualities 1 and 2 have four each, in
        // the order plain, clouds, clouds with shadow map, shadow map alone, starting at 1 and at
        // 5. Quality 2 with a shadow map and no clouds is therefore 5 + 3 = 8, the index of the
        // specular shadow map file above. An unknown quality gives -1, which must not be used as
        // an index.
        const Choice choices[] = {{0, true, true, 0},  {1, false, false, 1}, {1, false, true, 2}, {1, true, true, 3},
                                  {1, true, false, 4}, {2, false, false, 5}, {2, false, true, 6}, {2, true, true, 7},
                                  {2, true, false, 8}, {3, false, false, -1}};
        for (const Choice& c : choices)
            EXPECT_EQ(ShaderSetIndex(c.quality, c.shadowMap, c.clouds), c.index) << c.quality;
        ReleaseRendererPrograms();
        // A sample from the single roles, the sets and the creature array; index 8 is the highest
        // that ShaderSetIndex gave above.
        EXPECT_EQ(r.mCreatureVertexShader, nullptr);
        EXPECT_EQ(r.mHeightMapSet.mShaders[4], nullptr);
        EXPECT_EQ(r.mGrassVertexShader, nullptr);
        EXPECT_EQ(r.mCreaturePixelShaders[8], nullptr);
        EXPECT_EQ(r.mParticlePixelShader, nullptr);
        EXPECT_EQ(r.mDecalVertexShader, nullptr);
    }
    DestroyProgramWindow(window);
}

namespace
{
// The shipped programs on an OpenGL device, in a folder of the test's own so
// that the program log holds this test's lines only.
class ShippedPrograms : public testing::Test
{
protected:
    void SetUp() override
    {
        // GoogleTest still runs TearDown after a skip or a failed assertion here, which is why
        // TearDown checks the device, the window and the previous path before using them.
        if (!WindowSystemAvailable())
            GTEST_SKIP() << "no display";
        // The working directory belongs to the whole process, so it is remembered here and put
        // back in TearDown; otherwise later tests would run inside this folder.
        mPrevious = std::filesystem::current_path();
        const std::string folder =
            std::string("programs_") + testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        // Truncated because the folder outlives the test: a log left by an earlier run would
        // otherwise be searched for errors as well.
        std::ofstream("application.log", std::ios::trunc);
        // The shader files are found through the storage root, as the working directory is now the
        // test's own folder.
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        mWindow = CreateProgramWindow("programs", 0, 0, 64, 64, false);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, false);
        ASSERT_TRUE(mDevice->SceneBegin());
        mDevice->SetCullMode(3);
    }
    void TearDown() override
    {
        // Order matters here: the programs go first, then the texture stages are unbound so that
        // the device holds no texture about to be destroyed, then the textures, the device and
        // last the window it draws to.
        ReleaseRendererPrograms();
        if (mDevice != nullptr)
            for (int stage = 0; stage < 4; ++stage)
                mDevice->SetTexture(stage, nullptr);
        mTextures.clear();
        mDevice.reset();
        if (mWindow != nullptr)
            DestroyProgramWindow(mWindow);
        GetStorage()->SetRoot("");
        if (!mPrevious.empty())
            std::filesystem::current_path(mPrevious);
    }

    // Opens the log by its relative name, so it has to be called while the fixture's folder is the
    // working directory.
    static std::string ReadLog()
    {
        std::ifstream file("application.log", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Makes a texture with one level from 32-bit texels, row by row; the vector must hold width *
    // height of them. The fixture owns the result until TearDown, and the returned pointer stays
    // valid when more textures are added, because the list holds pointers and not the textures
    // themselves.
    Texture* MakeTexture(unsigned width, unsigned height, const std::vector<uint32_t>& texels)
    {
        DdsImage image;
        image.mFormat = TextureFormat::A8R8G8B8;
        image.mWidth = width;
        image.mHeight = height;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(texels.data());
        image.mLevels.emplace_back(bytes, bytes + texels.size() * 4);
        mTextures.emplace_back(Texture::FromImage(mDevice.get(), image, TextureFlags::SingleLevel));
        return mTextures.back().get();
    }

    // A quad of format 0x152 from (x0, y0) to (x1, y1) in clip space at z,
    // uv 0..1 from the top left, normal towards the viewer.
    void Quad(float x0, float y0, float x1, float y1, float z, uint32_t colour)
    {
        // The field order has to match the vertex format given to mQuad, since the vertices are
        // copied over as raw bytes.
        struct Vertex
        {
            float mX, mY, mZ, mNX, mNY, mNZ;
            uint32_t mColour;
            float mU, mV;
        };
        const Vertex v[4] = {{x0, y1, z, 0, 0, -1, colour, 0, 0},
                             {x1, y1, z, 0, 0, -1, colour, 1, 0},
                             {x0, y0, z, 0, 0, -1, colour, 0, 1},
                             {x1, y0, z, 0, 0, -1, colour, 1, 1}};
        std::memcpy(mQuad.mVertices, v, sizeof v);
        // The corners are 0 top left, 1 top right, 2 bottom left and 3 bottom right. Both
        // triangles run clockwise on screen and share the diagonal from 1 to 2, so culling treats
        // the two halves alike.
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(mQuad.mTriangles, indices, sizeof indices);
        mQuad.mNumVertices = 4;
        mQuad.mNumTriangles = 2;
        // A failed assertion returns from this helper only; the test that called it goes on and
        // then fails on its pixels too.
        ASSERT_TRUE(mDevice->Render(&mQuad));
    }

    // Returns the picture as rows of 64 from the top, so the pixel at column x and row y is at y *
    // 64 + x.
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        EXPECT_TRUE(mDevice->ReadPixels(pixels, width, height));
        EXPECT_EQ(width, 64u);
        EXPECT_EQ(height, 64u);
        // Keeps the fixed indices used by the tests within bounds even when the read failed or
        // gave another size.
        pixels.resize(64 * 64);
        return pixels;
    }

    // A matrix takes four registers from reg on: one set at 0 fills 0 to 3, which is why the next
    // value goes to 4.
    void SetVertexRegisters(unsigned reg, const float (&m)[16]) { mDevice->SetVertexShaderConstant(reg, m, 4); }
    void SetPixelValue(unsigned reg, float x, float y = 0, float z = 0, float w = 0)
    {
        const float values[4] = {x, y, z, w};
        mDevice->SetPixelShaderConstant(reg, values, 1);
    }

    // Compares red, green and blue with a tolerance of 3 steps each and ignores alpha. Against
    // 0x404040, 0x434040 passes and 0x444040 does not. The margin leaves room for rounding in the
    // shaders and the blending.
    static bool Near(uint32_t a, uint32_t e)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((e >> shift) & 0xFF)) > 3)
                return false;
        return true;
    }

    std::filesystem::path mPrevious;
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
    std::vector<std::unique_ptr<Texture>> mTextures;
    // Room for exactly the two triangles and four vertices of one quad; every draw overwrites it.
    TriangleList mQuad{2, 4, 0x152};
};

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
} // namespace

TEST_F(ShippedPrograms, EveryRoleGetsAGpuProgramWithoutAnErrorInTheLog)
{
    // Here the load itself must succeed, unlike on the null device, and each shader object must
    // also hold a program that the device accepted.
    const RendererState& r = gRendererState;
    for (bool lowQuality : {true, false})
    {
        SCOPED_TRACE(lowQuality);
        EXPECT_TRUE(LoadRendererPrograms(mDevice.get(), lowQuality));
        for (PixelShader* shader : r.mCreaturePixelShaders)
            EXPECT_TRUE(shader->HasProgram()) << shader->GetFileName();
        const VertexShader* vertex[] = {r.mCreatureVertexShader,
                                        r.mCreatureSkinVertexShader,
                                        r.mZVertexShader,
                                        r.mDepthMapVertexShader,
                                        r.mDepthMapCreatureVertexShader,
                                        r.mDofVertexShader,
                                        r.mDofCreatureVertexShader,
                                        r.mDecalVertexShader,
                                        r.mParticleVertexShader};
        for (const VertexShader* shader : vertex)
            EXPECT_TRUE(shader->HasProgram()) << shader->GetFileName();
        const PixelShader* pixel[] = {r.mNullPixelShader,  r.mDepthMapPixelShader,       r.mDofPixelShader,
                                      r.mDecalPixelShader, r.mCreatureShadowPixelShader, r.mParticlePixelShader,
                                      r.mPointPixelShader};
        for (const PixelShader* shader : pixel)
            EXPECT_TRUE(shader->HasProgram()) << shader->GetFileName();
        // The terrain, grass, meshes and plants: every variant of their sets.
        for (const ShaderSet* set : {&r.mHeightMapSet, &r.mGrassSet, &r.mDefaultSet, &r.mVegetationSet})
            for (PixelShader* shader : set->mShaders)
                EXPECT_TRUE(shader->HasProgram()) << shader->GetFileName();
        const VertexShader* sceneVertex[] = {r.mHeightMapVertexShader,     r.mHeightMapNoWaterVertexShader,
                                             r.mGrassVertexShader,         r.mDefaultVertexShader,
                                             r.mVegetationVertexShader,    r.mDepthMapVegetationVertexShader,
                                             r.mDofVegetationVertexShader, r.mDofCompositeVertexShader};
        for (const VertexShader* shader : sceneVertex)
            EXPECT_TRUE(shader->HasProgram()) << shader->GetFileName();
        const PixelShader* scenePixel[] = {r.mDepthMapTexturedPixelShader, r.mDofTexturedPixelShader,
                                           r.mDofCompositePixelShader, r.mVegetationZPixelShader};
        for (const PixelShader* shader : scenePixel)
            EXPECT_TRUE(shader->HasProgram()) << shader->GetFileName();
    }
    // Read once after both qualities, so an error logged during either load fails the test, with
    // the whole log as the message.
    const std::string log = ReadLog();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

// The shadow map's writer and its readers agree: a surface drawn into it
// with the depth programs shadows a creature behind it, in its own corner of
// the map only, and not one in front of it.
TEST_F(ShippedPrograms, DepthMapWrittenFromTheLightShadowsTheCreaturesBehindIt)
{
    ASSERT_TRUE(LoadRendererPrograms(mDevice.get(), false));
    const RendererState& r = gRendererState;
    // The light's view x projection is the identity: clip space is light space.
    mDevice->SceneClear(0xFFFFFFFF);
    mDevice->SetVertexShader(r.mDepthMapVertexShader);
    mDevice->SetPixelShader(r.mDepthMapPixelShader);
    SetVertexRegisters(0, kIdentity);
    // The slack between a surface and its own shadow; the last depth case below depends on this
    // value.
    const float bias[4] = {0.001f, 0, 0, 0};
    mDevice->SetVertexShaderConstant(4, bias, 1);
    Quad(-1, 0, 0, 1, 0.3f, 0xFFFFFFFF); // the top left quarter of the map
    // Reads the map back before the target is cleared and reused for the creature; the copy then
    // becomes an ordinary texture.
    const std::vector<uint32_t> map = Pixels();
    // The pixel lies in the bottom right quarter, outside the quad. White is the farthest depth,
    // so nothing is in shadow there.
    EXPECT_EQ(map[48 * 64 + 48], 0xFFFFFFFFu) << "nothing drawn keeps the clear colour";
    Texture* shadowMap = MakeTexture(64, 64, map);

    // The lit creature program of quality 1 with a shadow map, on a white
    // surface whose normal faces the light.
    mDevice->SetVertexShader(r.mCreatureVertexShader);
    // Index 4 follows the numbering of ShaderSetIndex: quality 1, shadow map, no clouds.
    mDevice->SetPixelShader(r.mCreaturePixelShaders[4]);
    // With each matrix the identity, a vertex has the same position on the screen and in the
    // light's view, so a quarter of the picture looks up the same quarter of the map.
    SetVertexRegisters(4, kIdentity);
    SetVertexRegisters(20, kIdentity);
    SetVertexRegisters(32, kIdentity);
    SetPixelValue(0, 1, 1, 1, 1);          // light
    SetPixelValue(1, 0.25f, 0.25f, 0.25f); // ambient
    SetPixelValue(2, 1);                   // fade
    SetPixelValue(10, 0, 0, -1);           // towards the light
    mDevice->SetTexture(0, MakeTexture(1, 1, {0xFFFFFFFF}));
    mDevice->SetTexture(1, MakeTexture(1, 1, {0xFF8080FF}));
    mDevice->SetTexture(3, shadowMap);
    mDevice->SetTextureFilterMode(3, 1);
    mDevice->SetD3DSamplerState(3, 1, 4);
    mDevice->SetD3DSamplerState(3, 2, 4);
    mDevice->SetD3DSamplerState(3, 4, 0xFFFFFFFF);

    // In shadow only the ambient part remains: 0.25 * 255 = 63.75, which rounds to 64 or 0x40 in
    // each channel.
    constexpr uint32_t kLit = 0xFFFFFFFF, kShadowed = 0xFF404040;
    // A creature just behind the surface, within the depth bias, is the
    // surface itself seen at a slope: lit.
    struct Case
    {
        float depth;
        uint32_t topLeft;
    };
    // The map holds a surface at 0.3. A creature at 0.6 is clearly behind it and one at 0.2 in
    // front. The one at 0.3005 is behind by 0.0005, less than the bias of 0.001, and so stays lit.
    for (const Case& c : {Case{0.6f, kShadowed}, Case{0.2f, kLit}, Case{0.3005f, kLit}})
    {
        SCOPED_TRACE(c.depth);
        // Black matches neither expected colour, so a quad that failed to draw cannot pass.
        mDevice->SceneClear(0xFF000000);
        Quad(-1, -1, 1, 1, c.depth, 0xFFFFFFFF);
        const std::vector<uint32_t> seen = Pixels();
        EXPECT_PRED2(Near, seen[16 * 64 + 16], c.topLeft);
        // These two quarters catch a mirrored lookup: a map flipped sideways would put the shadow
        // top right, one flipped upside down bottom left.
        EXPECT_PRED2(Near, seen[16 * 64 + 48], kLit) << "top right";
        EXPECT_PRED2(Near, seen[48 * 64 + 16], kLit) << "bottom left";
    }
    mDevice->SetTexture(3, nullptr);
}

// The depth-of-field target gets the blur of the view depth by the distance
// bands: sharp before the first, full at the last and beyond.
TEST_F(ShippedPrograms, DepthOfFieldBlurFollowsTheDistanceBands)
{
    ASSERT_TRUE(LoadRendererPrograms(mDevice.get(), false));
    const RendererState& r = gRendererState;
    mDevice->SetVertexShader(r.mDofVertexShader);
    mDevice->SetPixelShader(r.mDofPixelShader);
    // Projection keeps the view depths up to 200 inside the clip range; the
    // world x view matrix is the identity, so the depth is the vertex z.
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.0f / 200.0f, 0, 0, 0, 0, 1};
    SetVertexRegisters(0, projection);
    SetVertexRegisters(4, kIdentity);
    // Each band edge goes into a register of its own, 1 to 4, in ascending order.
    const float bands[4] = {8, 32, 96, 128};
    for (unsigned i = 0; i < 4; ++i)
        SetPixelValue(1 + i, bands[i]);
    struct Case
    {
        float depth;
        float blur;
    };
    // The blur climbs by a third over each of the three spans between the edges, linearly within a
    // span. Depth 20 is halfway from 8 to 32 and gives 1/6, 64 is halfway from 32 to 96 and gives
    // 1/3 + 1/6 = 1/2, and 112 is halfway from 96 to 128 and gives 5/6. Depths 4 and 150 lie
    // outside the edges and give 0 and 1.
    for (const Case& c : {Case{4, 0}, Case{20, 1.0f / 6}, Case{64, 0.5f}, Case{112, 5.0f / 6}, Case{150, 1}})
    {
        SCOPED_TRACE(c.depth);
        mDevice->SceneClear(0xFF000000);
        Quad(-1, -1, 1, 1, c.depth, 0xFFFFFFFF);
        // The blur is expected in all three colour channels alike, scaled to 0..255 and rounded:
        // 0.5 becomes 128.
        const unsigned grey = unsigned(c.blur * 255.0f + 0.5f);
        EXPECT_PRED2(Near, Pixels()[32 * 64 + 32], 0xFF000000u | grey << 16 | grey << 8 | grey);
    }
}

// Target markers on the ground: the texture times the vertex colour, its
// alpha blended over what lies below.
TEST_F(ShippedPrograms, DecalShowsTheTextureTimesTheVertexColour)
{
    ASSERT_TRUE(LoadRendererPrograms(mDevice.get(), false));
    const RendererState& r = gRendererState;
    mDevice->SceneClear(0xFF000000);
    mDevice->SetVertexShader(r.mDecalVertexShader);
    mDevice->SetPixelShader(r.mDecalPixelShader);
    SetVertexRegisters(0, kIdentity);
    // The left texel is opaque white, the right one orange at about half alpha, so one draw covers
    // both the multiplication and the blending.
    mDevice->SetTexture(0, MakeTexture(2, 1, {0xFFFFFFFF, 0x80FF8000}));
    mDevice->SetTextureFilterMode(0, 1);
    mDevice->Alpha(true);
    mDevice->SetBlendMode(4);
    Quad(-1, -1, 1, 1, 0.5f, 0xFF20FF80);
    // Columns 16 and 48 sample close to the centres of the two texels, at u of about 0.25 and
    // 0.75, where the neighbour hardly mixes in.
    const std::vector<uint32_t> seen = Pixels();
    // White times the vertex colour is the vertex colour, and full alpha hides the black below.
    EXPECT_PRED2(Near, seen[32 * 64 + 16], 0xFF20FF80u);
    EXPECT_PRED2(Near, seen[32 * 64 + 48], 0xFF104000u) << "half of (0x20, 0x80, 0) over black";
    mDevice->Alpha(false);
}
