/*
 * Checks how a particle effect's points are tied to what they follow: the effect itself, the
 * creature that carries it out, or its target. A source is given a text such as
 * "executorPosition", binds to one of these in Init, and then copies position and rotation through
 * the pointers set by its user at every Update. The first tests drive single sources by hand. The
 * carrier tests load a system from a file, let Attach create the sources its attributes ask for,
 * and check where system, emitter and particles end up after an update.
 */
#include "world/particleAttractionSource.h"

#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "world/particleSystem.h"
#include "world/particleSystemObject.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
// One text with its expected outcome. Kind, part and bone are compared only when the text parses,
// so their values in the refused rows are not checked.
struct ParseCase
{
    const char* text;
    bool parses;
    // In the accepted rows 1 is the target, 2 the executor and 4 the particle system.
    int kind;
    // 1 stands for the position and 2 for a bone.
    int part;
    // Null when the source must have no bone name; otherwise the text after "Bone".
    const char* bone;
};

TEST(ParticleAttractionSource, ParsesTheKnownFormsWithCase)
{
    // The particle system form is matched by its beginning, so any ending is accepted, while the
    // position forms must match to the end: "executorPositionX" is refused. Case counts
    // throughout, so neither "TargetPosition" nor "targetposition" passes.
    const ParseCase cases[] = {
        {"particleSystem", true, 4, 1, nullptr},   {"particleSystemAnythingAtAll", true, 4, 1, nullptr},
        {"targetPosition", true, 1, 1, nullptr},   {"targetBoneHead", true, 1, 2, "Head"},
        {"executorPosition", true, 2, 1, nullptr}, {"executorBoneHand_R", true, 2, 2, "Hand_R"},
        {"executorBone", true, 2, 2, ""},          {"TargetPosition", false, 0, 1, nullptr},
        {"targetposition", false, 1, 1, nullptr},  {"executorPositionX", false, 2, 1, nullptr},
        {"target", false, 1, 1, nullptr},          {"", false, 0, 1, nullptr},
        {"somewhere", false, 0, 1, nullptr},
    };
    for (const ParseCase& c : cases)
    {
        // Adds the text to each failure message, as the checks below are shared by all rows.
        SCOPED_TRACE(c.text);
        ParticleAttractionSource source;
        EXPECT_EQ(source.Parse(c.text), c.parses);
        if (!c.parses)
            continue;
        EXPECT_EQ(source.mSourceKind, c.kind);
        EXPECT_EQ(source.mSourcePart, c.part);
        if (c.bone)
        {
            ASSERT_NE(source.mBoneName, nullptr);
            EXPECT_STREQ(source.mBoneName, c.bone);
        }
        else
        {
            EXPECT_EQ(source.mBoneName, nullptr);
        }
    }
}

// Follows one source through its life: bound, updating, seeing its creature removed, and inert
// after that.
TEST(ParticleAttractionSource, ExecutorIsFollowedUntilItLeavesTheWorld)
{
    Creature* executor = new Creature(nullptr);
    executor->mPosition = Vector3(1, 2, 3);
    executor->mRotation = 1.5f;
    Vector3 point;
    Quaternion rotation;
    {
        // The inner scope ends the source before the test gives up its own reference to the
        // executor.
        ParticleAttractionSource source;
        ASSERT_TRUE(source.Init("executorPosition", nullptr, executor, nullptr));
        // The source writes through these pointers and does not own what they point to, so both
        // variables are declared outside its scope.
        source.mPointToUpdate = &point;
        source.mRotationToUpdate = &rotation;
        source.Update();
        EXPECT_FLOAT_EQ(point.x, 1);
        EXPECT_FLOAT_EQ(point.z, 3);
        Quaternion expected;
        // The creature's single rotation value is taken as the yaw, with pitch and roll at 0.
        QuaternionRotationYawPitchRoll(&expected, 1.5f, 0, 0);
        EXPECT_FLOAT_EQ(rotation.y, expected.y);
        EXPECT_FLOAT_EQ(rotation.w, expected.w);

        // The update that sees the removal still writes, then lets go.
        executor->mPosition = Vector3(4, 5, 6);
        // Zero already counts as removed; a creature still in the world has a negative time.
        executor->mRemovedTime = 0.0f;
        source.Update();
        EXPECT_FLOAT_EQ(point.x, 4);
        EXPECT_EQ(source.mSourceKind, ParticleAttractionSource::KIND_INERT);
        EXPECT_EQ(source.mCreature.Get(), nullptr);
        // The source has let go of the creature, so this move must not reach the point, which
        // stays at 4.
        executor->mPosition = Vector3(7, 8, 9);
        source.Update();
        EXPECT_FLOAT_EQ(point.x, 4);
    }
    {
        // A removed executor does not bind at all.
        ParticleAttractionSource source;
        // The executor still carries the removal time from the block above, so Init refuses it.
        EXPECT_FALSE(source.Init("executorPosition", nullptr, executor, nullptr));
        EXPECT_EQ(source.mCreature.Get(), nullptr);
        ParticleAttractionSource none;
        EXPECT_FALSE(none.Init("executorPosition", nullptr, nullptr, nullptr));
    }
    executor->Release();
}

// What a target can offer depends on its kind: an area gives its position and direction, an enemy
// the position of its creature. A plain ground position is refused.
TEST(ParticleAttractionSource, TargetsBindByKind)
{
    Creature* creature = new Creature(nullptr);
    creature->mPosition = Vector3(-2, 0, 5);

    ActionTarget area;
    area.mKind = TARGET_AREA;
    area.mPosition = Vector3(10, 1, 20);
    area.mDirection = 0.5f;
    ActionTarget ground;
    ground.mKind = TARGET_POSITION;
    ground.mPosition = Vector3(1, 1, 1);
    ActionTarget enemy;
    enemy.mKind = TARGET_ENEMY;
    enemy.mCreature = creature;

    Vector3 point;
    Quaternion rotation;
    {
        ParticleAttractionSource source;
        ASSERT_TRUE(source.Init("targetPosition", nullptr, nullptr, &area));
        source.mPointToUpdate = &point;
        source.mRotationToUpdate = &rotation;
        source.Update();
        EXPECT_FLOAT_EQ(point.x, 10);
        EXPECT_FLOAT_EQ(point.z, 20);
        Quaternion expected;
        // For an area the rotation comes from the target's direction, again as pure yaw.
        QuaternionRotationYawPitchRoll(&expected, 0.5f, 0, 0);
        EXPECT_FLOAT_EQ(rotation.y, expected.y);
        // The target is read live, not copied at binding.
        area.mPosition = Vector3(11, 1, 21);
        // Because the target is read again at each update, it has to live as long as the source
        // that is bound to it.
        source.Update();
        EXPECT_FLOAT_EQ(point.x, 11);
    }
    {
        // Separate sources, so that no refusal can depend on what an earlier Init left behind.
        ParticleAttractionSource onArea, onGround, noTarget, modelless;
        EXPECT_FALSE(onArea.Init("targetBoneHead", nullptr, nullptr, &area));
        EXPECT_FALSE(onGround.Init("targetPosition", nullptr, nullptr, &ground));
        EXPECT_FALSE(noTarget.Init("targetPosition", nullptr, nullptr, nullptr));
        // A creature without a model has no bone to find.
        EXPECT_FALSE(modelless.Init("targetBoneHead", nullptr, nullptr, &enemy));
    }
    {
        ParticleAttractionSource source;
        ASSERT_TRUE(source.Init("targetPosition", nullptr, nullptr, &enemy));
        // Only the point is connected here, so Update also has to work without a rotation to
        // write.
        source.mPointToUpdate = &point;
        source.Update();
        EXPECT_FLOAT_EQ(point.x, -2);
        EXPECT_FLOAT_EQ(point.z, 5);
    }
    creature->mRemovedTime = 1.0f;
    {
        // Same target as in the block before; only the removal time has changed, and that alone
        // stops the binding.
        ParticleAttractionSource source;
        EXPECT_FALSE(source.Init("targetPosition", nullptr, nullptr, &enemy));
    }
    // The target outlives the creature in this function, so its link is cleared before the last
    // release.
    enemy.mCreature = nullptr;
    creature->Release();
}

TEST(ParticleAttractionSource, SystemSourceKeepsThePointAtTheSystem)
{
    ParticleSystem* system = new ParticleSystem(nullptr);
    system->SetPosition(Vector3(3, 4, 5));
    Vector3 point;
    {
        ParticleAttractionSource source;
        // The ending "Here" has no effect; the text is recognised by its beginning.
        ASSERT_TRUE(source.Init("particleSystemHere", system, nullptr, nullptr));
        // The source holds its own reference: dropping ours leaves it alive.
        system->AddRef();
        system->Release();
        source.mPointToUpdate = &point;
        source.Update();
        EXPECT_FLOAT_EQ(point.x, 3);
        EXPECT_FLOAT_EQ(point.y, 4);
        EXPECT_FLOAT_EQ(point.z, 5);
        // The text is valid but there is no system to follow, so Init fails just as it does for a
        // missing executor.
        ParticleAttractionSource without;
        EXPECT_FALSE(without.Init("particleSystem", nullptr, nullptr, nullptr));
    }
    system->Release();
}
} // namespace

TEST(ParticleSystemCarrier, BindsTheSystemsSourcesToItsExecutorAndSkipsUnknownOnes)
{
    std::filesystem::create_directories("data/particles");
    {
        // The inner scope closes the stream, so the file is complete on disk before LoadFile reads
        // it.
        std::ofstream file("data/particles/carried.xml");
        file << "<particleSystem attachTo=\"executorPosition\"><emitter loop=\"0\" "
                "attractionPoint0Source=\"executorPosition\" attractionPoint1Source=\"nowhere\">"
                "<emitterNode time=\"0\" /><emitterNode time=\"1\" /><particle maxNumParticles=\"4\">"
                "<particleNode time=\"0\" /><particleNode time=\"1\" /><render><texture /></render>"
                "</particle></emitter></particleSystem>";
    }
    World world(World::kClient);
    Creature* executor = new Creature(&world);
    executor->SetPosition(Vector3(12, 0, -7));
    world.AddObject(executor);
    // The world holds the creature from here on, until RemoveObject at the end.
    executor->Release();

    ParticleSystem* system = new ParticleSystem(&world);
    ASSERT_TRUE(system->LoadFile("data/particles/carried.xml"));
    ParticleSystemObject* carrier = new ParticleSystemObject(&world);
    carrier->Attach(system, executor, nullptr);
    // attachTo and the first point bind; "nowhere" is refused with a warning.
    EXPECT_EQ(carrier->mAttractionSources.Size(), 2u);
    // Attach only makes the bindings; it is the carrier's update that moves them. The executor's
    // position reaches the emitter's point through attractionPoint0Source and the system itself
    // through attachTo.
    carrier->Update(0.01f);
    ASSERT_EQ(system->mEmitters.Size(), 1u);
    EXPECT_EQ(system->mEmitters[0]->mAttractionPoint0, Vector3(12, 0, -7));
    EXPECT_EQ(system->mWorldPosition, Vector3(12, 0, -7));

    executor->SetPosition(Vector3(20, 0, -9));
    carrier->Update(0.01f);
    EXPECT_EQ(system->mEmitters[0]->mAttractionPoint0, Vector3(20, 0, -9)) << "the point follows the creature";
    carrier->Release();
    // Attach does not take over the reference from the creation of the system, so the test
    // releases it separately from the carrier.
    system->Release();
    world.RemoveObject(executor);
}

// Played at a place (an object's script), the effect has no creature and no
// target: what would follow them stays with the system, where it was put,
// instead of being left unbound and pulling the effect to the origin.
TEST(ParticleSystemCarrier, AnEffectPlayedAtAPlaceKeepsItsCreatureAndTargetPointsThere)
{
    std::filesystem::create_directories("data/particles");
    {
        std::ofstream file("data/particles/placed.xml");
        // Three sources in all, one for each level: attachTo on the system, a bone on the emitter
        // and a target on the particle kind. None of them has a creature or target to bind to in
        // this test.
        file << "<particleSystem attachTo=\"executorPosition\"><emitter loop=\"0\" "
                "attractionPoint0Source=\"executorBoneHand_R\">"
                "<emitterNode time=\"0\" positionY=\"1\" attractionPoint0Power=\"1\" />"
                "<emitterNode time=\"1\" positionY=\"1\" attractionPoint0Power=\"1\" />"
                "<particle maxNumParticles=\"4\" attractionPoint0Source=\"targetPosition\">"
                "<particleNode time=\"0\" /><particleNode time=\"1\" /><render><texture /></render>"
                "</particle></emitter></particleSystem>";
    }
    World world(World::kClient);
    ParticleSystem* system = new ParticleSystem(&world);
    ASSERT_TRUE(system->LoadFile("data/particles/placed.xml"));
    // The place has to be set before Attach, since it is what the sources fall back to.
    system->SetPosition(Vector3(8, 0, -4));
    ParticleSystemObject* carrier = new ParticleSystemObject(&world);
    // A bare source refuses to bind without an executor or target, as the tests above show. The
    // carrier binds such sources to the system instead, so even the bone needs no creature or
    // model.
    carrier->Attach(system, nullptr, nullptr);
    EXPECT_EQ(carrier->mAttractionSources.Size(), 3u) << "every source binds, none is refused";
    carrier->Update(0.01f);
    ASSERT_EQ(system->mEmitters.Size(), 1u);
    const ParticleEmitter* emitter = system->mEmitters[0];
    EXPECT_EQ(system->mWorldPosition, Vector3(8, 0, -4));
    EXPECT_EQ(emitter->mAttractionPoint0, Vector3(8, 0, -4));
    // The emitter's nodes put it 1 above the system, but a power of 1 pulls it all the way to its
    // attraction point, so y is 0 and not 1.
    EXPECT_EQ(emitter->mPosition, Vector3(8, 0, -4)) << "wholly pulled to its point, the emitter stays at the place";
    EXPECT_EQ(emitter->mKinds[0]->mAttractionPoint0, Vector3(8, 0, -4));

    // Moved, as a projectile carries its effect, the points go along.
    system->SetPosition(Vector3(9, 2, -4));
    // The points follow the system at the next carrier update. The emitter again ends at the
    // system's own height of 2, without the 1 from its nodes.
    carrier->Update(0.01f);
    EXPECT_EQ(emitter->mPosition, Vector3(9, 2, -4));
    carrier->Release();
    system->Release();
}
