#include "graphicsTestSupport.h"

#include "platform/graphics/pixelShader.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/vertexShader.h"
#include "util/math/matrix.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
// Vertices of format 0x152: position, normal, colour, uv.
struct Vertex152
{
    float mX, mY, mZ;
    float mNX, mNY, mNZ;
    uint32_t mColour;
    float mU, mV;
};
static_assert(sizeof(Vertex152) == 36);

// A quad from (x0, y0) to (x1, y1) at depth z, uv 0..1 from the top left.
void FillQuad(TriangleList& list, float x0, float y0, float x1, float y1, float z, uint32_t colour)
{
    Vertex152 v[4] = {{x0, y1, z, 0, 0, -1, colour, 0, 0},
                      {x1, y1, z, 0, 0, -1, colour, 1, 0},
                      {x0, y0, z, 0, 0, -1, colour, 0, 1},
                      {x1, y0, z, 0, 0, -1, colour, 1, 1}};
    memcpy(list.mVertices, v, sizeof v);
    // Clockwise on screen: the front faces of the game's convention.
    uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    memcpy(list.mTriangles, indices, sizeof indices);
    list.mNumVertices = 4;
    list.mNumTriangles = 2;
}

class RenderBothBackends : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (!mOpen.Open(GetParam(), 64, 64))
            GTEST_SKIP() << "no display for an OpenGL window";
        ASSERT_TRUE(Device().SceneBegin());
    }
    Device3D& Device() { return *mOpen.mDevice; }
    bool OpenGL() const { return GetParam(); }
    // The pixel at (x, y) from the top left; the null device reads black.
    uint32_t Pixel(unsigned x, unsigned y)
    {
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        EXPECT_TRUE(Device().ReadPixels(pixels, width, height));
        return pixels.at(size_t(y) * width + x);
    }
    // Expected value on the OpenGL device; black on the null one.
    uint32_t Drawn(uint32_t colour) const { return OpenGL() ? colour : 0xFF000000u; }

    DeviceOnWindow mOpen;
    TriangleList mQuad{2, 4, 0x152};
};

TEST_P(RenderBothBackends, TexturedQuadShowsEachTexelWhereItBelongs)
{
    Device().SceneClear(0xFF000000);
    DdsImage image;
    image.mFormat = TextureFormat::A8R8G8B8;
    image.mWidth = image.mHeight = 2;
    uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}; // top row red, green
    image.mLevels.emplace_back(reinterpret_cast<uint8_t*>(texels), reinterpret_cast<uint8_t*>(texels) + 16);
    std::unique_ptr<Texture> texture(Texture::FromImage(&Device(), image, TextureFlags::SingleLevel));
    Device().SetTexture(0, texture.get());
    Device().SetTextureFilterMode(0, TextureFilter::Point);
    FillQuad(mQuad, -1, -1, 1, 1, 0.5f, 0xFFFFFFFF);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(16, 16), Drawn(0xFFFF0000));
    EXPECT_COLOUR_NEAR(Pixel(48, 16), Drawn(0xFF00FF00));
    EXPECT_COLOUR_NEAR(Pixel(16, 48), Drawn(0xFF0000FF));
    EXPECT_COLOUR_NEAR(Pixel(48, 48), Drawn(0xFFFFFFFF));

    // Texture times vertex colour; a stage without a texture reads white.
    Device().SceneClear(0xFF000000);
    Device().SetTexture(0, nullptr);
    FillQuad(mQuad, -1, -1, 1, 1, 0.5f, 0xFF336699);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(32, 32), Drawn(0xFF336699));
}

// A texture deleted while bound (a render target remade mid-game) leaves
// the stages: the next draw reads a stage without a texture, not freed memory.
TEST_P(RenderBothBackends, ADeletedTextureLeavesTheStagesItWasBoundTo)
{
    DdsImage image;
    image.mFormat = TextureFormat::A8R8G8B8;
    image.mWidth = image.mHeight = 1;
    const uint32_t red = 0xFFFF0000;
    image.mLevels.emplace_back(reinterpret_cast<const uint8_t*>(&red), reinterpret_cast<const uint8_t*>(&red) + 4);
    Texture* texture = Texture::FromImage(&Device(), image, TextureFlags::SingleLevel);
    Device().SetTexture(0, texture);
    Device().SetTexture(3, texture);
    delete texture;
    EXPECT_EQ(Device().GetStageTexture(0), nullptr);
    EXPECT_EQ(Device().GetStageTexture(3), nullptr);
    Device().SceneClear(0xFF000000);
    FillQuad(mQuad, -1, -1, 1, 1, 0.5f, 0xFF336699);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(32, 32), Drawn(0xFF336699));
}

// Every stored format reaches the screen with the same colour (L8 as grey
// with full alpha, X8R8G8B8 opaque whatever its fourth byte says).
TEST_P(RenderBothBackends, EachTextureFormatSamplesAsItsColour)
{
    struct Case
    {
        uint32_t mFormat;
        uint32_t mStored; // the solid colour as the format holds it
        uint32_t mSeen;
    };
    const Case cases[] = {
        {TextureFormat::L8, 0xFF808080, 0xFF808080},       {TextureFormat::R8G8B8, 0xFF3366CC, 0xFF3366CC},
        {TextureFormat::X8R8G8B8, 0x003366CC, 0xFF3366CC}, {TextureFormat::DXT1, 0xFF00FF00, 0xFF00FF00},
        {TextureFormat::DXT3, 0xFFFF0000, 0xFFFF0000},     {TextureFormat::DXT5, 0xFF0000FF, 0xFF0000FF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(TextureFormat::GetName(c.mFormat));
        DdsImage image;
        image.mFormat = c.mFormat;
        image.mWidth = image.mHeight = 8;
        image.mLevels.emplace_back(TextureFormat::GetLevelBytes(c.mFormat, 8, 8));
        std::vector<uint32_t> pixels(64, c.mStored);
        if (c.mFormat == TextureFormat::X8R8G8B8)
            memcpy(image.mLevels[0].data(), pixels.data(), 256);
        else
            EncodeFromArgb(c.mFormat, 8, 8, pixels.data(), image.mLevels[0].data());
        std::unique_ptr<Texture> texture(Texture::FromImage(&Device(), image, 0));
        Device().SceneClear(0xFF000000);
        Device().SetTexture(0, texture.get());
        FillQuad(mQuad, -1, -1, 1, 1, 0.5f, 0xFFFFFFFF);
        ASSERT_TRUE(Device().Render(&mQuad));
        EXPECT_COLOUR_NEAR(Pixel(32, 32), Drawn(c.mSeen));
        Device().SetTexture(0, nullptr);
    }
}

TEST_P(RenderBothBackends, BlendedQuadMixesWithTheClearColour)
{
    Device().SceneClear(0xFFFF0000);
    Device().Alpha(true);
    Device().SetBlendMode(BlendMode::Default);
    FillQuad(mQuad, -1, -1, 0, 1, 0.5f, 0x800000FF); // left half
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(16, 32), Drawn(0xFF7F0080));
    EXPECT_COLOUR_NEAR(Pixel(48, 32), Drawn(0xFFFF0000));

    // Additive: red plus the quad's green.
    Device().SetBlendMode(BlendMode::Additive);
    FillQuad(mQuad, 0, -1, 1, 1, 0.5f, 0xFF00FF00);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(48, 32), Drawn(0xFFFFFF00));

    // The alpha test drops pixels whose alpha is not above the reference.
    Device().Alpha(false);
    Device().SetAlphaCompare(1);
    Device().SetAlphaReference(0x80);
    FillQuad(mQuad, -1, -1, 1, 1, 0.5f, 0x800000FF);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(48, 32), Drawn(0xFFFFFF00));
}

TEST_P(RenderBothBackends, LinearFogFollowsViewDepthUnderPerspective)
{
    Matrix projection;
    MatrixPerspectiveFovLH(&projection, 3.14159265f / 2, 1.0f, 1.0f, 100.0f);
    Device().SetTransformationProjection(projection);
    Device().SceneClear(0xFF000000);
    Device().Fog(true);
    Device().SetFog(0xFF00FF00, 3, 1.0f, 9.0f, 0.0f);
    // At view depth 5 the fog covers half: white becomes (128, 255, 128).
    FillQuad(mQuad, -5, -5, 5, 5, 5.0f, 0xFFFFFFFF);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(32, 32), Drawn(0xFF80FF80));

    // Beyond the end there is only fog; the depth test keeps the nearer quad.
    FillQuad(mQuad, -20, -20, 20, 20, 20.0f, 0xFFFFFFFF);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(32, 32), Drawn(0xFF80FF80));
    Device().SceneClear(0xFF000000);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(32, 32), Drawn(0xFF00FF00));
}

TEST_P(RenderBothBackends, WireframeDrawsTheEdgesOfADegenerateTriangle)
{
    Device().SceneClear(0xFF000000);
    Device().RenderWireframe();
    Device().SetCullMode(CullMode::None);
    // a, b, b: no area, one visible edge across the middle.
    Vertex152 v[2] = {{-0.5f, 1.0f / 64, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                      {0.5f, 1.0f / 64, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0}};
    memcpy(mQuad.mVertices, v, sizeof v);
    uint16_t indices[3] = {0, 1, 1};
    memcpy(mQuad.mTriangles, indices, sizeof indices);
    mQuad.mNumVertices = 2;
    mQuad.mNumTriangles = 1;
    ASSERT_TRUE(Device().Render(&mQuad));
    Device().RenderSolid();
    auto litInColumn = [&](unsigned x)
    {
        int lit = 0;
        for (unsigned y = 0; y < 64; ++y)
            lit += Pixel(x, y) == 0xFFFFFFFFu;
        return lit;
    };
    EXPECT_EQ(litInColumn(32), OpenGL() ? 1 : 0);
    EXPECT_EQ(litInColumn(5), 0);
    EXPECT_EQ(litInColumn(58), 0);
}

TEST_P(RenderBothBackends, CullModesDropTheFacesTheyName)
{
    Device().SceneClear(0xFF000000);
    FillQuad(mQuad, -1, -1, 1, 1, 0.5f, 0xFFFFFFFF);
    Device().SetCullMode(CullMode::Front);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_EQ(Pixel(32, 32), 0xFF000000u);
    Device().SetCullMode(CullMode::Back);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_EQ(Pixel(32, 32), Drawn(0xFFFFFFFF));
}

TEST_P(RenderBothBackends, DrawRectCoversItsPixelsAndRestoresTheState)
{
    Device().SceneClear(0xFF000000);
    Device().ZRead(true);
    Device().SetBlendMode(BlendMode::Additive);
    Device().DrawRect({8, 8, 24, 40}, {1, 1, 0, 0}, {0, 0, 1, 1}, BlendMode::Default, nullptr);
    EXPECT_COLOUR_NEAR(Pixel(8, 8), Drawn(0xFFFF0000));
    EXPECT_COLOUR_NEAR(Pixel(23, 39), Drawn(0xFFFF0000));
    EXPECT_EQ(Pixel(24, 20), 0xFF000000u);
    EXPECT_EQ(Pixel(7, 20), 0xFF000000u);
    EXPECT_EQ(Pixel(16, 40), 0xFF000000u);
    EXPECT_EQ(Device().GetState().mBlendMode, BlendMode::Additive);
    EXPECT_TRUE(Device().GetState().mZRead);
}

// A program pair from GLSL files beside the names the game passes: the vertex
// stage reads a matrix from registers 0 to 3 (rows of the transposed
// matrix), the pixel stage its colour from register 2.
TEST_P(RenderBothBackends, ShaderConstantsReachTheProgramsByRegister)
{
    std::filesystem::create_directories("system/shaders");
    std::ofstream("system/shaders/testVertexShader.glsl")
        << "void main()\n{\n"
           "    vec4 p = vec4(aPosition.xyz, 1.0);\n"
           "    gl_Position = vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3]));\n"
           "    vColour = aDiffuse;\n"
           "}\n";
    std::ofstream("system/shaders/testPixelShader.glsl") << "void main() { oColour = c[2]; }\n";
    std::ofstream("system/shaders/brokenPixelShader.glsl") << "void main() { oColour = undefinedThing; }\n";
    VertexShader vertexShader("system/shaders/testVertexShader.asm", &Device());
    PixelShader pixelShader("system\\shaders\\testPixelShader.asm", &Device());
    PixelShader broken("system/shaders/brokenPixelShader.asm", &Device());
    PixelShader missing("system/shaders/missingPixelShader.asm", &Device());
    EXPECT_EQ(vertexShader.HasProgram(), OpenGL());
    EXPECT_EQ(pixelShader.HasProgram(), OpenGL());
    EXPECT_FALSE(broken.HasProgram());
    EXPECT_FALSE(missing.HasProgram());

    Device().SceneClear(0xFF000000);
    float halfScale[4][4] = {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float colour[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    Device().SetVertexShaderConstant(0, &halfScale[0][0], 4);
    Device().SetPixelShaderConstant(2, colour);
    Device().SetVertexShader(&vertexShader);
    Device().SetPixelShader(&pixelShader);
    FillQuad(mQuad, -1, -1, 1, 1, 0.5f, 0xFFFF0000);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(32, 32), Drawn(0xFF00FFFF));
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
    // A changed register reaches the same program in the next draw.
    float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    Device().SetPixelShaderConstant(2, yellow);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(32, 32), Drawn(0xFFFFFF00));

    // A pixel shader without a program leaves the fixed stages to colour it.
    Device().SetPixelShader(&broken);
    ASSERT_TRUE(Device().Render(&mQuad));
    EXPECT_COLOUR_NEAR(Pixel(32, 32), Drawn(0xFFFF0000));
    Device().SetVertexShader(nullptr);
    Device().SetPixelShader(nullptr);
}

TEST_P(RenderBothBackends, ListsBeyondTheirCapacityAreRefused)
{
    FillQuad(mQuad, -1, -1, 1, 1, 0.5f, 0xFFFFFFFF);
    mQuad.mNumTriangles = 3;
    EXPECT_FALSE(Device().Render(&mQuad));
    EXPECT_STRNE(Device().GetLastError(), "");
    FillQuad(mQuad, -1, -1, 1, 1, 0.5f, 0xFFFFFFFF);
    mQuad.mNumVertices = 3; // the quad's fourth vertex is no longer used
    EXPECT_FALSE(Device().Render(&mQuad));
    TriangleList unknown(1, 3, 0x1);
    unknown.mNumTriangles = 1;
    unknown.mNumVertices = 3;
    EXPECT_FALSE(Device().Render(&unknown));
}

INSTANTIATE_TEST_SUITE_P(Backends, RenderBothBackends, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OpenGL" : "Null"; });
} // namespace
