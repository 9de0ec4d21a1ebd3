#include "app/application.h"
#include "app/settings.h"
#include "client/renderer.h"
#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/creatureModel.h"
#include "creatures/effect.h"
#include "creatures/team.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/vertexShader.h"
#include "platform/graphics/window.h"
#include "platform/rigging/model.h"
#include "platform/storage/storage.h"
#include "shippedGameFolder.h"
#include "skills/skillFactories.h"
#include "tools/content/beastSet.h"
#include "tools/content/creatureSet.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A point of the creature in its idle pose (model space, the creature at the
// origin facing the camera) and the colour its surface has there, before
// lighting.
struct Probe
{
    Vector3 point;
    float r, g, b;
};

struct DrawnCreature
{
    std::string file;
    const char* team; // the team whose body is drawn, or null for the file's first body
    std::vector<Probe> body;
    // How it is framed, and model-space points where its body shows and where
    // nothing may be drawn; the defaults fit a standing humanoid.
    float yaw = 0;
    Vector3 eye = Vector3(0, 1.1f, 4.2f), lookAt = Vector3(0, 1.0f, 0);
    std::vector<Vector3> drawn = {Vector3(0, 1.72f, 0.1f), Vector3(0.1f, 0.05f, 0.1f), Vector3(-0.1f, 0.05f, 0.1f)};
    std::vector<Vector3> empty = {Vector3(0.75f, 1.2f, 0), Vector3(-0.75f, 1.2f, 0), Vector3(0.3f, 2.35f, 0)};
};

// The colour a shipped humanoid look gives a material, for the probes.
Probe Paint(const char* look, const char* team, int material, Vector3 point)
{
    for (const ContentCreatures::CreatureLook& l : ContentCreatures::Looks())
        for (const ContentCreatures::TeamLook& t : l.mTeams)
            if (std::strcmp(l.mName, look) == 0 && std::strcmp(t.mSuffix, team) == 0)
            {
                const ContentTextures::Colour& c = t.mBands[size_t(material)].mColour;
                return {point, c.r, c.g, c.b};
            }
    ADD_FAILURE() << "no look " << look << " " << team;
    return {point, 0, 0, 0};
}

// The chest, in front of the breastbone, where no arm or weapon hangs.
const Vector3 kChest(0, 1.3f, 0.1f);

std::vector<DrawnCreature> Table()
{
    using namespace ContentCreatures;
    std::vector<DrawnCreature> rows;
    for (const char* name : {"templar", "reaver", "witch", "shadowblade", "seeker", "prowler"})
        for (const char* team : {"light", "dark"})
        {
            rows.push_back({std::string("data/creatures/") + name + ".xml",
                            std::strcmp(team, "light") == 0 ? "Light" : "Dark",
                            {Paint(name, team, kMain, kChest)}});
        }
    rows.push_back({"data/creatures/monsters/ghoul.xml", nullptr, {Paint("ghoul", "", kSkin, kChest)}});

    // The four-legged ones broadside, their left flank to the camera (the
    // probe is on the upper flank, where the coat has the hue of the back),
    // and the traps from above.
    auto beast = [](const char* file, const char* team, const ContentTextures::Colour& back)
    {
        DrawnCreature row{file, team, {{Vector3(-0.3f, 0.72f, -0.1f), back.r, back.g, back.b}}};
        row.yaw = 1.5707964f;
        row.eye = Vector3(0, 0.8f, 3.8f);
        row.lookAt = Vector3(0, 0.55f, 0);
        // Head, tail, a front and a hind paw.
        row.drawn = {Vector3(0, 0.88f, 0.6f), Vector3(0, 0.62f, -0.62f), Vector3(-0.13f, 0.05f, 0.4f),
                     Vector3(-0.13f, 0.05f, -0.37f)};
        // Above the back, ahead of the chest, above the tail.
        row.empty = {Vector3(0, 1.3f, 0), Vector3(0, 0.4f, 1.1f), Vector3(0, 0.9f, -1.15f)};
        return row;
    };
    rows.push_back(beast("data/creatures/ProwlerPet.xml", "Light", ContentBeasts::kLightPetCoat.mBack));
    rows.push_back(beast("data/creatures/ProwlerPet.xml", "Dark", ContentBeasts::kDarkPetCoat.mBack));
    rows.push_back(beast("data/creatures/monsters/wolf.xml", nullptr, ContentBeasts::kWolfCoat.mBack));
    auto trap = [](const char* file, Vector3 probe, const ContentTextures::Colour& a, const ContentTextures::Colour& b,
                   std::vector<Vector3> drawn)
    {
        // The metal's colour lies between its two shades.
        const ContentTextures::Colour mid = ContentTextures::MixColour(a, b, 0.5f);
        DrawnCreature row{file, nullptr, {{probe, mid.r, mid.g, mid.b}}};
        row.eye = Vector3(0, 1.2f, 1.4f);
        row.lookAt = Vector3(0, 0.05f, 0);
        row.drawn = std::move(drawn);
        row.empty = {Vector3(0.52f, 0.05f, 0), Vector3(-0.52f, 0.05f, 0), Vector3(0, 0.05f, -0.55f)};
        return row;
    };
    rows.push_back(trap("data/creatures/inanimate/fragMine.xml", Vector3(0.12f, 0.12f, 0.1f),
                        ContentBeasts::kMineMetal[0], ContentBeasts::kMineMetal[1],
                        {Vector3(0, 0.17f, 0), Vector3(0.25f, 0.07f, 0)}));
    rows.push_back(trap("data/creatures/inanimate/mithralJaws.xml", Vector3(0.05f, 0.035f, 0.08f),
                        ContentBeasts::kJawsMetal[0], ContentBeasts::kJawsMetal[1],
                        {Vector3(-0.31f, 0.04f, 0), Vector3(0.31f, 0.04f, 0)}));
    return rows;
}

constexpr uint32_t kClear = 0xFFFF00FF; // a magenta no creature wears
constexpr unsigned kSize = 160;

// The shipped game folder, and a light from the camera's side, a little
// from above and the right.
class ShippedCreatureDrawing : public testing::Test
{
protected:
    void SetUp() override
    {
        MakeShippedGameFolder();
        mQuality = gSettings.mShaderQuality;
        std::memcpy(mLight, gSettings.mLightPosition, sizeof(mLight));
        gSettings.mLightPosition[0] = 0.3f;
        gSettings.mLightPosition[1] = 0.4f;
        gSettings.mLightPosition[2] = 1.0f;
    }
    void TearDown() override
    {
        gSettings.mShaderQuality = mQuality;
        std::memcpy(gSettings.mLightPosition, mLight, sizeof(mLight));
        gApplication.mDevice = nullptr;
        GetStorage()->SetRoot("");
    }
    unsigned mQuality = 0;
    float mLight[3] = {};
};

// Where a model-space point lands on the screen, in pixels from the top left.
bool Project(const Matrix& viewProjection, const Vector3& point, int& x, int& y)
{
    Vector4 clip;
    Vec3Transform(&clip, &point, &viewProjection);
    if (clip.w <= 0)
        return false;
    x = int((clip.x / clip.w * 0.5f + 0.5f) * kSize);
    y = int((0.5f - clip.y / clip.w * 0.5f) * kSize);
    return x >= 0 && y >= 0 && x < int(kSize) && y < int(kSize);
}

// Draws the creature of the row in its idle pose and checks the probes.
void DrawAndCheck(Device3D* device, const DrawnCreature& row)
{
    Creature* creature = new Creature(nullptr);
    Team* team = row.team != nullptr ? new Team(row.team) : nullptr;
    // Whatever the checks find, the creature and its team go.
    struct Release
    {
        Creature* creature;
        Team* team;
        ~Release()
        {
            creature->SetTeam(nullptr);
            if (team != nullptr)
                team->Release();
            creature->OnRemovedFromWorld();
            creature->Release();
        }
    } release{creature, team};
    ASSERT_TRUE(creature->Load(row.file.c_str()));
    if (team != nullptr)
    {
        creature->SetTeam(team);
        ASSERT_STREQ(creature->mCurrentBody->mId, row.team);
    }
    creature->SetRotation(row.yaw);
    creature->mBaseScript->Update(0.01f);
    creature->mModel->mModel->Update(0.7f, true);

    // Model-space points go to the screen through the creature's placement.
    Matrix view, projection, cameraProjection, viewProjection;
    const Vector3 up(0, 1, 0);
    MatrixLookAtLH(&view, &row.eye, &row.lookAt, &up);
    MatrixPerspectiveFovLH(&projection, 0.62f, 1.0f, 0.1f, 50.0f);
    MatrixMultiply(&cameraProjection, &view, &projection);
    MatrixMultiply(&viewProjection, creature->mPosition3D.ComputeWorldMatrix(), &cameraProjection);
    device->SetTransformationView(view);
    device->SetTransformationProjection(projection);

    ASSERT_TRUE(device->SceneBegin());
    device->SceneClear(kClear);
    creature->Render(MakeRenderContext(device), RENDER_PASS_SCENE);
    device->SceneEnd();
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(device->ReadPixels(pixels, width, height));
    ASSERT_EQ(width, kSize);
    ASSERT_EQ(height, kSize);
    // Kept beside the test's other files when it fails.
    device->SaveScreenshot(
        (std::string(creature->mId) + (row.team ? row.team : "") + std::to_string(gSettings.mShaderQuality) + ".bmp")
            .c_str());
    auto at = [&](int x, int y) { return pixels[size_t(y) * kSize + size_t(x)]; };

    // Its own colours: not the clear colour, and the hue of the material
    // painted there (the white light scales all channels alike).
    for (const Probe& probe : row.body)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(Project(viewProjection, probe.point, x, y));
        const uint32_t p = at(x, y);
        EXPECT_NE(p, kClear) << "nothing drawn at " << x << "," << y;
        const float r = float((p >> 16) & 0xFF), g = float((p >> 8) & 0xFF), b = float(p & 0xFF);
        const float sum = r + g + b, expectedSum = probe.r + probe.g + probe.b;
        ASSERT_GT(sum, 12.0f) << "lit surface at " << x << "," << y;
        EXPECT_NEAR(r / sum, probe.r / expectedSum, 0.06f) << x << "," << y << " " << std::hex << p;
        EXPECT_NEAR(g / sum, probe.g / expectedSum, 0.06f) << x << "," << y << " " << std::hex << p;
        EXPECT_NEAR(b / sum, probe.b / expectedSum, 0.06f) << x << "," << y << " " << std::hex << p;
    }
    // Its other parts are drawn too; beside it and above it, nothing is.
    for (const Vector3& point : row.drawn)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(Project(viewProjection, point, x, y));
        EXPECT_NE(at(x, y), kClear) << "the body is missing at " << x << "," << y;
    }
    for (const Vector3& point : row.empty)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(Project(viewProjection, point, x, y));
        EXPECT_EQ(at(x, y), kClear) << "something drawn beside the creature at " << x << "," << y;
    }
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(at(corner % 2 ? int(kSize) - 1 : 0, corner / 2 ? int(kSize) - 1 : 0), kClear);
}
} // namespace

// Drawn in its idle pose with the renderer's creature programs, each shipped
// creature shows its own colours where its body is and leaves the clear
// colour around it, at every shader quality: lit per vertex (0), and per
// pixel through its normal and specular maps (1 and 2). One window draws them
// all, so that the display is opened once.
TEST_F(ShippedCreatureDrawing, EachShowsItsColoursInItsIdlePoseAtEveryShaderQuality)
{
    if (!WindowSystemAvailable())
        GTEST_SKIP() << "no display";
    Window* window = CreateProgramWindow("shipped", 0, 0, kSize, kSize, false);
    ASSERT_NE(window, nullptr);
    {
        std::unique_ptr<Device3D> device = std::make_unique<Device3D>(window, false);
        gApplication.mDevice = device.get();
        for (unsigned quality : {0u, 1u, 2u})
        {
            gSettings.mShaderQuality = quality;
            // The renderer's programs (the game folder may lack those of
            // passes this test does not draw).
            LoadRendererPrograms(device.get(), quality == 0);
            ASSERT_TRUE(gRendererState.mCreatureSkinVertexShader->HasProgram());
            ASSERT_TRUE(gRendererState.mCreaturePixelShaders[0]->HasProgram());
            // Back faces culled as in the game's scene pass.
            gRendererState.mCullWorkaround = false;
            for (const DrawnCreature& row : Table())
            {
                SCOPED_TRACE(row.file + " " + (row.team ? row.team : "") + " at shader quality " +
                             std::to_string(quality));
                DrawAndCheck(device.get(), row);
            }
            ReleaseRendererPrograms();
        }
        gApplication.mDevice = nullptr;
    }
    DestroyProgramWindow(window);
}

// The Templar's seraphim blade, as a client draws it: while the effect lasts
// the left hand holds a long blade of light where the round shield was, and
// it reads as light, white and gold, lit or not. The pictures are kept beside
// the test's other files.
TEST_F(ShippedCreatureDrawing, TheTemplarsSeraphimBladeShowsABladeOfLightInItsLeftHand)
{
    if (!WindowSystemAvailable())
        GTEST_SKIP() << "no display";
    Window* window = CreateProgramWindow("shipped", 0, 0, kSize, kSize, false);
    ASSERT_NE(window, nullptr);
    {
        std::unique_ptr<Device3D> device = std::make_unique<Device3D>(window, false);
        gApplication.mDevice = device.get();
        gSettings.mShaderQuality = 2;
        LoadRendererPrograms(device.get(), false);
        gRendererState.mCullWorkaround = false;
        {
            World world(World::kClient);
            // A white sun and some ambient light, as a level gives.
            for (int i = 0; i < 3; ++i)
            {
                world.mSkyDome.mLightColor[i] = 1.0f;
                world.mSkyDome.mAmbience[i] = 0.25f;
            }
            Creature* templar = new Creature(&world);
            ASSERT_TRUE(templar->Load("data/creatures/templar.xml"));
            world.AddObject(templar);
            templar->Release();
            templar->SetTeam(world.GetTeam("Light"));
            // Its left flank to the camera.
            templar->SetRotation(1.5707964f);
            const Vector3 eye(0, 1.1f, 4.2f), lookAt(0, 1.0f, 0), up(0, 1, 0);
            Matrix view, projection;
            MatrixLookAtLH(&view, &eye, &lookAt, &up);
            MatrixPerspectiveFovLH(&projection, 0.62f, 1.0f, 0.1f, 50.0f);
            auto draw = [&](const char* picture)
            {
                templar->mBaseScript->Update(0.01f);
                templar->mModel->mModel->Update(0.7f, true);
                device->SetTransformationView(view);
                device->SetTransformationProjection(projection);
                std::vector<uint32_t> pixels;
                unsigned width = 0, height = 0;
                EXPECT_TRUE(device->SceneBegin());
                device->SceneClear(kClear);
                templar->Render(MakeRenderContext(device.get()), RENDER_PASS_SCENE);
                device->SceneEnd();
                EXPECT_TRUE(device->ReadPixels(pixels, width, height));
                EXPECT_EQ(pixels.size(), size_t(kSize) * kSize);
                device->SaveScreenshot(picture);
                pixels.resize(size_t(kSize) * kSize, kClear);
                return pixels;
            };
            const std::vector<uint32_t> shield = draw("templarShield.bmp");
            Effect* blade = CreateEffect("SeraphimBlade", templar);
            ASSERT_NE(blade, nullptr);
            templar->AddEffect(blade);
            const std::vector<uint32_t> glowing = draw("templarSeraphimBlade.bmp");
            templar->RemoveEffect(blade);
            blade->Release();
            const std::vector<uint32_t> after = draw("templarShieldAgain.bmp");

            // The blade reaches where nothing was drawn before (clear of the
            // first picture by two pixels, more than the idle pose sways),
            // and there it is mostly bright and warm (red over green over
            // blue); only its edges turned from the light are darker.
            auto clearAround = [&](int x, int y)
            {
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                    {
                        const int px = std::clamp(x + dx, 0, int(kSize) - 1),
                                  py = std::clamp(y + dy, 0, int(kSize) - 1);
                        if (shield[size_t(py) * kSize + size_t(px)] != kClear)
                            return false;
                    }
                return true;
            };
            unsigned reach = 0, bright = 0, stays = 0;
            for (int y = 0; y < int(kSize); ++y)
                for (int x = 0; x < int(kSize); ++x)
                {
                    const uint32_t p = glowing[size_t(y) * kSize + size_t(x)];
                    if (p == kClear || !clearAround(x, y))
                        continue;
                    ++reach;
                    stays += after[size_t(y) * kSize + size_t(x)] != kClear ? 1 : 0;
                    const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    bright += r >= g && g >= b && r + g + b > 450 ? 1 : 0;
                }
            EXPECT_GT(reach, 100u) << "the blade reaches beyond the shield";
            EXPECT_GT(bright, reach / 2) << bright << " of " << reach << " pixels bright";
            // Once it ends the shield is back, and nothing of the blade.
            EXPECT_LT(stays, reach / 10) << stays << " pixels of the blade stay";
            templar->SetTeam(nullptr);
            world.RemoveObject(templar);
        }
        ReleaseRendererPrograms();
        gApplication.mDevice = nullptr;
    }
    DestroyProgramWindow(window);
}
