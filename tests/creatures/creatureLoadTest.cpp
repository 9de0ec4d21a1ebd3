/*
 * Runs creature files through Creature::Load and checks what the creature holds afterwards: on a
 * server, on the client side with a null device, and for files that must be refused. The
 * CreatureFile fixture supplies the game files and helpers for the cache folder and the
 * application log. A load reads the description, then fills attributes, team, animations, scripts,
 * bodies and actions, and on the client side it also converts meshes and textures into cached
 * copies. Settings and log file outlive a single load, so the tests reset them where a later check
 * depends on it.
 */
#include "creatures/action.h"
#include "creatures/animationScript.h"
#include "creatures/creatureModel.h"
#include "creatures/team.h"
#include "graphics/tangentTriangleList.h"
#include "platform/rigging/bone.h"
#include "support/applicationLog.h"
#include "support/creatureFileFixture.h"
#include "util/tiger.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST_F(CreatureFile, ServerLoadsTheSkeletonAndAnimationsButNoMeshOrTexture)
{
    // No device is created in this test, so the load has to finish without one.
    World world(World::kServer);
    Creature* creature = new Creature(&world);
    ASSERT_TRUE(creature->Load("data/creatures/fixture.xml"));

    EXPECT_STREQ(creature->mId, "fixture");
    EXPECT_STREQ(creature->mAi, "melee");
    // The rotation speed is two pi, which a float holds only rounded, so it gets the tolerant
    // comparison; 0.5, 120 and 2 are exact.
    EXPECT_FLOAT_EQ(creature->mBaseAttributes[ATTRIBUTE_ROTATION_SPEED], 6.2831855f);
    EXPECT_EQ(creature->mBaseAttributes[ATTRIBUTE_RADIUS], 0.5f);
    EXPECT_EQ(creature->mBaseAttributes[ATTRIBUTE_HEALTH], 120.0f);
    EXPECT_EQ(creature->mInvisibilityRange, 2.0f);
    ASSERT_NE(creature->mTeam, nullptr);
    // Compared by pointer: the creature must join the world's own "Light" team, not a second team
    // of the same name.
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
    // The lookup ignores case, since the list holds "walk". A name that is not in the list gives a
    // duration of 0 instead of an error.
    EXPECT_FLOAT_EQ(creature->GetAnimationDuration("WALK"), 1.0f);
    EXPECT_EQ(creature->GetAnimationDuration("lost"), 0.0f);

    // Bodies without parts, nothing in the cache, and the idle script running.
    ASSERT_EQ(creature->mBodies.Size(), 2u);
    EXPECT_EQ(creature->mCurrentBody, creature->mBodies[0]);
    EXPECT_STREQ(creature->mBodies[0]->mId, "Light");
    EXPECT_TRUE(creature->mBodies[0]->mParts.IsEmpty());
    EXPECT_TRUE(creature->mBodies[1]->mParts.IsEmpty());
    EXPECT_TRUE(CachedFiles().empty());
    // A new creature starts in state 2, so 0 shows that the load itself has started the idle
    // script.
    EXPECT_EQ(creature->mBaseAnimationState, 0);
    ASSERT_NE(creature->mBaseScript, nullptr);
    EXPECT_STREQ(creature->mBaseScript->GetFileName(), "data/creatures/fixture/idle.xml");
    EXPECT_TRUE(creature->IsAnimationScriptPlaying("Idle"));
    // The common map adds only what the creature lacks.
    ASSERT_NE(creature->GetAnimationScript("Dead", false), nullptr);
    EXPECT_STREQ(creature->GetAnimationScript("Dead", false)->GetFileName(), "data/creatures/fixture/dead.xml");
    // The running base script is the very object kept in the creature's script map, not a copy of
    // it.
    EXPECT_EQ(creature->GetAnimationScript("Idle", false), creature->mBaseScript);
    // Items and skills that do not load are logged and left out.
    const std::string log = ReadApplicationLog();
    EXPECT_NE(log.find("Failed to load weapon \"data/items/none.xml\""), std::string::npos);
    EXPECT_NE(log.find("Unknown skill \"Agility\" referenced in creature \"fixture\""), std::string::npos);
    EXPECT_TRUE(creature->mItems.IsEmpty());
    EXPECT_TRUE(creature->mSkills.IsEmpty());
    ASSERT_EQ(creature->mOwnActions.Size(), 2u);
    EXPECT_TRUE(creature->mOwnActions[0]->IsA("Attack"));
    EXPECT_TRUE(creature->mOwnActions[0]->mEndsOnDeath);
    EXPECT_TRUE(creature->mOwnActions[0]->mInterruptibleAfterCasting);
    EXPECT_TRUE(creature->mOwnActions[1]->IsA("Interact"));
    EXPECT_EQ(creature->mOwnActions[1]->GetExecutor(), creature);
    // The creature leaves its team while the world that handed the team out still exists.
    creature->SetTeam(nullptr);
    Drop(creature);
}

// Loads the same file three times. The first load fills the cache, the second must leave the file
// times alone, and the third must rebuild the copies that were made old or removed in between.
TEST_F(CreatureFile, ClientMakesItsCachedFilesOnceAndThenReusesThem)
{
    // With a device present the load makes meshes and textures, which the server test shows being
    // left out. Declared first, the device also outlives the creatures.
    NullDevice device;
    Creature* first = new Creature(nullptr);
    ASSERT_TRUE(first->Load("data/creatures/fixture.xml"));
    // The part whose mesh is missing is dropped; the body keeps the other.
    ASSERT_EQ(first->mBodies[0]->mParts.Size(), 1u);
    BodyPart* torso = first->mBodies[0]->mParts[0];
    EXPECT_STREQ(torso->mName, "torso");
    EXPECT_TRUE(torso->mSkinned);
    // A skinned part follows the whole skeleton and so names no bone, while the rigid hat below
    // hangs on one bone and uses the rigid vertex format.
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
    EXPECT_NE(ReadApplicationLog().find("Failed to triangleList item or bodyPart for \"fixture\""), std::string::npos);

    // A cached name is the digest of the source path plus an extension. The normal and specular
    // maps merge into one file, named by the digest of both paths joined without a separator. That
    // file is made even though quality 0 does not load it, and the set comparison also proves that
    // the missing mesh left nothing behind.
    const std::set<std::string> expected = {
        std::string(HexDigestString("data/creatures/fixture/torso.tl").GetText()) + ".itlb",
        std::string(HexDigestString("data/creatures/fixture/hat.tl").GetText()) + ".itlb",
        std::string(HexDigestString("data/creatures/fixture/skin.dds").GetText()) + ".dds",
        std::string(HexDigestString("data/creatures/fixture/normal.ddsdata/creatures/fixture/specular.dds").GetText()) +
            ".dds"};
    EXPECT_EQ(CachedFiles(), expected);
    std::vector<fs::file_time_type> times;
    for (const std::string& name : expected)
        times.push_back(fs::last_write_time("temporary/" + name));
    Drop(first);

    // A second creature of the file reads the cache as it stands.
    gSettings.mShaderQuality = 1;
    Creature* second = new Creature(nullptr);
    ASSERT_TRUE(second->Load("data/creatures/fixture.xml"));
    // At quality 1 the normal map is loaded, from the merged file that the first load already
    // made.
    EXPECT_NE(second->mBodies[0]->mParts[0]->mNormalSpecular, nullptr);
    // The times were stored in the order of the set, so walking the same set again pairs the right
    // file with the right time.
    unsigned i = 0;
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
    // Two hours back, with a check one hour later, leaves room for coarse file times. If the test
    // runs at 12:00, a copy left alone says 10:00 and fails against 11:00, while a rebuilt one
    // says about 12:00 and passes.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(diffuse, past);
    fs::last_write_time(body, past);
    fs::remove(mesh);
    Creature* third = new Creature(nullptr);
    ASSERT_TRUE(third->Load("data/creatures/fixture.xml"));
    EXPECT_GT(fs::last_write_time(diffuse), past + std::chrono::hours(1));
    EXPECT_GT(fs::last_write_time(body), past + std::chrono::hours(1)) << "an outdated mesh copy";
    EXPECT_TRUE(fs::exists(mesh));
    Drop(third);
}

TEST_F(CreatureFile, RefusesFilesItCannotUse)
{
    struct Case
    {
        const char* what;
        std::string text;
        // Whether the refusal must log the version message; the other refusals must not log it.
        bool logsVersion;
    };
    // The version is matched as exact text, so "4.0 " with a blank is refused like 4.1. A wrong
    // root element gives the same message. The last three rows fail for other reasons: unclosed
    // XML, no body, and a skeleton that does not load.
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
        // Without this, the message of an earlier row would still be found in the log.
        fs::remove("application.log");
        World world(World::kServer);
        Creature* creature = new Creature(&world);
        EXPECT_FALSE(creature->Load("data/creatures/case.xml")) << c.what;
        EXPECT_EQ(creature->mModel, nullptr) << c.what;
        EXPECT_EQ(ReadApplicationLog().find("Not a creature file or incorrect version (requires 4.0).") !=
                      std::string::npos,
                  c.logsVersion)
            << c.what;
        // Done for each row, whether or not the load got far enough to set a team.
        creature->SetTeam(nullptr);
        Drop(creature);
    }
    Creature* creature = new Creature(nullptr);
    EXPECT_FALSE(creature->Load("data/creatures/absent.xml"));
    // The file name is kept even when the file does not exist.
    EXPECT_STREQ(creature->mFileName, "data/creatures/absent.xml");
    Drop(creature);

    WriteFile("data/creatures/case.xml", CreatureText("4.0", "invisibilityRange=\"0\""));
    creature = new Creature(nullptr);
    // This creature has no world and the test makes no device, so the load runs in no-device mode.
    // The setting is global and is put back at once.
    gSettings.mNoDeviceMode = true;
    EXPECT_TRUE(creature->Load("data/creatures/case.xml"));
    gSettings.mNoDeviceMode = false;
    // A range of 0 written in the file is kept; it is not taken as missing and replaced by the
    // default of 2.
    EXPECT_EQ(creature->mInvisibilityRange, 0.0f);
    Drop(creature);
}
