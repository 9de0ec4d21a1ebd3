/*
 * Builds a small creature on disk, with rig, meshes, textures, scripts and XML, and checks how it
 * is loaded, cached, animated, drawn and refused. The fixture gives each test its own working
 * folder, so relative paths, the cache folder and the log all belong to that test. Helpers write
 * the input files, a test loads a creature from them, and the results are read from its fields,
 * the log, the cache folder or the state the device recorded. The application, settings and
 * renderer globals are shared by the tests, so whatever changes them has to put them back.
 */
#include "app/application.h"
#include "app/settings.h"
#include "client/renderer.h"
#include "creatures/action.h"
#include "creatures/animationScript.h"
#include "creatures/animationScriptCache.h"
#include "creatures/animationScriptSet.h"
#include "creatures/creature.h"
#include "creatures/creatureModel.h"
#include "creatures/team.h"
#include "graphics/tangentTriangleList.h"
#include "masterserver/characterSummary.h"
#include "platform/graphics/ddsImage.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/pixelShader.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/vertexShader.h"
#include "platform/graphics/window.h"
#include "platform/rigging/bone.h"
#include "platform/rigging/model.h"
#include "platform/rigging/riggingFile.h"
#include "platform/rigging/skeleton.h"
#include "server/characterApplication.h"
#include "support/testPaths.h"
#include "util/string.h"
#include "util/tiger.h"
#include "world/decal.h"
#include "world/globalState.h"
#include "world/terrain.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Creates the parent folders first, because an output stream does not. The stream is a temporary
// and closes at the end of its statement, so the file is complete when the function returns.
// Binary mode keeps line endings as given.
void WriteFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The counterpart of WriteFile for data that is not text. It overwrites an existing file.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A rotation about z, given in degrees and converted to radians: 90 becomes about 1.5708.
Quaternion Turn(float degrees)
{
    Quaternion q;
    Vector3 axis(0, 0, 1);
    QuaternionRotationAxis(&q, &axis, degrees * 3.14159265f / 180.0f);
    return q;
}

// Two bones: a root at the feet and an upper bone one unit up that the walk
// swings about z from -60 to 60 degrees and back in one second.
void WriteRig()
{
    fs::create_directories("data/creatures/fixture");
    RiggingSkeletonData skeleton;
    // Each bone names its parent by index in this list, with -1 for none, so a parent has to be
    // pushed before its children. These indices are also the bone numbers that WriteMesh puts in
    // its weights.
    skeleton.mBones.push_back({"Root", -1, Vector3(0, 0, 0), Quaternion(0, 0, 0, 1)});
    skeleton.mBones.push_back({"Upper", 0, Vector3(0, 1, 0), Quaternion(0, 0, 0, 1)});
    // A failed ASSERT leaves only this helper. The caller goes on with the failure recorded, and
    // the helper must return void for the macro to compile.
    ASSERT_TRUE(SaveRiggingFile("data/creatures/fixture/body.skeleton", WriteRiggingSkeleton(skeleton)));

    // Spreads the angles evenly over the duration, with the first key at 0 and the last at the
    // end. The walk's five angles over one second land at 0, 0.25, 0.5, 0.75 and 1. At least two
    // angles are needed, since a single one would divide zero by zero.
    auto animation = [](float duration, std::vector<float> angles)
    {
        RiggingAnimationData data;
        data.mDuration = duration;
        RiggingTrackData track;
        track.mBoneName = "Upper";
        for (size_t k = 0; k < angles.size(); ++k)
        {
            RiggingKey key;
            key.mTime = duration * float(k) / float(angles.size() - 1);
            // The same offset the bone has in the skeleton, so the keys differ in rotation alone.
            key.mTranslation = Vector3(0, 1, 0);
            key.mRotation = Turn(angles[k]);
            track.mKeys.push_back(key);
        }
        data.mTracks.push_back(track);
        return WriteRiggingAnimation(data);
    };
    // The three durations, 2, 1 and 0.5 seconds, all differ, so a duration check also tells which
    // clip was loaded.
    ASSERT_TRUE(SaveRiggingFile("data/creatures/fixture/idle.animation", animation(2.0f, {0, 0})));
    ASSERT_TRUE(SaveRiggingFile("data/creatures/fixture/walk.animation", animation(1.0f, {-60, 0, 60, 0, -60})));
    ASSERT_TRUE(SaveRiggingFile("data/creatures/fixture/swing.animation", animation(0.5f, {0, 90, 0})));
}

// A quad two units high facing -z; its lower half follows the root bone and
// its upper half the upper bone.
void WriteMesh(const char* path, float width)
{
    // Room for 4 triangles and 6 vertices, which the copies below fill completely.
    TriangleList list(4, 6, 0x152);
    struct Vertex
    {
        float position[3];
        float normal[3];
        uint32_t colour;
        float uv[2];
    };
    // The vertices are copied as raw bytes, so padding would shift every later field. The sizes
    // add up to 12 + 12 + 4 + 8 = 36.
    static_assert(sizeof(Vertex) == 36);
    // Half the width to each side centres the quad on the bone axis: a width of 1 runs from -0.5
    // to 0.5.
    const float h = width / 2;
    const Vertex vertices[6] = {
        {{-h, 0, 0}, {0, 0, -1}, 0xFFFFFFFF, {0, 1}},    {{h, 0, 0}, {0, 0, -1}, 0xFFFFFFFF, {1, 1}},
        {{-h, 1, 0}, {0, 0, -1}, 0xFFFFFFFF, {0, 0.5f}}, {{h, 1, 0}, {0, 0, -1}, 0xFFFFFFFF, {1, 0.5f}},
        {{-h, 2, 0}, {0, 0, -1}, 0xFFFFFFFF, {0, 0}},    {{h, 2, 0}, {0, 0, -1}, 0xFFFFFFFF, {1, 0}},
    };
    std::memcpy(list.mVertices, vertices, sizeof(vertices));
    list.mNumVertices = 6;
    // Three indices to a triangle. The first two triangles join rows 0-1 and 2-3, the last two
    // join rows 2-3 and 4-5, so the middle row is shared by both halves.
    const uint16_t triangles[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
    std::memcpy(list.mTriangles, triangles, sizeof(triangles));
    list.mNumTriangles = 4;
    // Has to come before the loop, which writes into the weights.
    list.CreateBoneWeights();
    for (int v = 0; v < 6; ++v)
    {
        // One influence of full weight for each vertex. The middle row, vertices 2 and 3, goes to
        // the upper bone, so the lower half stretches between the two bones when the upper one
        // swings. The hat gets weights as well: whether a part is skinned follows from its bone
        // attribute in the creature file, not from the mesh.
        list.mBoneWeights[v].mInfluences[0].mBone = v < 2 ? 0 : 1;
        list.mBoneWeights[v].mInfluences[0].mWeight = 1.0f;
    }
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(list.Save(path));
}

// Writes a 4 x 4 image with a single level in which every pixel has the same bytes.
void WriteTexture(const char* path, uint32_t format, unsigned bytesPerPixel, uint8_t fill0, uint8_t fill1,
                  uint8_t fill2)
{
    DdsImage image;
    image.mFormat = format;
    image.mWidth = 4;
    image.mHeight = 4;
    // Sixteen pixels, so 48 bytes at three bytes a pixel and 16 at one.
    std::vector<uint8_t> level(16 * bytesPerPixel);
    for (size_t i = 0; i < level.size(); i += bytesPerPixel)
    {
        // The fills repeat in byte order within a pixel. With one byte a pixel only fill0 is used,
        // and the modulo keeps a fourth byte inside the array.
        const uint8_t fills[3] = {fill0, fill1, fill2};
        for (unsigned b = 0; b < bytesPerPixel; ++b)
            level[i + b] = fills[b % 3];
    }
    image.mLevels.push_back(level);
    WriteBytes(path, WriteDds(image));
}

// Five animations of which four can load, since WriteRig writes no lost.animation. The type is
// spelt both "Cycle" and "cycle" and both must count as cycles. "pose" reuses the swing file but
// switches blocking off, so the two differ only by that attribute. The map has Idle and Move but
// no Dead, which leaves Dead to the common map.
const char* kSkeletonFile = R"(<skeletonFile>
  <skeleton file="data/creatures/fixture/body.skeleton"/>
  <animation name="idle" file="data/creatures/fixture/idle.animation" type="Cycle"/>
  <animation name="walk" file="data/creatures/fixture/walk.animation" type="cycle"/>
  <animation name="swing" file="data/creatures/fixture/swing.animation" type="Action"/>
  <animation name="lost" file="data/creatures/fixture/lost.animation" type="Cycle"/>
  <animation name="pose" file="data/creatures/fixture/swing.animation" type="Action" isBlocking="false"/>
  <animationScriptMap>
    <Idle><default><variation animationScript="data/creatures/fixture/idle.xml"/></default></Idle>
    <Move><default><variation animationScript="data/creatures/fixture/walk.xml"/></default></Move>
  </animationScriptMap>
</skeletonFile>)";

// Builds the creature file with a chosen version and with extra pasted unchanged into the opening
// tag, so extra must be attribute text. Apart from the usable parts it names a mesh, items and a
// skill that cannot be loaded, which lets one file show both what is kept and what is left out.
// The first body has a skinned part with bone "none", the second a rigid part on "Upper".
std::string CreatureText(const std::string& version = "4.0", const std::string& extra = "")
{
    return R"(<creature version=")" + version + R"(" id="fixture" name="Fixture" ai="melee" radii="0.5" height="2"
    rotationSpeed="360" movementSpeed="4" health="120" faction="Light" )" +
           extra + R"(>
  <body id="Light" skeleton="data/creatures/fixture/skeleton.xml">
    <bodyPart bone="none" name="torso" triangleList="data/creatures/fixture/torso.tl"
              shaderDiffuse="data/creatures/fixture/skin.dds" shaderNormal="data/creatures/fixture/normal.dds"
              shaderSpecular="data/creatures/fixture/specular.dds"/>
    <bodyPart bone="Root" name="broken" triangleList="data/creatures/fixture/missing.tl"/>
  </body>
  <item type="weapon" src="data/items/none.xml" equipped="weaponRight0"/>
  <item type="shield" src="data/items/other.xml"/>
  <skill id="Agility" level="2" src="data/skills/Agility.xml"/>
  <body id="rigid">
    <bodyPart bone="Upper" name="hat" triangleList="data/creatures/fixture/hat.tl"
              shaderDiffuse="data/creatures/fixture/skin.dds" shaderNormal="data/creatures/fixture/normal.dds"
              shaderSpecular="data/creatures/fixture/specular.dds"/>
  </body>
</creature>)";
}

// The fixture creature in a scratch game folder of its own, with the common
// maps beside it.
class CreatureFile : public testing::Test
{
protected:
    // Order matters here: the old folder is remembered before it is left, and every relative path
    // after the change of folder lands in the scratch folder.
    void SetUp() override
    {
        mPrevious = fs::current_path();
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left, above all its cache and log, which would otherwise
        // satisfy or spoil the checks.
        fs::remove_all("creature_" + name);
        // The cache folder must exist even when nothing is written to it, because CachedFiles
        // iterates it and the iterator throws on a folder that is not there.
        fs::create_directories("creature_" + name + "/temporary");
        fs::current_path("creature_" + name);
        WriteRig();
        WriteMesh("data/creatures/fixture/torso.tl", 1.0f);
        WriteMesh("data/creatures/fixture/hat.tl", 0.4f);
        WriteTexture("data/creatures/fixture/skin.dds", TextureFormat::R8G8B8, 3, 40, 200, 90);
        WriteTexture("data/creatures/fixture/normal.dds", TextureFormat::R8G8B8, 3, 255, 128, 128);
        WriteTexture("data/creatures/fixture/specular.dds", TextureFormat::L8, 1, 77, 77, 77);
        WriteFile("data/creatures/fixture/skeleton.xml", kSkeletonFile);
        WriteFile("data/creatures/fixture/idle.xml",
                  "<animationScript loop=\"0\"><event time=\"0\" type=\"cycle\" name=\"idle\"/></animationScript>");
        WriteFile("data/creatures/fixture/walk.xml",
                  "<animationScript loop=\"0\"><event time=\"0\" type=\"cycle\" name=\"walk\"/></animationScript>");
        // Plays "swing", an action that blocks, where the idle and walk scripts start cycles that
        // do not. The blocking checks rely on this difference.
        WriteFile("data/creatures/fixture/dead.xml",
                  "<animationScript><event time=\"0\" type=\"animation\" name=\"swing\"/></animationScript>");
        // The common Idle must not replace the creature's own.
        WriteFile(
            "data/creatures/commonAnimationScriptMap.xml",
            "<map><Idle><default><variation animationScript=\"data/creatures/fixture/dead.xml\"/></default></Idle>"
            "<Dead><default><variation animationScript=\"data/creatures/fixture/dead.xml\"/></default></Dead></map>");
        WriteFile("data/creatures/fixture.xml", CreatureText());
        // These settings are global to the process, so their values are kept for TearDown.
        mQuality = gSettings.mShaderQuality;
        std::memcpy(mLight, gSettings.mLightPosition, sizeof(mLight));
        // Towards the camera, which looks along +z.
        gSettings.mLightPosition[0] = 0.3f;
        gSettings.mLightPosition[1] = 0.0f;
        gSettings.mLightPosition[2] = -1.0f;
    }

    // Runs after a failed ASSERT in the test body too, so globals restored here are restored in
    // any case. Settings that are not listed here must be put back by the test that changes them.
    void TearDown() override
    {
        gSettings.mShaderQuality = mQuality;
        std::memcpy(gSettings.mLightPosition, mLight, sizeof(mLight));
        gApplication.mDevice = nullptr;
        // Without this the next test would make its scratch folder inside this one.
        fs::current_path(mPrevious);
    }

    // File names only, in a set, so that the order in which the folder is listed cannot affect a
    // comparison.
    static std::set<std::string> CachedFiles()
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator("temporary"))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Gives the whole log of the current scratch folder. If nothing has been logged and the file
    // does not exist, the result is an empty string, so callers can search it without checking
    // first.
    static std::string ReadLog()
    {
        std::ifstream file("application.log", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The working folder from before the test, restored by TearDown.
    fs::path mPrevious;
    unsigned mQuality = 0;
    // A copy of the global light position, as the tests light the creature from a direction of
    // their own.
    float mLight[3] = {};
};

// A loaded creature's own actions hold it until it leaves its world.
void Drop(Creature* creature)
{
    // Comes before the release, since it needs a live object and makes the creature's actions let
    // go of it.
    creature->OnRemovedFromWorld();
    // Gives back the reference that new created. The caller must not use the pointer afterwards.
    creature->Release();
}

// Puts a device in the application global for the length of a scope. Tests declare it before their
// worlds and creatures, so that it is destroyed after them. Both calls pass true where the pixel
// test passes false, and the tests that use this struct need no display.
struct NullDevice
{
    Window* mWindow = CreateProgramWindow("creature", 0, 0, 64, 64, true);
    // Declared after the window because members are initialised in order and the device is built
    // on the window.
    std::unique_ptr<Device3D> mDevice = std::make_unique<Device3D>(mWindow, true);
    NullDevice() { gApplication.mDevice = mDevice.get(); }
    ~NullDevice()
    {
        // Tears down in the reverse order: first the global stops pointing at the device, then the
        // device goes, and the window it was built on goes last.
        gApplication.mDevice = nullptr;
        mDevice.reset();
        DestroyProgramWindow(mWindow);
    }
};
} // namespace

// Loads on a server world without any device. What the server needs, such as attributes, team,
// rig, scripts and actions, must be there, and what only drawing needs must be absent.
TEST_F(CreatureFile, ServerLoadsTheSkeletonAndAnimationsButNoMeshOrTexture)
{
    World world(World::kServer);
    Creature* creature = new Creature(&world);
    ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));

    EXPECT_STREQ(creature->mId, "fixture");
    EXPECT_STREQ(creature->mAi, "melee");
    // The file gives 360 degrees, which is kept in radians: 2 x pi = 6.2831855.
    EXPECT_FLOAT_EQ(creature->mBaseAttributes[ATTRIBUTE_ROTATION_SPEED], 6.2831855f);
    EXPECT_EQ(creature->mBaseAttributes[ATTRIBUTE_RADIUS], 0.5f);
    EXPECT_EQ(creature->mBaseAttributes[ATTRIBUTE_HEALTH], 120.0f);
    // The file has no invisibilityRange attribute, so this is the value a creature gets without
    // one. RefusesFilesItCannotUse covers an explicit 0.
    EXPECT_EQ(creature->mInvisibilityRange, 2.0f);
    ASSERT_NE(creature->mTeam, nullptr);
    EXPECT_EQ(creature->mTeam, world.GetTeam("Light"));

    ASSERT_NE(creature->mModel, nullptr);
    ASSERT_NE(creature->mModel->mModel, nullptr);
    // The missing animation file is left out; the rest keep file order.
    ASSERT_EQ(creature->mModel->mAnimations.Size(), 4u);
    struct Expected
    {
        const char* name;
        bool cycle;
        bool blocking;
        float duration;
    };
    // In the order of the skeleton file with "lost" dropped. "swing" and "pose" come from one file
    // and share its 0.5 seconds. An action blocks unless the file says otherwise, and the cycles
    // do not block.
    const Expected expected[] = {{"idle", true, false, 2.0f},
                                 {"walk", true, false, 1.0f},
                                 {"swing", false, true, 0.5f},
                                 {"pose", false, false, 0.5f}};
    for (unsigned i = 0; i < 4; ++i)
    {
        AnimationInfo* info = creature->mModel->mAnimations[i];
        EXPECT_STREQ(info->mName, expected[i].name);
        EXPECT_EQ(info->mCycle, expected[i].cycle) << expected[i].name;
        EXPECT_EQ(info->mBlocking, expected[i].blocking) << expected[i].name;
        EXPECT_FLOAT_EQ(info->mDuration, expected[i].duration) << expected[i].name;
    }
    // The file spells the name "walk", so the lookup ignores case.
    EXPECT_FLOAT_EQ(creature->GetAnimationDuration("WALK"), 1.0f);
    // An animation that was left out has the duration 0, which is not reported as an error.
    EXPECT_EQ(creature->GetAnimationDuration("lost"), 0.0f);

    // Bodies without parts, nothing in the cache, and the idle script running.
    ASSERT_EQ(creature->mBodies.Size(), 2u);
    EXPECT_EQ(creature->mCurrentBody, creature->mBodies[0]);
    EXPECT_STREQ(creature->mBodies[0]->mId, "Light");
    EXPECT_TRUE(creature->mBodies[0]->mParts.IsEmpty());
    EXPECT_TRUE(creature->mBodies[1]->mParts.IsEmpty());
    EXPECT_TRUE(CachedFiles().empty());
    EXPECT_EQ(creature->mBaseAnimationState, 0);
    ASSERT_NE(creature->mBaseScript, nullptr);
    EXPECT_STREQ(creature->mBaseScript->GetFileName(), "data/creatures/fixture/idle.xml");
    EXPECT_TRUE(creature->IsAnimationScriptPlaying("Idle"));
    // The common map adds only what the creature lacks.
    ASSERT_NE(creature->GetAnimationScript("Dead", false), nullptr);
    EXPECT_STREQ(creature->GetAnimationScript("Dead", false)->GetFileName(), "data/creatures/fixture/dead.xml");
    // The common map sends Idle to dead.xml, so the same pointer here shows that the creature's
    // own entry won.
    EXPECT_EQ(creature->GetAnimationScript("Idle", false), creature->mBaseScript);
    // Items and skills that do not load are logged and left out.
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Failed to load weapon \"data/items/none.xml\""), std::string::npos);
    EXPECT_NE(log.find("Unknown skill \"Agility\" referenced in creature \"fixture\""), std::string::npos);
    EXPECT_TRUE(creature->mItems.IsEmpty());
    EXPECT_TRUE(creature->mSkills.IsEmpty());
    // Two actions are present although the file's only skill was refused, so they do not come from
    // skills. Their order is checked as well.
    ASSERT_EQ(creature->mOwnActions.Size(), 2u);
    EXPECT_TRUE(creature->mOwnActions[0]->IsA("Attack"));
    EXPECT_TRUE(creature->mOwnActions[0]->mEndsOnDeath);
    EXPECT_TRUE(creature->mOwnActions[0]->mInterruptibleAfterCasting);
    EXPECT_TRUE(creature->mOwnActions[1]->IsA("Interact"));
    EXPECT_EQ(creature->mOwnActions[1]->GetExecutor(), creature);
    // Takes the creature off its team while the world that handed the team out is still alive.
    creature->SetTeam(nullptr);
    Drop(creature);
}

// Three loads of the same file follow each other: the first fills the cache, the second must leave
// it alone, and the third must renew exactly what has become outdated or been removed.
TEST_F(CreatureFile, ClientMakesItsCachedFilesOnceAndThenReusesThem)
{
    NullDevice device;
    // A creature without a world loads its meshes and textures as a client does, which is why the
    // device has to exist first.
    Creature* first = new Creature(nullptr);
    ASSERT_TRUE(first->Load("data/creatures/fixture.xml"));
    // The part whose mesh is missing is dropped; the body keeps the other.
    ASSERT_EQ(first->mBodies[0]->mParts.Size(), 1u);
    BodyPart* torso = first->mBodies[0]->mParts[0];
    EXPECT_STREQ(torso->mName, "torso");
    // The bone "none" makes the part skinned, so it has no single bone to hang on. The hat below
    // names a bone and is rigid, and its mesh gets a different vertex format.
    EXPECT_TRUE(torso->mSkinned);
    EXPECT_EQ(torso->mBone, nullptr);
    ASSERT_NE(torso->mMesh, nullptr);
    EXPECT_EQ(torso->mMesh->mFormat, TangentVertexFormat::Skinned);
    ASSERT_NE(torso->mDiffuse, nullptr);
    EXPECT_EQ(torso->mNormalSpecular, nullptr) << "quality 0 loads no normal map";
    BodyPart* hat = first->mBodies[1]->mParts[0];
    EXPECT_FALSE(hat->mSkinned);
    EXPECT_EQ(hat->mMesh->mFormat, TangentVertexFormat::Rigid);
    ASSERT_NE(hat->mBone, nullptr);
    EXPECT_STREQ(hat->mBone->GetName(), "Upper");
    EXPECT_NE(ReadLog().find("Failed to triangleList item or bodyPart for \"fixture\""), std::string::npos);

    // A cached file is named by the digest of its source path. The normal and specular textures
    // share one file, whose digest is taken over both paths joined without a separator. That file
    // is made even at quality 0, where it is not loaded, and the mesh that failed leaves nothing
    // behind.
    const std::set<std::string> expected = {
        std::string(HexDigestString("data/creatures/fixture/torso.tl").GetText()) + ".itlb",
        std::string(HexDigestString("data/creatures/fixture/hat.tl").GetText()) + ".itlb",
        std::string(HexDigestString("data/creatures/fixture/skin.dds").GetText()) + ".dds",
        std::string(HexDigestString("data/creatures/fixture/normal.ddsdata/creatures/fixture/specular.dds").GetText()) +
            ".dds"};
    EXPECT_EQ(CachedFiles(), expected);
    // Filled in the order of the set, which the comparison loop further down walks again with a
    // running index.
    std::vector<fs::file_time_type> times;
    for (const std::string& name : expected)
        times.push_back(fs::last_write_time("temporary/" + name));
    Drop(first);

    // A second creature of the file reads the cache as it stands.
    gSettings.mShaderQuality = 1;
    Creature* second = new Creature(nullptr);
    ASSERT_TRUE(second->Load("data/creatures/fixture.xml"));
    // Quality 1 wants the normal map, which now has to come from the file the first load already
    // made.
    EXPECT_NE(second->mBodies[0]->mParts[0]->mNormalSpecular, nullptr);
    unsigned i = 0;
    // An unchanged write time means that the file was not written again.
    for (const std::string& name : expected)
        EXPECT_EQ(fs::last_write_time("temporary/" + name), times[i++]) << name;
    Drop(second);

    // A diffuse texture or a mesh newer than its cached copy is merged or
    // converted again; a removed mesh copy is converted again.
    const std::string diffuse =
        "temporary/" + std::string(HexDigestString("data/creatures/fixture/skin.dds").GetText()) + ".dds";
    const std::string mesh =
        "temporary/" + std::string(HexDigestString("data/creatures/fixture/hat.tl").GetText()) + ".itlb";
    const std::string body =
        "temporary/" + std::string(HexDigestString("data/creatures/fixture/torso.tl").GetText()) + ".itlb";
    // Two hours back is older than the source files SetUp has just written, so the copies count as
    // outdated. A rewritten copy has a time close to now and an untouched one exactly this time,
    // so the limit one hour later separates them whatever the file system's time resolution is.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(diffuse, past);
    fs::last_write_time(body, past);
    // Tests the other reason to convert, a copy that does not exist, apart from one that is too
    // old.
    fs::remove(mesh);
    Creature* third = new Creature(nullptr);
    ASSERT_TRUE(third->Load("data/creatures/fixture.xml"));
    EXPECT_GT(fs::last_write_time(diffuse), past + std::chrono::hours(1));
    EXPECT_GT(fs::last_write_time(body), past + std::chrono::hours(1)) << "an outdated mesh copy";
    EXPECT_TRUE(fs::exists(mesh));
    Drop(third);
}

// Every refusal has to return false and leave the creature without a model, in a state in which it
// can still be dropped. The last part turns to a file that is accepted.
TEST_F(CreatureFile, RefusesFilesItCannotUse)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool logsVersion;
    };
    // The version is compared as text, so "4.0 " with a trailing blank is refused like "4.1". Only
    // a wrong version or a wrong root logs the version line. Broken XML, a creature without a body
    // and a skeleton that cannot be loaded fail without it.
    const Case cases[] = {
        {"newer version", CreatureText("4.1"), true},
        {"version with a blank", CreatureText("4.0 "), true},
        {"other root", "<monster version=\"4.0\"><body/></monster>", true},
        {"not XML", "<creature version=\"4.0\"", false},
        {"no body", "<creature version=\"4.0\" id=\"empty\"/>", false},
        {"broken skeleton",
         "<creature version=\"4.0\" id=\"x\"><body skeleton=\"data/creatures/fixture/none.xml\"/></creature>", false},
    };
    for (const Case& c : cases)
    {
        WriteFile("data/creatures/case.xml", c.text);
        // Each case starts with no log, so a line from the case before cannot be mistaken for its
        // own. Removing a file that does not exist is not an error.
        fs::remove("application.log");
        World world(World::kServer);
        Creature* creature = new Creature(&world);
        EXPECT_FALSE(creature->Load("data/creatures/case.xml")) << c.what;
        EXPECT_EQ(creature->mModel, nullptr) << c.what;
        // Compares two truth values, so the check fails both when the line is missing and when it
        // appears where it should not.
        EXPECT_EQ(ReadLog().find("Not a creature file or incorrect version (requires 4.0).") != std::string::npos,
                  c.logsVersion)
            << c.what;
        creature->SetTeam(nullptr);
        Drop(creature);
    }
    Creature* creature = new Creature(nullptr);
    EXPECT_FALSE(creature->Load("data/creatures/absent.xml"));
    // The file name is stored even when the load fails.
    EXPECT_STREQ(creature->mFileName, "data/creatures/absent.xml");
    Drop(creature);

    // An explicit 0 must be kept and not be taken for an absent attribute, which would give 2.
    WriteFile("data/creatures/case.xml", CreatureText("4.0", "invisibilityRange=\"0\""));
    creature = new Creature(nullptr);
    // There is no device in this test, and this setting lets a creature without a world load all
    // the same. TearDown does not restore it, so it is reset right after the load.
    gSettings.mNoDeviceMode = true;
    EXPECT_TRUE(creature->Load("data/creatures/case.xml"));
    gSettings.mNoDeviceMode = false;
    EXPECT_EQ(creature->mInvisibilityRange, 0.0f);
    Drop(creature);
}

// Follows one creature through idle, move and a renamed move. The script pointer and its clock
// show whether a script kept running or was replaced.
TEST_F(CreatureFile, BaseScriptsRestartOnlyWhenTheyChange)
{
    World world(World::kServer);
    Creature* creature = new Creature(&world);
    ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
    AnimationScript* idle = creature->mBaseScript;
    ASSERT_NE(idle, nullptr);
    // Leaves the clock at a value other than zero. If the next idle call restarted the script, the
    // time would be 0 and not 0.5.
    idle->Update(0.5f);
    creature->PlayIdleAnimation();
    EXPECT_EQ(idle->GetTime(), 0.5f) << "a second idle call keeps the running script";

    creature->PlayMoveAnimation();
    // Changing the base script stops the old one, so two base scripts do not run at once.
    EXPECT_TRUE(idle->IsStopped());
    EXPECT_STREQ(creature->mBaseScript->GetFileName(), "data/creatures/fixture/walk.xml");
    EXPECT_EQ(creature->mBaseAnimationState, 1);
    // A new move name replays at once; the same name changes nothing.
    creature->SetMoveAnimationScript("Dead");
    EXPECT_STREQ(creature->mBaseScript->GetFileName(), "data/creatures/fixture/dead.xml");
    // The pointer is kept to show that naming the same script again neither replaces nor stops it.
    AnimationScript* dead = creature->mBaseScript;
    creature->SetMoveAnimationScript("Dead");
    EXPECT_EQ(creature->mBaseScript, dead);
    EXPECT_FALSE(dead->IsStopped());

    // The dead script's action is blocking while the mixer plays it.
    EXPECT_FALSE(creature->IsBlockingAnimationPlaying());
    // Starting a script does not yet fire its events. The event at time 0 fires in the first
    // update, and only then does "swing" play and block.
    dead->Update(0.01f);
    EXPECT_TRUE(creature->IsBlockingAnimationPlaying());
    // The result is the time the action takes at the given speed: 0.5 seconds at double speed is
    // 0.25.
    EXPECT_FLOAT_EQ(creature->PlayActionByName("swing", 0.1f, 0.1f, 2.0f), 0.25f);
    // An unknown action gives -1, while an unknown script below gives 0, so callers have to test
    // the two results differently.
    EXPECT_EQ(creature->PlayActionByName("nothing", 0.1f, 0.1f, 1.0f), -1.0f);
    EXPECT_EQ(creature->GetAnimationScript("Nowhere", false), nullptr);
    EXPECT_EQ(creature->PlayAnimationScriptByName("Nowhere", 1.0f), 0.0f);
    creature->SetTeam(nullptr);
    Drop(creature);
}

namespace
{
// The renderer's programs, each role its own object so that the recording
// tells them apart.
struct Programs
{
    // Loads the programs into the global renderer state. It must be declared after the device, so
    // that the programs are released while the device still exists.
    explicit Programs(Device3D* device, bool lowQuality) { LoadRendererPrograms(device, lowQuality); }
    ~Programs()
    {
        // The release comes before the reset, because the reset overwrites the pointers in the
        // global state. The reset also clears counters and flags that a test has set there.
        ReleaseRendererPrograms();
        gRendererState = RendererState();
    }
};

// Applies a first and then b, in the same order as world, view and projection are combined below.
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

// Compares a matrix with the four shader registers starting at first. The registers hold the
// transposed matrix, so each one is a column of value. Element i is found in register first + i /
// 4, component i % 4: element 6 is the third component of the second register.
void ExpectRegisters(const float (*registers)[4], unsigned first, const Matrix& value, const char* what)
{
    const Matrix expected = Transposed(value);
    // Walks all sixteen elements from the first one, relying on the matrix storing them one after
    // another.
    const float* e = &expected._11;
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_NEAR(registers[first + i / 4][i % 4], e[i], 1e-4f) << what << " register " << first + i / 4;
}
} // namespace

// Renders both bodies in several passes and compares the recorded device state with matrices
// worked out here independently. After the table come the cases that blend or draw nothing.
TEST_F(CreatureFile, RenderSetsEachPassesStatesAndRegisters)
{
    NullDevice device;
    Device3D& d = *device.mDevice;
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
    // Differs from the identity, so a transform that leaves out the projection gives wrong
    // numbers.
    projection._11 = 0.5f;
    d.SetTransformationView(view);
    d.SetTransformationProjection(projection);
    // Mirrors the height and is used only by the expectations for pass 5.
    MatrixScaling(&r.mReflectionMatrix, 1, -1, 1);
    // Copied by value, so later renders cannot change what the test compares with.
    const Matrix world = *creature->mPosition3D.ComputeWorldMatrix();
    Bone* upper = creature->mModel->mModel->GetSkeleton()->GetBone("Upper");
    Bone* root = creature->mModel->mModel->GetSkeleton()->GetBone("Root");

    // One render and what it should leave behind. skinned selects the body: the torso of the first
    // or the hat of the second.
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
    // Passes 5 and 6 use the full creature shaders and cull mode 1, the others cull mode 3. In
    // passes 3 and 1 a rigid part needs nothing but the full transform at register 0. In pass 4
    // the small value sits at register 12 for skinned parts and at 4 for rigid ones. Pass 7 puts
    // world x view where passes 5 and 6 have the world alone.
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
        creature->mCurrentBody = creature->mBodies[c.skinned ? 0 : 1];
        // Starts each case from an empty recording, so constants left by the previous case cannot
        // make a check pass. The transforms are set again after the reset for this reason.
        d.GetMutableState() = DeviceState();
        d.SetTransformationView(view);
        d.SetTransformationProjection(projection);
        // Blending starts switched on although no row expects it, so the check shows that Render
        // itself switched it off.
        d.Alpha(true);
        d.SetAlphaCompare(0);
        d.ResetStatistics();
        creature->Render(MakeRenderContext(&d), c.pass);
        const DeviceState& s = d.GetState();
        EXPECT_EQ(s.mVertexShader, c.vertex);
        EXPECT_EQ(s.mPixelShader, c.pixel);
        EXPECT_EQ(s.mCullMode, c.cull);
        // These two passes are not held to any alpha state.
        if (c.pass != 3 && c.pass != 1)
        {
            EXPECT_EQ(s.mAlphaBlend, c.alpha);
            EXPECT_EQ(s.mAlphaTest, c.alphaTest);
        }
        EXPECT_EQ(d.GetStageTexture(0), creature->mCurrentBody->mParts[0]->mDiffuse);

        // Rebuilds the expected world matrix: a rigid part is placed by its bone first and by the
        // creature second, while a skinned part takes the creature's matrix alone because its
        // bones are in registers of their own.
        Matrix w = world;
        if (!c.skinned)
        {
            Matrix boneMatrix = Creature::GetBoneWorldMatrix(creature->mModel->mModel, upper);
            MatrixMultiply(&w, &boneMatrix, &world);
        }
        // The reflection comes last, since it mirrors the scene in world space. The product is
        // written back into one of its own inputs.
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
        // This check runs for rigid parts too, so the bone matrices must be set whichever body is
        // drawn.
        MatrixTranslation(&rootMove, root->GetTranslationBoneSpace().x, root->GetTranslationBoneSpace().y,
                          root->GetTranslationBoneSpace().z);
        MatrixMultiply(&rootMatrix, &root->GetRotationMatrix(), &rootMove);
        ExpectRegisters(s.mVertexConstants, 36, rootMatrix, "first bone");
        if (c.pass == 5 || c.pass == 6)
        {
            // The creature's fade reaches the pixel stage through this register.
            EXPECT_FLOAT_EQ(s.mPixelConstants[2][0], 0.75f);
            EXPECT_TRUE(s.mZRead && s.mZWrite);
            EXPECT_EQ(s.mBlendMode, 4);
            // Quality 0 lights in the vertex stage: ambient 11, direction 12, light 13.
            Vector3 direction(gSettings.mLightPosition[0], gSettings.mLightPosition[1], gSettings.mLightPosition[2]);
            // The setting is a position but the shader gets a unit direction. (0.3, 0, -1) has a
            // length of about 1.044, so x becomes about 0.287.
            Vec3Normalize(&direction, &direction);
            EXPECT_FLOAT_EQ(s.mVertexConstants[12][0], direction.x);
            EXPECT_FLOAT_EQ(s.mVertexConstants[13][3], 1.0f);
        }
        // One draw even for the first body, whose second part was dropped when its mesh failed to
        // load.
        EXPECT_EQ(d.GetStatistics().mDraws, 1u);
    }
    // The ten renders above add only 2, so the counter does not rise with every pass.
    EXPECT_EQ(r.mDrawnCreatures, 2);
    EXPECT_EQ(creature->mLastRenderedPosition, Vector3(3, 0, 5));

    // Translucent creatures blend; a creature at fade 0 or outside the view
    // draws nothing and only the culling is counted.
    creature->mIsTranslucent = true;
    creature->Render(MakeRenderContext(&d), 6);
    EXPECT_TRUE(d.GetState().mAlphaBlend);
    EXPECT_FALSE(d.GetState().mAlphaTest);
    creature->mFade = 0.0f;
    d.ResetStatistics();
    creature->Render(MakeRenderContext(&d), 6);
    EXPECT_EQ(d.GetStatistics().mDraws, 0u);
    // Makes the creature fully visible again, so that only the frustum can suppress the next draw.
    creature->mFade = 1.0f;
    // The largest x is 4, and 4 - 10 = -6 is negative, so the whole box lies behind each of the
    // planes set below.
    creature->mBoundingBox = BoundingBox(Vector3(2, 0, 4), Vector3(4, 2, 6));
    r.mHasViewFrustum = true;
    for (Plane& plane : r.mViewFrustum)
        plane = Plane(1, 0, 0, -10); // everything with x below 10 is behind
    creature->Render(MakeRenderContext(&d), 6);
    EXPECT_EQ(d.GetStatistics().mDraws, 0u);
    // The render at fade 0 was not counted as culled, so the count is 1 and not 2.
    EXPECT_EQ(r.mCulledCreatures, 1);
    r.mHasViewFrustum = false;
    Drop(creature);
}

// A result of 1 means entirely inside, 2 crossing and 0 outside. It needs no files, so it does
// without the fixture.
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
    // Against the plane -x + 1, the second box has 0.5 at its near side and -1 at its far side and
    // crosses, while the third has -0.5 at best and is outside. The last box encloses the whole
    // cube: none of its corners is inside, yet it must count as crossing and not as outside.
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

// Draws the walk twice on a real device and compares the pixels. This shows that the animated
// bones reach the screen, which the recorded registers alone cannot.
TEST_F(CreatureFile, WalkingCreatureDrawsDifferentFramesOnTheCard)
{
    if (!WindowSystemAvailable())
        GTEST_SKIP() << "no display";
    // The shaders are looked up relative to the working folder, which is the empty scratch folder,
    // so they are copied in from the game folder before the programs are loaded.
    fs::create_directories("system/shaders");
    for (const auto& entry : fs::directory_iterator(fs::path(MIRELUNE_TEST_GAME_DIR) / "system/shaders"))
        fs::copy_file(entry.path(), fs::path("system/shaders") / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    Window* window = CreateProgramWindow("walk", 0, 0, 64, 64, false);
    ASSERT_NE(window, nullptr);
    {
        // The inner block destroys the programs and then the device before the window is destroyed
        // below.
        std::unique_ptr<Device3D> device = std::make_unique<Device3D>(window, false);
        gApplication.mDevice = device.get();
        Programs programs(device.get(), true);
        // Checked before drawing, so that shaders which failed to load are reported as such and
        // not as an empty picture.
        ASSERT_TRUE(gRendererState.mCreatureSkinVertexShader->HasProgram());
        ASSERT_TRUE(gRendererState.mCreaturePixelShaders[0]->HasProgram());
        // Matches the low quality programs loaded above.
        gSettings.mShaderQuality = 0;
        gRendererState.mCullWorkaround = true;

        Creature* creature = new Creature(nullptr);
        ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
        // Camera 4 units in front of the creature, looking at its middle.
        Matrix view, projection;
        // Moves the creature's height range of 0 to 2 to -1 to 1 around the middle of the picture,
        // at depth 4.
        MatrixTranslation(&view, 0, -1, 4);
        MatrixIdentity(&projection);
        projection._11 = 2.0f;
        projection._22 = 2.0f;
        projection._33 = 0.1f;
        // Makes w equal to the depth. At depth 4 the half width becomes 2 x 0.5 / 4 = 0.25 and the
        // half height 2 x 1 / 4 = 0.5. An upright body therefore covers about 16 x 32 of the 64 x
        // 64 pixels, or 512, well above the limit of 50 used below.
        projection._34 = 1.0f;
        projection._43 = 0.0f;
        projection._44 = 0.0f;
        device->SetTransformationView(view);
        device->SetTransformationProjection(projection);

        creature->PlayMoveAnimation();
        // Fires the script's event at time 0, without which the walk would be selected but not yet
        // playing.
        creature->mBaseScript->Update(0.01f);
        // Advances the model by the given time, draws one frame and returns its pixels. It uses
        // EXPECT throughout, since ASSERT cannot be used in a function that returns a value.
        auto frame = [&](float seconds)
        {
            creature->mModel->mModel->Update(seconds, true);
            std::vector<uint32_t> pixels;
            unsigned width = 0, height = 0;
            EXPECT_TRUE(device->SceneBegin());
            device->SceneClear(0xFF000000);
            creature->Render(MakeRenderContext(device.get()), RENDER_PASS_SCENE);
            device->SceneEnd();
            EXPECT_TRUE(device->ReadPixels(pixels, width, height));
            return pixels;
        };
        // The steps add up, so the second frame is at 0.5 seconds. By the walk's keys the upper
        // bone is at about -24 degrees in the first frame and at 60 in the second.
        const std::vector<uint32_t> early = frame(0.15f);
        const std::vector<uint32_t> late = frame(0.35f);
        // Counts pixels that differ from the black background. The mask removes the alpha byte,
        // which the clear sets to full.
        auto lit = [](const std::vector<uint32_t>& pixels)
        {
            int count = 0;
            for (uint32_t p : pixels)
                count += (p & 0x00FFFFFF) != 0;
            return count;
        };
        EXPECT_GT(lit(early), 50);
        EXPECT_GT(lit(late), 50);
        // The loop stops at the shorter picture, so a failed read cannot lead past the end of
        // either one.
        int differing = 0;
        for (size_t i = 0; i < early.size() && i < late.size(); ++i)
            differing += early[i] != late[i];
        EXPECT_GT(differing, 20) << "the swinging upper half moves between the frames";
        // The creature goes while the device its textures and meshes were made on still exists.
        Drop(creature);
        gApplication.mDevice = nullptr;
    }
    DestroyProgramWindow(window);
}

// Applies a character record to a plain creature that was never loaded from a file, then checks
// the paths from which skills are read. Names in a record become part of a path, so unknown ones
// have to be refused.
TEST_F(CreatureFile, CharacterSummaryGivesNamesAndRefusesUnknownClassesAndSkills)
{
    struct Case
    {
        const char* guild;
        const char* expected;
    };
    // The guild's short name is put in brackets before the name. An empty one adds neither
    // brackets nor a blank.
    const Case names[] = {{"", "Ayla"}, {"ABC", "[ABC] Ayla"}};
    for (const Case& c : names)
    {
        CharacterSummary summary;
        summary.mName.Set("Ayla");
        summary.mClassName.Set("Witch");
        summary.mGuildShortName.Set(c.guild);
        summary.mExperience = 1200;
        summary.mRating = 17;
        Creature* creature = new Creature(nullptr);
        // A name is already in place, so the check also shows that it is replaced.
        creature->mName = StringDuplicate("old");
        ApplyCharacterToCreature(summary, creature);
        EXPECT_STREQ(creature->mName, c.expected);
        EXPECT_EQ(creature->mExperience, 1200);
        EXPECT_EQ(creature->mRating, 17);
        Drop(creature);
    }

    // Skills of the record: names the catalogue does not make, and any skill
    // of a class that does not exist, are skipped with a log line.
    {
        // The call returns true only when it creates something, which holds because the scratch
        // folder starts without any skills.
        ASSERT_TRUE(fs::create_directories("data/skills/Witch"));
        // The file exists where the class keeps its skills, so the refusal of "Agility" cannot be
        // put down to an absent file.
        WriteFile("data/skills/Witch/Agility.xml", "<skill><level/></skill>");
        CharacterSummary summary;
        ASSERT_TRUE(summary.Parse("<character name=\"Ayla\" className=\"Witch\"><skill id=\"Agility\" level=\"3\"/>"
                                  "<skill id=\"../../x\" level=\"1\"/></character>"));
        Creature* creature = new Creature(nullptr);
        ApplyCharacterToCreature(summary, creature);
        // The same record is applied again with a class that does not exist. The creature must
        // still have no skills, and the log then holds the lines of both attempts.
        summary.mClassName.Set("../Witch");
        ApplyCharacterToCreature(summary, creature);
        EXPECT_TRUE(creature->mSkills.IsEmpty());
        const std::string log = ReadLog();
        EXPECT_NE(log.find("Unknown skill \"Agility\" referenced in playerCharacter \"Ayla\""), std::string::npos);
        EXPECT_NE(log.find("Unknown skill \"../../x\" referenced in playerCharacter \"Ayla\""), std::string::npos);
        EXPECT_NE(log.find("Unknown character class \"../Witch\" of playerCharacter \"Ayla\""), std::string::npos);
        Drop(creature);
    }

    struct PathCase
    {
        const char* className;
        const char* id;
        const char* expected; // null: refused
    };
    // The class and the case of the id decide the folder: "Wisdom" is in the common folder, while
    // "wisdom" is looked for in that of the class. Class names must match exactly, so "witch" is
    // refused like "Wizard". An id that is empty or contains a slash or backslash is refused,
    // which keeps the path inside the skills folder.
    const PathCase paths[] = {
        {"Witch", "Wisdom", "data/skills/Wisdom.xml"},
        {"Witch", "wisdom", "data/skills/Witch/wisdom.xml"},
        {"Prowler", "Strength", "data/skills/Strength.xml"},
        {"Templar", "HolyShield", "data/skills/Templar/HolyShield.xml"},
        {"witch", "Wisdom", nullptr},
        {"Wizard", "Fireball", nullptr},
        {"../Witch", "Wisdom", nullptr},
        {"Witch", "../../system/settings", nullptr},
        {"Witch", "a/b", nullptr},
        {"Witch", "a\\b", nullptr},
        {"Witch", "", nullptr},
    };
    for (const PathCase& c : paths)
    {
        String path;
        const bool known = GetSkillLevelFilePath(c.className, c.id, path);
        EXPECT_EQ(known, c.expected != nullptr) << c.className << " " << c.id;
        // The path has a meaning only when the function accepted the pair.
        if (c.expected != nullptr)
        {
            EXPECT_STREQ(path.GetText(), c.expected);
        }
    }
}

// Counts the decals drawn under a creature and identifies each by its texture. One creature is
// kept throughout while the shadow, the target, the teams, the state and the fade are changed one
// after another, so the order of the steps matters.
TEST_F(CreatureFile, GroundDecalsShowShadowsAndTargets)
{
    NullDevice device;
    Device3D& d = *device.mDevice;
    Programs programs(&d, true);
    RendererState& r = gRendererState;
    // The four pictures have equal contents, because the test tells them apart by texture pointer
    // and not by colour.
    for (const char* name : {"shadow", "target", "target_friend", "enemy"})
        WriteTexture((std::string("system/textures/") + name + ".dds").c_str(), TextureFormat::R8G8B8, 3, 1, 2, 3);
    World world(World::kClient);
    world.mTerrain = new Terrain(&world);
    world.mTerrain->Create(4, 4);
    world.mLightDirection = Vector3(0, -1, 0);
    Creature* creature = new Creature(&world);
    ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
    // Loaded from the same file and so on the same team, which makes the two creatures friends
    // until the player changes sides.
    Creature* player = new Creature(&world);
    ASSERT_TRUE(player->Load("data/creatures/fixture.xml"));
    creature->SetPosition(Vector3(3, 0, -3));
    creature->RecalculateAttributes();
    // Set by hand because no Update runs in this test.
    creature->mBoundingBox = BoundingBox(Vector3(2.5f, 0, -3.5f), Vector3(3.5f, 2, -2.5f));
    // Any texture will do as the shadow map, as only its pointer is compared.
    Texture* shadowMap = creature->mBodies[0]->mParts[0]->mDiffuse;
    r.mCreatureShadowMap = shadowMap;

    // Draws the decals from a fresh state and returns the number of draws. Stage 0 then holds the
    // texture of the last decal, which is the marker when there is both a shadow and a marker.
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
    // A reference to the device's live state, so the checks after later draws see the newest
    // values.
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
    // No world matrix is involved, so the decal's vertices must already be in world space.
    ExpectRegisters(s.mVertexConstants, 0, Times(d.GetViewMatrix(), d.GetProjectionMatrix()), "view x projection");

    // A shadow-map cell projects the renderer's shadow map instead.
    const float region[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(creature->mShadowMapRegion, region, sizeof(region));
    EXPECT_EQ(draw(), 1u);
    EXPECT_EQ(d.GetStageTexture(0), shadowMap);
    EXPECT_EQ(s.mPixelShader, r.mCreatureShadowPixelShader);
    // The second number of the region, passed on to the pixel shader unchanged.
    EXPECT_EQ(s.mPixelConstants[0][1], 0.5f);
    EXPECT_EQ(s.mPixelConstants[1][3], 1.0f);
    // With shadow mapping on a quality above 0 the renderer draws shadows.
    gSettings.mUseShadowMapping = true;
    gSettings.mShaderQuality = 1;
    EXPECT_EQ(draw(), 0u);
    // TearDown does not restore this setting, so it is switched off here, and the quality goes
    // back to 0 for the marker checks.
    gSettings.mUseShadowMapping = false;
    gSettings.mShaderQuality = 0;

    // Targets of the player's creature: friend, foe, a foe not targeted, a
    // dead one.
    gGlobalState.playerCharacter = player;
    player->mTarget = creature;
    // The shadow and one marker. Both creatures are on the team "Light", so this is the marker for
    // a friend.
    EXPECT_EQ(draw(), 2u);
    Texture* friendTexture = d.GetStageTexture(0);
    EXPECT_EQ(s.mPixelShader, r.mDecalPixelShader);
    // Changing the player's team turns the same target into a foe, with nothing else altered.
    player->SetTeam(world.GetTeam("Dark"));
    EXPECT_EQ(draw(), 2u);
    Texture* foeTexture = d.GetStageTexture(0);
    // A foe is marked even when it is not the target, but with another picture, so the number of
    // draws stays at 2.
    player->mTarget = nullptr;
    EXPECT_EQ(draw(), 2u);
    Texture* enemyTexture = d.GetStageTexture(0);
    // A set drops duplicates, so four entries mean that all four pictures differ.
    std::set<Texture*> distinct = {blob, friendTexture, foeTexture, enemyTexture};
    EXPECT_EQ(distinct.size(), 4u) << "shadow, friend, target and enemy pictures differ";
    creature->mState = STATE_DEAD;
    EXPECT_EQ(draw(), 1u) << "a dead enemy shows no marker";
    // Alive again, so that the fade alone accounts for the missing draws below.
    creature->mState = STATE_ALIVE;
    creature->mFade = 0.0f;
    EXPECT_EQ(draw(), 0u);

    // The global must not go on pointing at a creature that is about to be released.
    gGlobalState.playerCharacter = nullptr;
    player->mTarget = nullptr;
    creature->SetTeam(nullptr);
    player->SetTeam(nullptr);
    Drop(creature);
    Drop(player);
}

// Two separate worlds: the server part follows the movement lock over time, the client part checks
// the bounds that are computed from the posed bones.
TEST_F(CreatureFile, UpdateHoldsTheFeetDuringABlockingAnimationAndBoundsTheBonesOnClients)
{
    {
        World world(World::kServer);
        Creature* creature = new Creature(&world);
        ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
        world.AddObject(creature);
        creature->Release(); // the world holds it now
        creature->Update(0.01f);
        EXPECT_EQ(creature->mMovementLock, 0.0f);
        // A failed call would give -1, so the assertion makes sure that the swing really started
        // before the lock is checked.
        ASSERT_GT(creature->PlayActionByName("swing", 0.0f, 0.0f, 1.0f), 0.0f);
        creature->Update(0.1f);
        EXPECT_EQ(creature->mMovementLock, 1.0f) << "a blocking animation holds the feet";
        // The swing lasts half a second; once it is over the feet are free.
        for (int i = 0; i < 10; ++i)
            creature->Update(0.1f);
        EXPECT_EQ(creature->mMovementLock, 0.0f);
        // Server bounds stay the walking cylinder.
        const float radius = creature->mAttributes[ATTRIBUTE_RADIUS];
        // The width is twice the computed radius, 1 unit for a radius of 0.5, although the swing
        // has just moved the bones.
        EXPECT_FLOAT_EQ(creature->mBoundingBox.max.x - creature->mBoundingBox.min.x, 2.0f * radius);
        // The world held the remaining reference, so the creature must not be used after this.
        world.RemoveObject(creature);
    }
    {
        NullDevice device;
        World world(World::kClient);
        Creature* creature = new Creature(&world);
        ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
        // Away from the origin, so bounds left in the creature's own space would fail the checks
        // below.
        creature->SetPosition(Vector3(10, 0, -10));
        world.AddObject(creature);
        creature->Release(); // the world holds it now
        creature->Update(0.05f);
        // Every posed bone, in world space, lies inside the drawn bounds.
        Model* model = creature->mModel->mModel;
        // With no bones the loop below would pass without checking anything.
        ASSERT_FALSE(model->GetSkeleton()->GetVectorBone().empty());
        const Matrix* placement = creature->mPosition3D.ComputeWorldMatrix();
        for (Bone* bone : model->GetSkeleton()->GetVectorBone())
        {
            Vector3 point;
            // Bone positions are relative to the creature, so its placement carries them into the
            // space of the bounding box.
            Vec3TransformCoord(&point, &bone->GetPosition(), placement);
            EXPECT_GE(point.y, creature->mBoundingBox.min.y);
            EXPECT_LE(point.y, creature->mBoundingBox.max.y);
            EXPECT_GE(point.x, creature->mBoundingBox.min.x);
            EXPECT_LE(point.x, creature->mBoundingBox.max.x);
        }
        // An infinite box would contain every bone and pass the checks above, so the corners must
        // be finite as well.
        for (const Vector3& corner : {creature->mBoundingBox.min, creature->mBoundingBox.max})
            EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z));
        world.RemoveObject(creature);
    }
}

// Plays one script with a particle event and a shake event in both kinds of world, then counts the
// objects these events add.
TEST_F(CreatureFile, ScriptEffectsAppearInClientWorldsOnly)
{
    WriteFile("data/particles/spark.xml",
              "<particleSystem><emitter loop=\"0\"><emitterNode time=\"0\" /><emitterNode time=\"1\" />"
              "<particle maxNumParticles=\"4\"><particleNode time=\"0\" /><particleNode time=\"1\" />"
              "<render><texture /></render></particle></emitter></particleSystem>");
    // Both events are at time 0, so a single short update is enough to fire them.
    WriteFile("data/creatures/fixture/flash.xml",
              "<animationScript><event time=\"0\" type=\"particleSystem\" name=\"data/particles/spark.xml\"/>"
              "<event time=\"0\" type=\"shake\" power=\"2\" range=\"10\" duration=\"1\"/></animationScript>");
    // Counts the world's objects by the type letter in their id. The creature itself is in the
    // list too, so a plain count of objects would not do.
    auto countOfType = [](World& world, char type)
    {
        int count = 0;
        for (WorldObject* object : world.mObjects)
            count += object->mWorldId.GetType() == type ? 1 : 0;
        return count;
    };
    for (int mode : {World::kServer, World::kClient})
    {
        // Made for the server as well, so the world's mode is the only difference between the two
        // rounds.
        NullDevice device;
        World world(mode);
        Creature* creature = new Creature(&world);
        ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));
        world.AddObject(creature);
        creature->Release();
        AnimationScript* script = gAnimationScriptCache.Load(creature, "data/creatures/fixture/flash.xml");
        ASSERT_NE(script, nullptr);
        // Play only starts the script, and the update after it fires the events.
        script->Play(1.0f);
        script->Update(0.05f);
        // A client gets exactly one object from each event, a server none.
        const int expected = mode == World::kClient ? 1 : 0;
        EXPECT_EQ(countOfType(world, 'P'), expected) << "particle carriers in mode " << mode;
        EXPECT_EQ(countOfType(world, 'K'), expected) << "camera shakes in mode " << mode;
        // Leaving the world stops the creature's scripts; the test owns this one.
        world.RemoveObject(creature);
        // Deleted only after the removal, which may still reach the script in order to stop it.
        delete script;
    }
}
