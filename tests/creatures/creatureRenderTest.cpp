/*
 * Renders creatures and checks the outcome in two ways. Most tests draw into a null device and
 * read back the recorded shaders, states, constants and draw counts; one draws into a real window
 * and compares pixels. The renderer's shaders and matrices live in the global gRendererState,
 * which must be filled before a creature is rendered and is reset at the end of each test that
 * fills it. Creatures are dropped before the programs and the device they were drawn with.
 */
#include "client/renderer.h"
#include "creatures/animationScript.h"
#include "creatures/creatureModel.h"
#include "creatures/team.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/vertexShader.h"
#include "platform/rigging/bone.h"
#include "platform/rigging/model.h"
#include "platform/rigging/skeleton.h"
#include "support/creatureFileFixture.h"
#include "support/testPaths.h"
#include "world/globalState.h"
#include "world/terrain.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The renderer's programs, each role its own object so that the recording
// tells them apart.
struct Programs
{
    // Needs a device that outlives this object, so the tests declare the device first.
    explicit Programs(Device3D* device, bool lowQuality) { LoadRendererPrograms(device, lowQuality); }
    // Releases the programs and then puts back a default state, so that no pointer to a released
    // shader and no matrix or frustum setting reaches the next test.
    ~Programs()
    {
        ReleaseRendererPrograms();
        gRendererState = RendererState();
    }
};

Matrix Times(const Matrix& a, const Matrix& b)
{
    Matrix out;
    MatrixMultiply(&out, &a, &b);
    return out;
}

Matrix Transposed(const Matrix& m)
{
    Matrix t;
    MatrixTranspose(&t, &m);
    return t;
}

// Checks a matrix as the vertex shader receives it: transposed, in four registers of four values.
// For example, with first = 32, element 6 is found in register 33, component 2, and is row 3,
// column 2 of the matrix passed in.
void ExpectRegisters(const float (*registers)[4], unsigned first, const Matrix& value, const char* what)
{
    const Matrix expected = Transposed(value);
    // Walks the 16 values in memory order, which relies on the matrix being stored row by row
    // without gaps.
    const float* e = &expected._11;
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(registers[first + i / 4][i % 4], e[i], 1e-4f) << what << " register " << first + i / 4;
}
} // namespace

// Draws the same creature in each listed pass, once with the skinned body and for most passes also
// with the rigid one, and compares the recorded device state with a table. The creature's place,
// the view and the projection all differ from the identity, so a transform left out would show in
// the registers.
TEST_F(CreatureFile, RenderSetsEachPassesStatesAndRegisters)
{
    NullDevice device;
    Device3D& d = *device.mDevice;
    // The low quality programs belong to shader quality 0, which the lighting checks below expect.
    Programs programs(&d, true);
    RendererState& r = gRendererState;
    // The counts are the frame's: an earlier test's frames leave theirs.
    r.mDrawnCreatures = r.mCulledCreatures = 0;
    Creature* creature = new Creature(nullptr);
    ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
    creature->SetPosition(Vector3(3, 0, 5));
    creature->mFade = 0.75f;
    Matrix view, projection;
    MatrixTranslation(&view, 0, -1, 6);
    MatrixIdentity(&projection);
    // An uneven scale keeps the full transform different from world x view, so the two cannot be
    // mistaken for each other.
    projection._11 = 0.5f;
    d.SetTransformationView(view);
    d.SetTransformationProjection(projection);
    // Mirrors y, which sets the registers of pass 5 apart from those of pass 6.
    MatrixScaling(&r.mReflectionMatrix, 1, -1, 1);
    // Copied by value before the first render, as the basis for all expected matrices.
    const Matrix world = *creature->mPosition3D.ComputeWorldMatrix();
    Bone* upper = creature->mModel->mModel->GetSkeleton()->GetBone("Upper");
    Bone* root = creature->mModel->mModel->GetSkeleton()->GetBone("Root");

    struct Case
    {
        int pass;
        bool skinned;
        VertexShader* vertex;
        PixelShader* pixel;
        int cull;
        bool alpha;
        bool alphaTest;
        // Registers of the full transform, the world (or world x view), and the
        // single value 0.001 (-1: none of that kind).
        int fullRegister;
        int worldRegister;
        bool worldTimesView;
        int smallValueRegister;
    };
    // Passes 5 and 6 use the lit shaders and cull mode 1, the others cull mode 3. Rigid parts in
    // passes 1 and 3 need just the full transform, at register 0. Pass 7 expects world x view at
    // register 4, where passes 5 and 6 expect the world matrix alone.
    const Case cases[] = {
        {6, true, r.mCreatureSkinVertexShader, r.mCreaturePixelShaders[0], 1, false, true, 32, 4, false, -1},
        {6, false, r.mCreatureVertexShader, r.mCreaturePixelShaders[0], 1, false, true, 32, 4, false, -1},
        {5, true, r.mCreatureSkinVertexShader, r.mCreaturePixelShaders[0], 1, false, true, 32, 4, false, -1},
        {3, true, r.mCreatureSkinVertexShader, r.mNullPixelShader, 3, false, false, 32, 4, false, -1},
        {3, false, r.mZVertexShader, r.mNullPixelShader, 3, false, false, 0, -1, false, -1},
        {1, false, r.mZVertexShader, r.mNullPixelShader, 3, false, false, 0, -1, false, -1},
        {4, true, r.mDepthMapCreatureVertexShader, r.mDepthMapPixelShader, 3, false, true, 0, -1, false, 12},
        {4, false, r.mDepthMapVertexShader, r.mDepthMapPixelShader, 3, false, true, 0, -1, false, 4},
        {7, true, r.mDofCreatureVertexShader, r.mDofPixelShader, 3, false, true, 0, 4, true, -1},
        {7, false, r.mDofVertexShader, r.mDofPixelShader, 3, false, true, 0, 4, true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pass " << c.pass << (c.skinned ? " skinned" : " rigid"));
        // Body 0 holds the skinned torso and body 1 the rigid hat.
        creature->mCurrentBody = creature->mBodies[c.skinned ? 0 : 1];
        // Clears the recording, so a value found afterwards was set in this round. The view and
        // projection are set again after it because they may not survive the reset.
        d.GetMutableState() = DeviceState();
        d.SetTransformationView(view);
        d.SetTransformationProjection(projection);
        // Starts with blending on, the opposite of what the table expects, so the pass has to
        // switch it off itself.
        d.Alpha(true);
        d.SetAlphaCompare(0);
        d.ResetStatistics();
        creature->Render(MakeRenderContext(&d), c.pass);
        const DeviceState& s = d.GetState();
        EXPECT_EQ(s.mVertexShader, c.vertex);
        EXPECT_EQ(s.mPixelShader, c.pixel);
        EXPECT_EQ(s.mCullMode, c.cull);
        // The two alpha columns are not compared for passes 1 and 3; their values in the table
        // have no effect.
        if (c.pass != 3 && c.pass != 1)
        {
            EXPECT_EQ(s.mAlphaBlend, c.alpha);
            EXPECT_EQ(s.mAlphaTest, c.alphaTest);
        }
        EXPECT_EQ(d.GetStageTexture(0), creature->mCurrentBody->mParts[0]->mDiffuse);

        Matrix w = world;
        // A rigid part is first placed by its bone and then by the creature's world matrix. A
        // skinned part gets the world matrix alone, since its bones are sent separately.
        if (!c.skinned)
        {
            Matrix boneMatrix = Creature::GetBoneWorldMatrix(creature->mModel->mModel, upper);
            MatrixMultiply(&w, &boneMatrix, &world);
        }
        if (c.pass == 5)
            MatrixMultiply(&w, &w, &r.mReflectionMatrix);
        Matrix wv, full;
        MatrixMultiply(&wv, &w, &view);
        MatrixMultiply(&full, &wv, &projection);
        ExpectRegisters(s.mVertexConstants, c.fullRegister, full, "full transform");
        if (c.worldRegister >= 0)
            ExpectRegisters(s.mVertexConstants, c.worldRegister, c.worldTimesView ? wv : w, "world");
        if (c.smallValueRegister >= 0)
        {
            EXPECT_FLOAT_EQ(s.mVertexConstants[c.smallValueRegister][0], 0.001f);
        }
        // Bone matrices from register 36: rotation, then the move.
        Matrix rootMatrix, rootMove;
        MatrixTranslation(&rootMove, root->GetTranslationBoneSpace().x, root->GetTranslationBoneSpace().y,
                          root->GetTranslationBoneSpace().z);
        MatrixMultiply(&rootMatrix, &root->GetRotationMatrix(), &rootMove);
        // The root bone comes first and fills registers 36 to 39. This is checked for rigid parts
        // too, so the bones must be sent for both kinds.
        ExpectRegisters(s.mVertexConstants, 36, rootMatrix, "first bone");
        if (c.pass == 5 || c.pass == 6)
        {
            // The creature's fade reaches the pixel shader in constant 2.
            EXPECT_FLOAT_EQ(s.mPixelConstants[2][0], 0.75f);
            EXPECT_TRUE(s.mZRead && s.mZWrite);
            EXPECT_EQ(s.mBlendMode, 4);
            // Quality 0 lights in the vertex stage: ambient 11, direction 12, light 13.
            Vector3 direction(gSettings.mLightPosition[0], gSettings.mLightPosition[1], gSettings.mLightPosition[2]);
            Vec3Normalize(&direction, &direction);
            EXPECT_FLOAT_EQ(s.mVertexConstants[12][0], direction.x);
            EXPECT_FLOAT_EQ(s.mVertexConstants[13][3], 1.0f);
        }
        // Each body has one part left after loading, hence one draw.
        EXPECT_EQ(d.GetStatistics().mDraws, 1u);
    }
    // Ten renders raise the count by only 2, so it does not follow the number of passes or draw
    // calls.
    EXPECT_EQ(r.mDrawnCreatures, 2);
    EXPECT_EQ(creature->mLastRenderedPosition, Vector3(3, 0, 5));

    // Translucent creatures blend; a creature at fade 0 or outside the view
    // draws nothing and only the culling is counted.
    creature->mIsTranslucent = true;
    creature->Render(MakeRenderContext(&d), 6);
    // Translucency swaps the two states: blending on and alpha test off, the reverse of the
    // table's rows for pass 6.
    EXPECT_TRUE(d.GetState().mAlphaBlend);
    EXPECT_FALSE(d.GetState().mAlphaTest);
    creature->mFade = 0.0f;
    d.ResetStatistics();
    creature->Render(MakeRenderContext(&d), 6);
    EXPECT_EQ(d.GetStatistics().mDraws, 0u);
    creature->mFade = 1.0f;
    // Set by hand to match the creature's place. Its largest x is 4, and 4 - 10 = -6 lies behind
    // the planes below, so the whole box is culled.
    creature->mBoundingBox = BoundingBox(Vector3(2, 0, 4), Vector3(4, 2, 6));
    r.mHasViewFrustum = true;
    for (Plane& plane : r.mViewFrustum)
        plane = Plane(1, 0, 0, -10); // everything with x below 10 is behind
    creature->Render(MakeRenderContext(&d), 6);
    EXPECT_EQ(d.GetStatistics().mDraws, 0u);
    // One and not two: the earlier render at fade 0 was skipped without being counted as culled.
    EXPECT_EQ(r.mCulledCreatures, 1);
    r.mHasViewFrustum = false;
    Drop(creature);
}

// The result is 0 for a box wholly behind some plane, 1 for a box in front of all six, and 2 for a
// box that crosses at least one and is not wholly behind another.
TEST(CreatureFrustum, ClassifiesBoxesAgainstSixPlanes)
{
    // The unit cube's planes, each facing inwards.
    const Plane cube[6] = {Plane(1, 0, 0, 1),  Plane(-1, 0, 0, 1), Plane(0, 1, 0, 1),
                           Plane(0, -1, 0, 1), Plane(0, 0, 1, 1),  Plane(0, 0, -1, 1)};
    struct Case
    {
        BoundingBox box;
        int expected;
    };
    // Against the plane (-1, 0, 0, 1), a corner at x gives 1 - x. The second box runs from 0.5 to
    // -1 and crosses it; the third runs from -0.5 to -1 and is wholly behind. The last box
    // encloses the cube and crosses each plane without being behind any.
    const Case cases[] = {
        {BoundingBox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f)), 1},
        {BoundingBox(Vector3(0.5f, -0.5f, -0.5f), Vector3(2, 0.5f, 0.5f)), 2},
        {BoundingBox(Vector3(1.5f, -0.5f, -0.5f), Vector3(2, 0.5f, 0.5f)), 0},
        {BoundingBox(Vector3(-1, -1, -1), Vector3(1, 1, 1)), 1}, // touching counts as in front
        {BoundingBox(Vector3(-5, -5, -5), Vector3(5, 5, 5)), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyBoxInFrustum(cube, c.box), c.expected);
}

// The one test that needs a real window and device; without a display it is skipped. It checks
// that the animation reaches the screen by comparing two moments of the movement.
TEST_F(CreatureFile, WalkingCreatureDrawsDifferentFramesOnTheCard)
{
    if (!WindowSystemAvailable())
        GTEST_SKIP() << "no display";
    // The shader files are copied to the relative path the game uses, before the programs are
    // loaded from there.
    fs::create_directories("system/shaders");
    for (const auto& entry : fs::directory_iterator(fs::path(MIRELUNE_TEST_GAME_DIR) / "system/shaders"))
        fs::copy_file(entry.path(), fs::path("system/shaders") / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    Window* window = CreateProgramWindow("walk", 0, 0, 64, 64, false);
    ASSERT_NE(window, nullptr);
    {
        // The inner block makes the device go away before its window is destroyed.
        std::unique_ptr<Device3D> device = std::make_unique<Device3D>(window, false);
        gApplication.mDevice = device.get();
        Programs programs(device.get(), true);
        // Stops here if the programs did not load, since the pixel counts below would then say
        // nothing about the animation.
        ASSERT_TRUE(gRendererState.mCreatureSkinVertexShader->HasProgram());
        ASSERT_TRUE(gRendererState.mCreaturePixelShaders[0]->HasProgram());
        gSettings.mShaderQuality = 0;
        gRendererState.mCullWorkaround = true;

        Creature* creature = new Creature(nullptr);
        ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
        // Camera 4 units in front of the creature, looking at its middle.
        Matrix view, projection;
        MatrixTranslation(&view, 0, -1, 4);
        MatrixIdentity(&projection);
        // With _34 = 1 and _44 = 0, x and y are divided by the distance: a point at x = 1, 4 units
        // away, lands at 2 x 1 / 4 = 0.5. The depth is 0.1 z / z = 0.1 for every point, so it lies
        // inside the view but does not sort near from far.
        projection._11 = 2.0f;
        projection._22 = 2.0f;
        projection._33 = 0.1f;
        projection._34 = 1.0f;
        projection._43 = 0.0f;
        projection._44 = 0.0f;
        device->SetTransformationView(view);
        device->SetTransformationProjection(projection);

        creature->PlayMoveAnimation();
        // Steps the script once before the first frame; the frames themselves advance only the
        // model.
        creature->mBaseScript->Update(0.01f);
        // Advances the animation, draws one picture and returns its pixels. The steps add up, so
        // the second call shows the model 0.35 seconds after the first picture, not 0.35 seconds
        // after the start.
        auto frame = [&](float seconds)
        {
            creature->mModel->mModel->Update(seconds, true);
            std::vector<uint32_t> pixels;
            unsigned width = 0, height = 0;
            EXPECT_TRUE(device->SceneBegin());
            // Opaque black, so a pixel with any colour belongs to the creature.
            device->SceneClear(0xFF000000);
            creature->Render(MakeRenderContext(device.get()), RENDER_PASS_SCENE);
            device->SceneEnd();
            EXPECT_TRUE(device->ReadPixels(pixels, width, height));
            return pixels;
        };
        const std::vector<uint32_t> early = frame(0.15f);
        const std::vector<uint32_t> late = frame(0.35f);
        // Counts coloured pixels and masks out the alpha byte, which is set in the background as
        // well. Without this check, two empty pictures could not be told from a creature that does
        // not move.
        auto lit = [](const std::vector<uint32_t>& pixels)
        {
            int count = 0;
            for (uint32_t p : pixels)
                count += (p & 0x00FFFFFF) != 0;
            return count;
        };
        EXPECT_GT(lit(early), 50);
        EXPECT_GT(lit(late), 50);
        int differing = 0;
        for (size_t i = 0; i < early.size() && i < late.size(); ++i)
            differing += early[i] != late[i];
        EXPECT_GT(differing, 20) << "the swinging upper half moves between the frames";
        Drop(creature);
        // The global must not point at the device once the block ends.
        gApplication.mDevice = nullptr;
    }
    DestroyProgramWindow(window);
}

// Covers the marks on the ground under a creature: a shadow, either a blob or a cell of the shadow
// map, and on top of it a marker that depends on the player's creature, its team and its target.
// The draw count tells how many marks appeared, and the texture left on stage 0 is that of the
// last one.
TEST_F(CreatureFile, GroundDecalsShowShadowsAndTargets)
{
    NullDevice device;
    Device3D& d = *device.mDevice;
    Programs programs(&d, true);
    RendererState& r = gRendererState;
    for (const char* name : {"shadow", "target", "target_friend", "enemy"})
        WriteTexture((std::string("system/textures/") + name + ".dds").c_str(), TextureFormat::R8G8B8, 3, 1, 2, 3);
    World world(World::kClient);
    world.mTerrain = new Terrain(&world);
    world.mTerrain->Create(4, 4);
    world.mLightDirection = Vector3(0, -1, 0);
    Creature* creature = new Creature(&world);
    ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
    Creature* player = new Creature(&world);
    ASSERT_TRUE(player->Load("data/creatures/fixture.xml"));
    creature->SetPosition(Vector3(3, 0, -3));
    creature->RecalculateAttributes();
    creature->mBoundingBox = BoundingBox(Vector3(2.5f, 0, -3.5f), Vector3(3.5f, 2, -2.5f));
    // Any texture serves as the shadow map here, because only its pointer is compared.
    Texture* shadowMap = creature->mBodies[0]->mParts[0]->mDiffuse;
    r.mCreatureShadowMap = shadowMap;

    // Clears the recording and the counts, draws the decals once and returns the number of draws,
    // so each call can be judged alone.
    auto draw = [&]()
    {
        d.GetMutableState() = DeviceState();
        d.ResetStatistics();
        creature->Render(MakeRenderContext(&d), RENDER_PASS_GROUND_DECALS);
        return d.GetStatistics().mDraws;
    };
    // A blob shadow, faded with the creature.
    creature->mShadowMapRegion[1] = -1.0f;
    creature->mFade = 0.5f;
    EXPECT_EQ(draw(), 1u) << "no player creature: the shadow only";
    // A reference, not a copy: draw resets the state in place, so the checks through s further
    // down see the latest draw.
    const DeviceState& s = d.GetState();
    Texture* blob = d.GetStageTexture(0);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(s.mPixelShader, nullptr);
    EXPECT_EQ(s.mVertexShader, r.mDecalVertexShader);
    EXPECT_TRUE(s.mAlphaBlend);
    EXPECT_FALSE(s.mAlphaTest);
    EXPECT_EQ(s.mBlendMode, 4);
    EXPECT_EQ(s.mStages[0].mColourOp, 3);
    EXPECT_EQ(s.mStages[1].mColourOp, 6);
    // The register holds no world matrix, so the decal's corners must already be in world space.
    ExpectRegisters(s.mVertexConstants, 0, Times(d.GetViewMatrix(), d.GetProjectionMatrix()), "view x projection");

    // A shadow-map cell projects the renderer's shadow map instead.
    const float region[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The second value is now 0.5 instead of -1, which switches from the blob to the shadow-map
    // cell.
    std::memcpy(creature->mShadowMapRegion, region, sizeof(region));
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(d.GetStageTexture(0), shadowMap);
    EXPECT_EQ(s.mPixelShader, r.mCreatureShadowPixelShader);
    EXPECT_EQ(s.mPixelConstants[0][1], 0.5f);
    EXPECT_EQ(s.mPixelConstants[1][3], 1.0f);
    // With shadow mapping on a quality above 0 the renderer draws shadows.
    gSettings.mUseShadowMapping = true;
    gSettings.mShaderQuality = 1;
    // There is no player creature yet, so without the shadow nothing is left to draw.
    EXPECT_EQ(draw(), 0u);
    gSettings.mUseShadowMapping = false;
    gSettings.mShaderQuality = 0;

    // Targets of the player's creature: friend, foe, a foe not targeted, a
    // dead one.
    gGlobalState.playerCharacter = player;
    player->mTarget = creature;
    // Both creatures come from the same file and so share the team "Light", which makes the target
    // a friend. The two draws are the shadow and then the marker.
    EXPECT_EQ(draw(), 2u);
    Texture* friendTexture = d.GetStageTexture(0);
    EXPECT_EQ(s.mPixelShader, r.mDecalPixelShader);
    // Changing the player's team is enough to turn the same target into a foe.
    player->SetTeam(world.GetTeam("Dark"));
    EXPECT_EQ(draw(), 2u);
    Texture* foeTexture = d.GetStageTexture(0);
    player->mTarget = nullptr;
    // An enemy that is not targeted still gets a marker, with a picture of its own.
    EXPECT_EQ(draw(), 2u);
    Texture* enemyTexture = d.GetStageTexture(0);
    std::set<Texture*> distinct = {blob, friendTexture, foeTexture, enemyTexture};
    EXPECT_EQ(distinct.size(), 4u) << "shadow, friend, target and enemy pictures differ";
    creature->mState = STATE_DEAD;
    EXPECT_EQ(draw(), 1u) << "a dead enemy shows no marker";
    creature->mState = STATE_ALIVE;
    creature->mFade = 0.0f;
    // At fade 0 the shadow goes as well as the marker.
    EXPECT_EQ(draw(), 0u);

    // The global, the target and the teams are cleared before the creatures are dropped, so none
    // of these links points at a creature that is gone.
    gGlobalState.playerCharacter = nullptr;
    player->mTarget = nullptr;
    creature->SetTeam(nullptr);
    player->SetTeam(nullptr);
    Drop(creature);
    Drop(player);
}
