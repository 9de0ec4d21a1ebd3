// The shipped four-legged creatures and traps: they load on servers and
// clients without complaint and stand, lie and snap where their scripts say.
// (Their pictures are rows of the shipped creature drawing test.)

#include "world/shippedContent.h"

#include "app/settings.h"
#include "creatures/animationEvent.h"
#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/creatureModel.h"
#include "creatures/team.h"
#include "platform/rigging/bone.h"
#include "platform/rigging/model.h"
#include "platform/rigging/skeleton.h"
#include "util/math/matrix.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
struct BeastFile
{
    const char* file;
    const char* id;
    const char* mesh;
    bool inanimate;
    std::vector<const char*> animations;
    std::vector<const char*> scripts;
    std::vector<const char*> bodies;
};

const std::vector<BeastFile>& Beasts()
{
    static const std::vector<BeastFile> beasts = {
        {"data/creatures/ProwlerPet.xml",
         "ProwlerPet",
         "data/creatures/beasts/prowlerPet.itlb",
         false,
         {"idle", "walk", "trot", "run", "dead", "dazed", "attack", "hit", "death", "howl"},
         {"Idle", "Move", "Dead", "Death", "Attack", "Damaged", "DamagedLight", "DamagedSevere", "DamagedKillingBlow",
          "DazedEffect", "KnockdownEffect", "CastingInterrupted", "ShieldBlock", "Called", "Dismissed", "Shriek"},
         {"Light", "Dark"}},
        {"data/creatures/monsters/wolf.xml",
         "wolf",
         "data/creatures/beasts/wolf.itlb",
         false,
         {"idle", "walk", "trot", "run", "dead", "dazed", "attack", "hit", "death", "howl"},
         {"Idle", "Move", "Dead", "Death", "Attack", "Damaged", "DamagedLight", "DamagedSevere", "DamagedKillingBlow",
          "DazedEffect", "KnockdownEffect", "CastingInterrupted", "ShieldBlock"},
         {"wolf"}},
        {"data/creatures/inanimate/fragMine.xml",
         "FragMine",
         "data/creatures/inanimate/fragMine.itlb",
         true,
         {"idle", "broken", "trigger"},
         {"Idle", "Dead", "FragMineDetonate"},
         {"mine"}},
        {"data/creatures/inanimate/mithralJaws.xml",
         "MithralJaws",
         "data/creatures/inanimate/mithralJaws.itlb",
         true,
         {"open", "shut", "snap"},
         {"Idle", "Dead", "MithralJawsSnap"},
         {"jaws"}},
    };
    return beasts;
}

// The shipped game folder seen from a scratch folder that is the current
// directory (the mesh and texture caches land there), with a null device.
class ShippedBeasts : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // A fresh folder each run, so that no cached mesh of an older run is drawn.
        const std::filesystem::path folder = mPrevious / ("beasts_" + name);
        std::filesystem::remove_all(folder);
        std::filesystem::current_path(LinkShippedGameFolder(folder));
        GetStorage()->SetRoot("");
        std::filesystem::remove("application.log");
        mWindow = CreateProgramWindow("beasts", 0, 0, 32, 32, true);
        mDevice = std::make_unique<Device3D>(mWindow, true);
        gApplication.mDevice = mDevice.get();
    }
    void TearDown() override
    {
        ClearRiggingCache();
        gApplication.mDevice = nullptr;
        mDevice.reset();
        DestroyProgramWindow(mWindow);
        std::filesystem::current_path(mPrevious);
    }

    // The log's warnings and errors. The tests have no audio manager, so no
    // sample loads and every sound played is reported missing: those lines
    // are left out (the sound names are checked against the files instead).
    static std::string Complaints()
    {
        std::ifstream file("application.log", std::ios::binary);
        std::string text, line;
        while (std::getline(file, line))
            if ((line.find("WARNING") != std::string::npos || line.find("ERROR") != std::string::npos) &&
                line.find("No sample with name") == std::string::npos)
                text += "\n  " + line;
        return text;
    }

    std::filesystem::path mPrevious;
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
};

void Drop(Creature* creature)
{
    creature->SetTeam(nullptr);
    creature->OnRemovedFromWorld();
    creature->Release();
}

// The lowest and highest points of the creature's mesh in the pose its bones
// hold now, skinned as the card skins it.
struct Extent
{
    Vector3 min = Vector3(1e9f, 1e9f, 1e9f);
    Vector3 max = Vector3(-1e9f, -1e9f, -1e9f);
};

Extent PosedExtent(Creature* creature, const char* meshPath)
{
    std::string error;
    std::unique_ptr<TriangleList> mesh(TriangleList::Load(meshPath, error));
    EXPECT_NE(mesh, nullptr) << meshPath << ": " << error;
    Extent extent;
    if (mesh == nullptr)
        return extent;
    const std::vector<Bone*>& bones = creature->mModel->mModel->GetSkeleton()->GetVectorBone();
    for (unsigned v = 0; v < mesh->mNumVertices; ++v)
    {
        Vector3 rest;
        std::memcpy(&rest, mesh->mVertices + size_t(v) * mesh->mVertexStride, sizeof(rest));
        Vector3 posed(0, 0, 0);
        for (const BoneWeights::Influence& influence : mesh->mBoneWeights[v].mInfluences)
        {
            if (influence.mWeight == 0.0f)
                continue;
            const Bone* bone = bones[size_t(influence.mBone)];
            Vector3 moved;
            Vec3TransformNormal(&moved, &rest, &bone->GetRotationMatrix());
            posed += (moved + bone->GetTranslationBoneSpace()) * influence.mWeight;
        }
        extent.min =
            Vector3(std::min(extent.min.x, posed.x), std::min(extent.min.y, posed.y), std::min(extent.min.z, posed.z));
        extent.max =
            Vector3(std::max(extent.max.x, posed.x), std::max(extent.max.y, posed.y), std::max(extent.max.z, posed.z));
    }
    return extent;
}

// Runs the creature's scripts and its model for a while, in small steps.
void Advance(Creature* creature, AnimationScript* script, float seconds)
{
    for (float t = 0; t < seconds; t += 0.05f)
    {
        if (script != nullptr)
            script->Update(0.05f);
        creature->mModel->mModel->Update(0.05f, true);
    }
}
} // namespace

TEST_F(ShippedBeasts, LoadInServerAndClientWorldsWithTheirSkeletonsAnimationsScriptsAndBodies)
{
    for (const BeastFile& beast : Beasts())
        for (int mode : {World::kServer, World::kClient})
        {
            SCOPED_TRACE(std::string(beast.file) + (mode == World::kServer ? " on a server" : " on a client"));
            World world(mode);
            Creature* creature = new Creature(&world);
            ASSERT_TRUE(creature->Load(beast.file));
            EXPECT_STREQ(creature->mId, beast.id);
            EXPECT_EQ(creature->mInanimate, beast.inanimate);
            ASSERT_NE(creature->mModel, nullptr);
            ASSERT_NE(creature->mModel->mModel, nullptr);
            EXPECT_EQ(creature->mModel->mAnimations.Size(), beast.animations.size());
            for (const char* animation : beast.animations)
                EXPECT_GT(creature->GetAnimationDuration(animation), 0.0f) << animation;
            for (const char* script : beast.scripts)
                EXPECT_NE(creature->GetAnimationScript(script, false), nullptr) << script;
            ASSERT_EQ(creature->mBodies.Size(), beast.bodies.size());
            for (unsigned i = 0; i < creature->mBodies.Size(); ++i)
            {
                Body* body = creature->mBodies[i];
                EXPECT_STREQ(body->mId, beast.bodies[i]);
                if (mode == World::kClient)
                {
                    ASSERT_EQ(body->mParts.Size(), 1u);
                    EXPECT_TRUE(body->mParts[0]->mSkinned);
                    EXPECT_NE(body->mParts[0]->mMesh, nullptr);
                    EXPECT_NE(body->mParts[0]->mDiffuse, nullptr);
                }
                else
                {
                    EXPECT_TRUE(body->mParts.IsEmpty());
                }
            }
            // The pet wears the coat of the team that calls it.
            if (beast.bodies.size() == 2)
            {
                creature->SetTeam(world.GetTeam("Dark"));
                EXPECT_EQ(creature->mCurrentBody, creature->mBodies[1]);
                creature->SetTeam(world.GetTeam("Light"));
                EXPECT_EQ(creature->mCurrentBody, creature->mBodies[0]);
            }
            Drop(creature);
        }
    EXPECT_EQ(Complaints(), "");
}

// The sound names of a creature file and of the common map.
std::set<std::string> SoundNames(const char* creatureFile)
{
    std::set<std::string> names;
    for (const char* file : {creatureFile, "data/creatures/commonSoundMap.xml"})
    {
        XMLDocument document;
        if (!document.Load(file))
        {
            ADD_FAILURE() << file << " does not load";
            continue;
        }
        XMLNodeList* sounds = document.GetChildren("sound");
        for (int i = 0; i < sounds->Length(); ++i)
            names.insert(sounds->Get(i)->GetAttribute("name"));
    }
    return names;
}

// What a script plays only shows when it plays: every animation a script of
// the creature's map names is one of its own, and every sound one it has.
TEST_F(ShippedBeasts, ScriptsNameOnlyTheirCreaturesAnimationsAndSounds)
{
    for (const BeastFile& beast : Beasts())
    {
        SCOPED_TRACE(beast.file);
        World world(World::kClient);
        Creature* creature = new Creature(&world);
        ASSERT_TRUE(creature->Load(beast.file));
        const std::set<std::string> sounds = SoundNames(beast.file);
        int checked = 0;
        for (const AnimationScript* script : creature->mAnimationScripts->GetTable().mScripts)
            for (AnimationEvent* event : script->GetEvents())
            {
                const std::string name = event->mName.GetText();
                if (event->mType == AnimationEventTypeSound)
                {
                    EXPECT_EQ(sounds.count(name), 1u) << script->GetFileName() << " plays the sound " << name;
                }
                else if (event->mType == AnimationEventTypeAnimation || event->mType == AnimationEventTypeCycle)
                {
                    EXPECT_GT(creature->GetAnimationDuration(name.c_str()), 0.0f)
                        << script->GetFileName() << " plays the animation " << name;
                }
                ++checked;
            }
        EXPECT_GT(checked, 3);
        Drop(creature);
    }
}

// Beasts stand on their paws and lie on their side when dead; the traps sit
// flat, the mine hops when set off and the jaws stand up when they snap.
TEST_F(ShippedBeasts, PosesStandLieAndSnapWhereTheScriptsSay)
{
    for (const BeastFile& beast : Beasts())
    {
        SCOPED_TRACE(beast.file);
        World world(World::kClient);
        Creature* creature = new Creature(&world);
        ASSERT_TRUE(creature->Load(beast.file));
        Advance(creature, creature->mBaseScript, 1.0f);
        const Extent idle = PosedExtent(creature, beast.mesh);
        EXPECT_NEAR(idle.min.y, 0.0f, 0.04f) << "resting on the ground";
        if (!beast.inanimate)
        {
            EXPECT_GT(idle.max.y, 0.85f) << "head up";
            EXPECT_GT(idle.max.z - idle.min.z, 2 * (idle.max.x - idle.min.x)) << "a long body along its facing";
            EXPECT_GT(idle.max.z, 0.75f) << "the snout ahead";
            EXPECT_LT(idle.min.z, -0.9f) << "the tail behind";

            creature->mState = STATE_DEAD;
            creature->mBaseAnimationState = 2;
            creature->PlayIdleAnimation();
            ASSERT_NE(creature->mBaseScript, nullptr);
            EXPECT_STREQ(creature->mBaseScript->GetFileName(), "data/animationScripts/beasts/dead.xml");
            Advance(creature, creature->mBaseScript, 2.5f);
            const Extent dead = PosedExtent(creature, beast.mesh);
            EXPECT_GT(dead.min.y, -0.08f) << "not sunk into the ground";
            EXPECT_LT(dead.max.y, 0.6f) << "lying down";
            EXPECT_GT(dead.max.x - dead.min.x, 0.55f) << "on its side, the legs stretched out";
        }
        else
        {
            EXPECT_LT(idle.max.y, 0.3f);
            const char* trigger = std::strcmp(beast.id, "FragMine") == 0 ? "FragMineDetonate" : "MithralJawsSnap";
            AnimationScript* script = creature->GetAnimationScript(trigger, false);
            ASSERT_NE(script, nullptr);
            EXPECT_GT(creature->PlayAnimationScript(script, 1.0f), 1.0f) << "holds its pose while the trap lies there";
            Advance(creature, script, std::strcmp(beast.id, "FragMine") == 0 ? 0.2f : 1.0f);
            const Extent sprung = PosedExtent(creature, beast.mesh);
            if (std::strcmp(beast.id, "FragMine") == 0)
                EXPECT_GT(sprung.min.y, 0.05f) << "the mine is in the air";
            else
                EXPECT_GT(sprung.max.y, 0.25f) << "the jaws stand shut";
            creature->StopAnimationScript(trigger);
        }
        Drop(creature);
    }
    EXPECT_EQ(Complaints(), "");
}

// The moving beasts' paws keep pace with the ground: over a cycle of the
// move script's gait a paw swings through about the distance the creature
// covers in half a cycle (the half it bears weight), at the speed of its file.
TEST_F(ShippedBeasts, GaitsKeepPaceWithTheGround)
{
    for (const BeastFile& beast : Beasts())
    {
        if (beast.inanimate)
            continue;
        SCOPED_TRACE(beast.file);
        World world(World::kClient);
        Creature* creature = new Creature(&world);
        ASSERT_TRUE(creature->Load(beast.file));
        creature->PlayMoveAnimation();
        AnimationScript* move = creature->mBaseScript;
        ASSERT_NE(move, nullptr);
        std::string cycle;
        for (AnimationEvent* event : move->GetEvents())
            if (event->mType == AnimationEventTypeCycle)
                cycle = event->mName.GetText();
        const float duration = creature->GetAnimationDuration(cycle.c_str());
        ASSERT_GT(duration, 0.0f) << cycle;
        // Let the blend from the idle settle, then follow a front paw.
        Advance(creature, move, 1.0f);
        Bone* paw = creature->mModel->mModel->GetSkeleton()->GetBone("FrontLeftPaw");
        ASSERT_NE(paw, nullptr);
        float front = -1e9f, back = 1e9f;
        for (int i = 0; i < 40; ++i)
        {
            move->Update(duration / 40);
            creature->mModel->mModel->Update(duration / 40, true);
            front = std::max(front, paw->GetPosition().z);
            back = std::min(back, paw->GetPosition().z);
        }
        const float speed = creature->mBaseAttributes[ATTRIBUTE_MOVEMENT_SPEED];
        const float ratio = (front - back) / (speed * duration / 2);
        EXPECT_GT(ratio, 0.75f) << cycle << " at " << speed;
        EXPECT_LT(ratio, 1.25f) << cycle << " at " << speed;
        Drop(creature);
    }
}

// The companion comes and goes by fading: called it fades in and is whole at
// the end; dismissed it stays gone until the dismissal is stopped (a shriek
// sends it elsewhere before bringing it back), which shows it again.
TEST_F(ShippedBeasts, CompanionFadesInWhenCalledAndStaysGoneWhileDismissed)
{
    World world(World::kClient);
    Creature* pet = new Creature(&world);
    ASSERT_TRUE(pet->Load("data/creatures/ProwlerPet.xml"));
    AnimationScript* called = pet->GetAnimationScript("Called", false);
    ASSERT_NE(called, nullptr);
    pet->PlayAnimationScript(called, 1.0f);
    called->Update(0.3f);
    EXPECT_GT(pet->mFade, 0.2f);
    EXPECT_LT(pet->mFade, 0.8f);
    bool running = true;
    for (int i = 0; i < 40 && running; ++i)
        running = called->Update(0.05f);
    EXPECT_FALSE(running) << "the call ends by itself";
    EXPECT_EQ(pet->mFade, 1.0f);

    AnimationScript* dismissed = pet->GetAnimationScript("Dismissed", false);
    ASSERT_NE(dismissed, nullptr);
    pet->PlayAnimationScript(dismissed, 1.0f);
    int ticks = 0;
    while (ticks < 60 && dismissed->Update(0.05f))
        ++ticks;
    EXPECT_EQ(ticks, 60) << "the dismissal ended by itself";
    EXPECT_EQ(pet->mFade, 0.0f);
    pet->StopAnimationScript("Dismissed");
    EXPECT_EQ(pet->mFade, 1.0f);
    Drop(pet);
    EXPECT_EQ(Complaints(), "");
}
