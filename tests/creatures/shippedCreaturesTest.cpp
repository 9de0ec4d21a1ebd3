#include "app/application.h"
#include "app/settings.h"
#include "audio/audioManager3.h"
#include "creatures/animationScript.h"
#include "creatures/animationScriptSet.h"
#include "creatures/creature.h"
#include "creatures/creatureModel.h"
#include "creatures/effect.h"
#include "creatures/item.h"
#include "creatures/skill.h"
#include "creatures/team.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "platform/rigging/bone.h"
#include "platform/rigging/model.h"
#include "platform/rigging/skeleton.h"
#include "platform/storage/storage.h"
#include "shippedGameFolder.h"
#include "skills/skillFactories.h"
#include "util/string.h"
#include "util/tiger.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The shipped humanoid creatures, what each must come with, and what its
// hands hold once loaded.
struct ShippedCreature
{
    const char* file;
    const char* id;
    std::vector<const char*> bodies; // body ids in file order (null: a body of no team)
    unsigned items;
    unsigned weaponMeshes; // weapon parts attached to the current body
    bool ambidextrous;
    std::vector<const char*> carried = {}; // ids of the items carried without being worn
};

const ShippedCreature kShipped[] = {
    {"data/creatures/templar.xml", "Templar", {"Light", "Dark"}, 6, 2, false, {"DivineBladeActive", "DivineBlade"}},
    {"data/creatures/reaver.xml", "Reaver", {"Light", "Dark"}, 3, 1, false},
    {"data/creatures/witch.xml", "Witch", {"Light", "Dark"}, 2, 1, false},
    {"data/creatures/shadowblade.xml", "Shadowblade", {"Light", "Dark"}, 4, 2, true},
    {"data/creatures/seeker.xml", "Seeker", {"Light", "Dark"}, 5, 2, false},
    {"data/creatures/prowler.xml", "Prowler", {"Light", "Dark"}, 3, 2, true},
    {"data/creatures/monsters/ghoul.xml", "Ghoul", {nullptr}, 0, 0, true},
};

// The scripts the game plays on every humanoid by name.
const char* const kScriptNames[] = {"Idle",
                                    "Move",
                                    "Dead",
                                    "Death",
                                    "Attack",
                                    "Damaged",
                                    "DamagedLight",
                                    "DamagedSevere",
                                    "DamagedKillingBlow",
                                    "Cast",
                                    "CastingInterrupted",
                                    "ShieldBlock"};

// A client's devices: the null graphics device and an audio manager without
// a sound device (samples still load).
struct NullDevice
{
    Window* mWindow = CreateProgramWindow("shipped", 0, 0, 64, 64, true);
    std::unique_ptr<Device3D> mDevice = std::make_unique<Device3D>(mWindow, true);
    std::unique_ptr<AudioManager3> mAudio = std::make_unique<AudioManager3>(nullptr);
    NullDevice()
    {
        gApplication.mDevice = mDevice.get();
        gGlobalState.audioManager = mAudio.get();
    }
    ~NullDevice()
    {
        gGlobalState.audioManager = nullptr;
        mAudio.reset();
        gApplication.mDevice = nullptr;
        mDevice.reset();
        DestroyProgramWindow(mWindow);
    }
};

void PrintTo(const ShippedCreature& c, std::ostream* out)
{
    *out << c.file;
}

class ShippedCreatures : public testing::TestWithParam<ShippedCreature>
{
protected:
    void SetUp() override { MakeShippedGameFolder(); }
    void TearDown() override { GetStorage()->SetRoot(""); }
};

void Drop(World& world, Creature* creature)
{
    creature->SetTeam(nullptr);
    world.RemoveObject(creature);
}

// Every script of the creature's set, armed and unarmed, as the table its
// kind shares holds them.
const std::vector<AnimationScript*>& AllScripts(Creature* creature)
{
    return creature->mAnimationScripts->GetTable().mScripts;
}
} // namespace

TEST_P(ShippedCreatures, LoadsOnTheServerWithSkeletonScriptsAndItems)
{
    const ShippedCreature& c = GetParam();
    const LogWatch log;
    World world(World::kServer);
    Creature* creature = new Creature(&world);
    ASSERT_TRUE(creature->Load(c.file)) << log.NewText();
    world.AddObject(creature);
    creature->Release();

    EXPECT_STREQ(creature->mId, c.id);
    EXPECT_EQ(creature->mAmbidextrous, c.ambidextrous);
    ASSERT_NE(creature->mModel, nullptr);
    ASSERT_NE(creature->mModel->mModel, nullptr);
    Skeleton* skeleton = creature->mModel->mModel->GetSkeleton();
    for (const char* bone : {"WeaponRight", "WeaponLeft", "Head", "Chest", "Pelvis"})
        EXPECT_NE(skeleton->GetBone(bone), nullptr) << bone;
    for (const char* animation : {"idle", "walk", "run", "attack1h", "attack2h", "cast", "hit", "death"})
        EXPECT_GT(creature->GetAnimationDuration(animation), 0.1f) << animation;
    for (const char* name : kScriptNames)
        EXPECT_NE(creature->GetAnimationScript(name, false), nullptr) << name;
    // The server knows the lengths of what it sends: an attack plays its
    // animation, a death lasts until the body lies still.
    EXPECT_GT(creature->GetAnimationScript("Attack", false)->Play(1.0f), 0.5f);
    EXPECT_GT(creature->GetAnimationDuration("death"), 1.0f);

    // A second creature of the file reads the same table and the same skill
    // levels, but plays copies of its own.
    Creature* twin = new Creature(&world);
    ASSERT_TRUE(twin->Load(c.file));
    world.AddObject(twin);
    twin->Release();
    EXPECT_EQ(&twin->mAnimationScripts->GetTable(), &creature->mAnimationScripts->GetTable());
    AnimationScript* own = twin->GetAnimationScript("Attack", false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetOwner(), twin);
    ASSERT_GT(own->GetEvents().Size(), 0u);
    const std::vector<AnimationScript*>& shared = AllScripts(twin);
    EXPECT_TRUE(std::any_of(shared.begin(), shared.end(),
                            [&](const AnimationScript* script) {
                                return script->GetEvents().Size() > 0 && script->GetEvents()[0] == own->GetEvents()[0];
                            }))
        << "the copy reads the table's events";
    ASSERT_EQ(twin->mSkills.Size(), creature->mSkills.Size());
    for (unsigned i = 0; i < twin->mSkills.Size(); ++i)
        EXPECT_EQ(twin->mSkills[i]->GetLevelFile(), creature->mSkills[i]->GetLevelFile())
            << twin->mSkills[i]->GetName();
    Drop(world, twin);

    ASSERT_EQ(creature->mBodies.Size(), c.bodies.size());
    for (unsigned i = 0; i < c.bodies.size(); ++i)
        if (c.bodies[i] == nullptr)
            EXPECT_EQ(creature->mBodies[i]->mId, nullptr);
        else
            EXPECT_STREQ(creature->mBodies[i]->mId, c.bodies[i]);
    EXPECT_EQ(creature->mItems.Size(), c.items);
    // Each item sits in a slot, but for those the creature only carries.
    for (Item* item : creature->mItems)
    {
        bool worn = false;
        for (Item* slot : creature->mSlots)
            worn = worn || slot == item;
        const bool carried = std::any_of(c.carried.begin(), c.carried.end(),
                                         [&](const char* id) { return std::strcmp(id, item->mId) == 0; });
        EXPECT_NE(worn, carried) << item->mId;
    }
    for (const char* id : c.carried)
        EXPECT_NE(creature->GetItem(id), nullptr) << id;
    EXPECT_EQ(creature->IsUnarmed(), c.weaponMeshes == 0);
    EXPECT_EQ(log.Complaints(), "");
    Drop(world, creature);
}

TEST_P(ShippedCreatures, LoadsOnTheClientWithBodiesForBothTeamsAndPlaysEveryScriptCleanly)
{
    const ShippedCreature& c = GetParam();
    NullDevice device;
    const LogWatch log;
    World world(World::kClient);
    Creature* creature = new Creature(&world);
    ASSERT_TRUE(creature->Load(c.file)) << log.NewText();
    world.AddObject(creature);
    creature->Release();

    ASSERT_EQ(creature->mBodies.Size(), c.bodies.size());
    for (Body* body : creature->mBodies)
    {
        ASSERT_FALSE(body->mParts.IsEmpty()) << (body->mId ? body->mId : "(no id)");
        for (BodyPart* part : body->mParts)
        {
            EXPECT_NE(part->mMesh, nullptr) << part->mName;
            EXPECT_NE(part->mDiffuse, nullptr) << part->mName;
        }
    }
    auto weaponParts = [](Body* body)
    {
        unsigned count = 0;
        for (BodyPart* part : body->mParts)
            count += part->mAttachedItem ? 1 : 0;
        return count;
    };
    EXPECT_EQ(weaponParts(creature->mCurrentBody), c.weaponMeshes);
    // The sounds its scripts play, from its own file or the common map.
    for (const char* sound : {"footstep", "pain", "death", "swing", "hit"})
        EXPECT_NE(creature->GetSound(sound), nullptr) << sound;
    EXPECT_TRUE(creature->mCurrentBody->mParts[0]->mSkinned);

    // Each team gets its own body, with the weapons moved over to it.
    for (const char* team : c.bodies)
    {
        if (team == nullptr)
            continue;
        creature->SetTeam(world.GetTeam(team));
        ASSERT_NE(creature->mCurrentBody->mId, nullptr);
        EXPECT_STREQ(creature->mCurrentBody->mId, team);
        EXPECT_EQ(weaponParts(creature->mCurrentBody), c.weaponMeshes) << team;
    }

    // Every script names animations the skeleton has: playing them all
    // through leaves no warning.
    for (const AnimationScript* shared : AllScripts(creature))
    {
        std::unique_ptr<AnimationScript> script(shared->Clone());
        script->SetOwner(creature);
        script->Play(1.0f);
        for (int step = 0; step < 30; ++step)
            script->Update(0.1f);
        script->Stop();
        // The copy goes before the creature drops its stopped scripts.
        creature->GetPlayingScripts().Remove(script.get());
    }
    EXPECT_EQ(log.Complaints(), "");
    Drop(world, creature);
}

// Standing, the head is up where the creature's height says; after the
// death animation the whole body lies on the ground.
TEST_P(ShippedCreatures, StandsInItsIdlePoseAndEndsItsDeathLyingDown)
{
    const ShippedCreature& c = GetParam();
    NullDevice device;
    World world(World::kClient);
    Creature* creature = new Creature(&world);
    ASSERT_TRUE(creature->Load(c.file));
    world.AddObject(creature);
    creature->Release();
    Model* model = creature->mModel->mModel;
    Skeleton* skeleton = model->GetSkeleton();
    auto highest = [&]
    {
        float top = -1e9f;
        for (Bone* bone : skeleton->GetVectorBone())
            top = std::max(top, bone->GetTranslationAbsolute().y);
        return top;
    };
    creature->mBaseScript->Update(0.01f);
    model->Update(0.5f, true);
    EXPECT_GT(skeleton->GetBone("Head")->GetTranslationAbsolute().y, 1.5f);
    EXPECT_GT(skeleton->GetBone("Head")->GetTranslationAbsolute().y,
              skeleton->GetBone("Pelvis")->GetTranslationAbsolute().y + 0.5f);

    // Dying plays the lying pose as the base and the fall over it.
    AnimationScript* dead = creature->GetAnimationScript("Dead", false);
    AnimationScript* death = creature->GetAnimationScript("Death", false);
    ASSERT_NE(dead, nullptr);
    ASSERT_NE(death, nullptr);
    creature->StopAnimationScript("Idle");
    for (AnimationScript* script : {dead, death})
    {
        script->Play(1.0f);
        script->Update(0.01f);
    }
    float previousTop = highest();
    bool fell = false;
    for (int step = 0; step < 40; ++step)
    {
        model->Update(0.05f, true);
        const float top = highest();
        fell = fell || top < previousTop - 0.01f;
        previousTop = top;
    }
    EXPECT_TRUE(fell) << "the body goes down over time";
    EXPECT_LT(highest(), 0.45f) << "every bone lies near the ground at the end";
    Drop(world, creature);
}

INSTANTIATE_TEST_SUITE_P(Humanoids, ShippedCreatures, testing::ValuesIn(kShipped),
                         [](const testing::TestParamInfo<ShippedCreature>& info)
                         { return std::string(info.param.id); });

namespace
{
class ShippedTemplarOnAClient : public testing::Test
{
protected:
    void SetUp() override { MakeShippedGameFolder(); }
    void TearDown() override { GetStorage()->SetRoot(""); }
};
} // namespace

// On a client the seraphim blade is the Templar's look: while the effect
// lasts its left hand holds the blade of light, and once it ends the shield
// it held before. Both are items of the creature file, carried, not worn.
TEST_F(ShippedTemplarOnAClient, ItsSeraphimBladeShowsTheBladeOfLightWhileItLastsAndTheShieldAfter)
{
    NullDevice device;
    const LogWatch log;
    World world(World::kClient);
    Creature* templar = new Creature(&world);
    ASSERT_TRUE(templar->Load("data/creatures/templar.xml")) << log.NewText();
    world.AddObject(templar);
    templar->Release();
    Bone* leftHand = templar->mModel->mModel->GetSkeleton()->GetBone("WeaponLeft");
    ASSERT_NE(leftHand, nullptr);
    auto held = [&]() -> BodyPart*
    {
        BodyPart* found = nullptr;
        unsigned attached = 0;
        for (BodyPart* part : templar->mCurrentBody->mParts)
        {
            attached += part->mAttachedItem ? 1 : 0;
            if (part->mAttachedItem && part->mBone == leftHand)
                found = part;
        }
        EXPECT_EQ(attached, 2u) << "one mesh in each hand";
        return found != nullptr && found->mMesh != nullptr && found->mDiffuse != nullptr ? found : nullptr;
    };
    auto cachedMesh = [](const char* source)
    { return std::string("temporary/") + HexDigestString(source).GetText() + ".itlb"; };
    Item* sword = templar->mSlots[SLOT_WEAPON_RIGHT_0];
    const BodyPart* shield = held();
    ASSERT_NE(shield, nullptr);
    const std::string shieldMesh = shield->mMesh->mName, shieldTexture = shield->mDiffuse->GetName();

    // As the server's message makes it on a client.
    Effect* blade = CreateEffect("SeraphimBlade", templar);
    ASSERT_NE(blade, nullptr);
    templar->AddEffect(blade);
    EXPECT_TRUE(blade->Update(0.033f));
    Weapon* shown = AsWeapon(templar->mSlots[SLOT_WEAPON_LEFT_0]);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->mId, "DivineBladeActive");
    EXPECT_EQ(templar->mSlots[SLOT_WEAPON_RIGHT_0], sword);
    ASSERT_NE(shown->mMesh, nullptr);
    const BodyPart* glowing = held();
    ASSERT_NE(glowing, nullptr);
    EXPECT_EQ(glowing->mMesh->mName, cachedMesh(shown->mMesh));
    EXPECT_NE(glowing->mMesh->mName, shieldMesh);
    EXPECT_NE(glowing->mDiffuse->GetName(), shieldTexture);

    // The server's removal ends it.
    templar->RemoveEffect(blade);
    blade->Release();
    Weapon* rest = AsWeapon(templar->mSlots[SLOT_WEAPON_LEFT_0]);
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest->mId, "DivineBlade");
    EXPECT_EQ(templar->mSlots[SLOT_WEAPON_RIGHT_0], sword);
    const BodyPart* after = held();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->mMesh->mName, shieldMesh);
    EXPECT_EQ(after->mDiffuse->GetName(), shieldTexture);
    // Looks only: worn beside the shield through an equipment request, either
    // would otherwise be a second shield.
    for (const char* id : {"DivineBladeActive", "DivineBlade"})
    {
        const Weapon* look = AsWeapon(templar->GetItem(id));
        ASSERT_NE(look, nullptr) << id;
        EXPECT_EQ(look->mPercentBlockChance, 0.0f) << id;
        EXPECT_EQ(look->mDamageAbsorb, 0.0f) << id;
        EXPECT_EQ(look->mDamage, 0.0f) << id;
    }
    EXPECT_EQ(log.Complaints(), "");
    Drop(world, templar);
}
