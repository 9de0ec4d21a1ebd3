/*
 * Writes small particle files as XML text, loads them on a null device and checks what parsing,
 * updating, cloning and caching make of them. The usual path is FromText, which saves the text,
 * loads a system from it and leaves it to the fixture to release; the test then steps it by fixed
 * times and compares fields with values worked out by hand. The device in gApplication, the cache
 * setting, the manager's prototypes and the particle batch are shared by the whole program, so the
 * order of setting up and taking down matters. Systems that come from Clone, the manager or a
 * plain new are not in the fixture's list and are released by the test itself.
 */
#include "world/particleSystem.h"

#include "app/application.h"
#include "app/settings.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/particleSystemManager.h"
#include "world/world.h"

#include "levelFixture.h"
#include "worldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// Particle systems of text, on a null device so that textures and meshes
// load as they do in a client.
class ParticleFiles : public InScratchFolder
{
protected:
    // The window has to exist before the device, and the device has to be in gApplication before a
    // test loads something, because that is how the loaders are given it. The cache setting is
    // saved here since tests overwrite it.
    void SetUp() override
    {
        InScratchFolder::SetUp();
        // A fixed seed, so that random draws during spawning come out the same from run to run.
        SeedRand15(7);
        mWindow = CreateProgramWindow("particles", 0, 0, 32, 32, true);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, true);
        gApplication.mDevice = mDevice.get();
        mUseCache = gSettings.mUseParticleSystemCache;
    }
    // Goes backwards through SetUp. The systems and the manager's prototypes hold textures and
    // meshes of the device, so they are let go while it still exists; the global pointer is
    // cleared before the device is destroyed, so that it does not dangle.
    void TearDown() override
    {
        for (ParticleSystem* system : mSystems)
        {
            system->Release();
        }
        gParticleSystemManager.Clear();
        gSettings.mUseParticleSystemCache = mUseCache;
        gApplication.mDevice = nullptr;
        mDevice.reset();
        DestroyProgramWindow(mWindow);
        InScratchFolder::TearDown();
    }

    // Loads the text as a file of its own; null when it is refused.
    ParticleSystem* FromText(const std::string& text, World* world = nullptr)
    {
        // The number is the count of systems held so far. A refused text does not raise it, so the
        // next text overwrites the same file, which does no harm because a file is read as soon as
        // it is written.
        const std::string name = "data/particles/test" + std::to_string(mSystems.size()) + ".xml";
        WriteFile(name, text);
        ParticleSystem* system = new ParticleSystem(world);
        if (!system->LoadFile(name.c_str()))
        {
            // A failed load leaves an object that still has to be released; it is not in mSystems,
            // so TearDown would miss it.
            system->Release();
            return nullptr;
        }
        // From here the fixture owns the system. A test that wants to release it itself must first
        // take it out of mSystems, or it is released twice.
        mSystems.push_back(system);
        return system;
    }

    // A kind's particle array is as long as its slot limit whatever is alive, so its size says
    // nothing here; a slot counts as live while its remaining life is above zero.
    static int LiveParticles(ParticleSystem* system)
    {
        int live = 0;
        for (ParticleEmitter* emitter : system->mEmitters)
        {
            for (ParticleKind* kind : emitter->mKinds)
            {
                for (const Particle& particle : kind->mParticles)
                {
                    live += particle.mLife > 0.0f ? 1 : 0;
                }
            }
        }
        return live;
    }

    // Needs a kind with at least one slot. Tests keep the reference across updates, which relies
    // on the slot array staying where it is.
    static Particle& FirstParticle(ParticleSystem* system) { return system->mEmitters[0]->mKinds[0]->mParticles[0]; }

    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
    // Systems to release in TearDown; FromText adds those that loaded.
    std::vector<ParticleSystem*> mSystems;
    // The program's cache setting as it was before the test, put back in TearDown.
    bool mUseCache = true;
};

// One emitter (its nodes given) with one kind (its keys and nodes given).
std::string OneKind(const std::string& emitterKeys, const std::string& emitterNodes, const std::string& kindKeys,
                    const std::string& particleNodes, const std::string& render = "<render><texture /></render>")
{
    // The keys are pasted in as raw attributes and the nodes as raw elements, so the caller must
    // pass well-formed text. The default render element carries an empty texture because a kind
    // without one is refused, as BoundsAndRefusals shows.
    return "<particleSystem><emitter " + emitterKeys + ">" + emitterNodes + "<particle " + kindKeys + ">" +
           particleNodes + render + "</particle></emitter></particleSystem>";
}

// A path of 1 s: an emitter with these nodes has a pass that can end.
const char* const kTwoEmitterNodes = "<emitterNode time=\"0\" /><emitterNode time=\"1\" />";
// A path without length. An emitter with this single node goes on spawning and does not stop by
// itself.
const char* const kOneEmitterNode = "<emitterNode time=\"0\" />";
// A path of 1 s, which gives a particle a life of 1 s unless its kind loops.
const char* const kTwoParticleNodes = "<particleNode time=\"0\" /><particleNode time=\"1\" />";

// One file that sets some keys and leaves out others, so that parsed values, defaults and
// conversions show side by side.
TEST_F(ParticleFiles, KeysDefaultsAndRadians)
{
    ParticleSystem* system = FromText(R"(<particleSystem attachTo="executorPosition">
  <emitter loop="0" attractionPoint0Source="targetPosition">
    <emitterNode time="0" positionX="1" yaw="90" />
    <emitterNode time="2" sizeX="3" />
    <particle maxNumParticles="4" loop="0" angleYaw="180" type="decal" spawnFrequency="5">
      <particleNode time="0" r="10" a="0" />
      <particleNode time="0.5" rotationY="90" />
      <render blendMode="additive"><texture /><animationFrames loop="0"><frame time="0" x="256" y="128" w="256" h="256" /></animationFrames></render>
    </particle>
  </emitter>
</particleSystem>)");
    ASSERT_NE(system, nullptr);
    EXPECT_STREQ(system->mAttachTo, "executorPosition");
    // The system has no loop key of its own: the emitter's loop="0", which stands for endless,
    // makes the whole system a looping one.
    EXPECT_TRUE(system->mIsLooping);
    EXPECT_TRUE(system->mIsTranslucent);
    EXPECT_EQ(system->mWorldId.GetType(), WorldId::PARTICLE_SYSTEM);
    ASSERT_EQ(system->mEmitters.Size(), 1u);
    ParticleEmitter* emitter = system->mEmitters[0];
    EXPECT_STREQ(emitter->mAttractionSource0, "targetPosition");
    EXPECT_EQ(emitter->mAttractionSource1, nullptr);
    // The path lasts until the time of the last node. A node's own duration is the gap to the next
    // one, so 2 - 0 = 2 for the first and 0 for the last, which has nothing after it.
    EXPECT_FLOAT_EQ(emitter->mPathDuration, 2.0f);
    EXPECT_FLOAT_EQ(emitter->mNodes[0].mDuration, 2.0f);
    EXPECT_FLOAT_EQ(emitter->mNodes[1].mDuration, 0.0f);
    EXPECT_EQ(emitter->mNodes[0].mSize, Vector3(1, 1, 1));
    // Components default one by one: with just sizeX given, y and z stay 1.
    EXPECT_EQ(emitter->mNodes[1].mSize, Vector3(3, 1, 1));
    EXPECT_EQ(emitter->mNextNode, 1u);
    ParticleKind* kind = emitter->mKinds[0];
    // A loop of 0 in the file means endless and is stored as -1; the animation's loop further down
    // is turned round in the same way.
    EXPECT_EQ(kind->mLoop, -1);
    EXPECT_EQ(kind->mType, ParticleKind::kTypeDecal);
    EXPECT_EQ(kind->mBlendMode, 1);
    EXPECT_NEAR(kind->mAngleYaw, 3.14159f, 1e-4f);
    EXPECT_EQ(kind->mParticles.Size(), 4u);
    // Colours are packed as alpha, red, green, blue. a="0" and r="10" give 00 and 0A, and the
    // channels left out default to 255, hence 0x000AFFFF.
    EXPECT_EQ(kind->mNodes[0].mColor, 0x000AFFFFu);
    EXPECT_EQ(kind->mNodes[1].mColor, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(kind->mPathDuration, 0.5f);
    // Without a texture the rectangles are converted against 512 x 512.
    ASSERT_EQ(kind->mAnimationFrames.Size(), 1u);
    // 256 / 512 = 0.5 across and 128 / 512 = 0.25 down.
    EXPECT_FLOAT_EQ(kind->mAnimationFrames[0].mX, 0.5f);
    EXPECT_FLOAT_EQ(kind->mAnimationFrames[0].mY, 0.25f);
    EXPECT_EQ(kind->mAnimationLoop, -1);
    EXPECT_EQ(kind->mTexture, nullptr);
}

// Names are matched with their case, so "Mesh" is as unknown as an empty name and falls back to a
// billboard. Unknown or empty blend names fall back to 4, the same value as "default"; neither
// makes the load fail.
TEST_F(ParticleFiles, TypesAndBlendModes)
{
    struct Case
    {
        const char* mType;
        const char* mBlend;
        int mExpectedType;
        int mExpectedBlend;
    };
    const Case cases[] = {
        {"mesh", "none", ParticleKind::kTypeMesh, 2},      {"meshMorph", "addAlpha", ParticleKind::kTypeMeshMorph, 3},
        {"decal", "default", ParticleKind::kTypeDecal, 4}, {"", "", ParticleKind::kTypeBillboard, 4},
        {"Mesh", "glow", ParticleKind::kTypeBillboard, 4},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system =
            FromText(OneKind("", kTwoEmitterNodes, std::string("type=\"") + c.mType + "\"", kTwoParticleNodes,
                             std::string("<render blendMode=\"") + c.mBlend + "\"><texture /></render>"));
        ASSERT_NE(system, nullptr) << c.mType;
        EXPECT_EQ(system->mEmitters[0]->mKinds[0]->mType, c.mExpectedType) << c.mType;
        EXPECT_EQ(system->mEmitters[0]->mKinds[0]->mBlendMode, c.mExpectedBlend) << c.mBlend;
    }
}

// Particle files are content that players can swap: counts are bounded and
// files that lack what the update and the drawing read are refused.
TEST_F(ParticleFiles, BoundsAndRefusals)
{
    struct Slots
    {
        const char* mText;
        unsigned mExpected;
    };
    // A negative count gives a kind without slots, and a count above 15000 is cut to 15000 instead
    // of being refused.
    for (const Slots& c : {Slots{"-5", 0}, Slots{"15000", 15000}, Slots{"2000000000", 15000}})
    {
        ParticleSystem* system = FromText(
            OneKind("", kTwoEmitterNodes, std::string("maxNumParticles=\"") + c.mText + "\"", kTwoParticleNodes));
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->mEmitters[0]->mKinds[0]->mParticles.Size(), c.mExpected) << c.mText;
    }

    // Seven kinds of 15000 are 105000 slots. A kind of that size is accepted by itself above, so
    // it is their sum in one file that gets this text refused.
    std::string many = "<particleSystem><emitter>";
    many += kTwoEmitterNodes;
    for (int i = 0; i < 7; ++i)
    {
        many += std::string("<particle maxNumParticles=\"15000\">") + kTwoParticleNodes +
                "<render><texture /></render></particle>";
    }
    many += "</emitter></particleSystem>";

    // After the oversized file: an emitter without nodes, a kind without nodes, a kind without a
    // render element, a render element without a texture, and text that breaks off inside a tag.
    const std::string refused[] = {
        many,
        OneKind("", "", "", kTwoParticleNodes),
        OneKind("", kTwoEmitterNodes, "", ""),
        OneKind("", kTwoEmitterNodes, "", kTwoParticleNodes, ""),
        OneKind("", kTwoEmitterNodes, "", kTwoParticleNodes, "<render />"),
        "<particleSystem><emitter",
    };
    for (const std::string& text : refused)
    {
        EXPECT_EQ(FromText(text), nullptr) << text;
    }
    // Made by hand because FromText would write the file first. The load reports failure by its
    // result, and the object is still the caller's to release.
    ParticleSystem* missing = new ParticleSystem(nullptr);
    EXPECT_FALSE(missing->LoadFile("data/particles/missing.xml"));
    missing->Release();
}

// The manager turns a refused file into null and an error line in the log, and keeps no prototype
// of it, so a broken file does not take up a place in the cache.
TEST_F(ParticleFiles, ManagerLogsAFileThatDoesNotLoad)
{
    WriteFile("data/particles/broken.xml", OneKind("", "", "", kTwoParticleNodes));
    EXPECT_EQ(gParticleSystemManager.Load(nullptr, "data/particles/broken.xml", false), nullptr);
    EXPECT_EQ(gParticleSystemManager.GetCachedCount(), 0u);
    EXPECT_NE(ReadLog().find(" - ERROR : Failed to load ParticleSystem \"data/particles/broken.xml\""),
              std::string::npos);
}

// With a single particle node the path has no length, so a spawned particle gets a life of 0 and
// its slot is free again at once. Such a file is accepted; it just shows nothing.
TEST_F(ParticleFiles, OneParticleNodeGivesNoLife)
{
    ParticleSystem* system =
        FromText(OneKind("", kTwoEmitterNodes, "maxNumParticles=\"3\" spawnEndTime=\"1\" spawnFrequency=\"100\"",
                         "<particleNode time=\"0\" />"));
    ASSERT_NE(system, nullptr);
    // Half a second in steps of 0.1 s, at a rate that owes ten particles a step: the system keeps
    // running because its emitter is still in its pass, although nothing is alive.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(system->Update(0.1f));
        EXPECT_EQ(LiveParticles(system), 0);
    }
    // The emitter's single pass ends at 1 s; with nothing alive so does the system.
    bool running = true;
    // Up to another second, 1.5 s in all, which is well past the end of the pass at 1 s whatever
    // the rounding of the summed steps. The loop stops at the first false.
    for (int i = 0; i < 10 && running; ++i)
    {
        running = system->Update(0.1f);
    }
    EXPECT_FALSE(running);
    EXPECT_FALSE(system->mEmitters[0]->mActive);
}

TEST_F(ParticleFiles, EndlessParticlesCycleTheirPath)
{
    ParticleSystem* system =
        FromText(OneKind("", kOneEmitterNode, "maxNumParticles=\"1\" spawnFrequency=\"20\" loop=\"0\"",
                         "<particleNode time=\"0\" positionY=\"0\" /><particleNode time=\"1\" positionY=\"4\" />"));
    ASSERT_NE(system, nullptr);
    // 20 a second for 0.05 s is exactly one spawn. The new particle is moved on by this same step,
    // which is where the 0.05 in the 2.55 s below comes from.
    EXPECT_TRUE(system->Update(0.05f));
    Particle& particle = FirstParticle(system);
    // An endless particle is given the largest 32-bit unsigned number as its life in seconds, so
    // it still counts down but does not run out in practice.
    EXPECT_FLOAT_EQ(particle.mTotalLife, 4294967295.0f);
    for (int i = 0; i < 25; ++i)
    {
        system->Update(0.1f);
    }
    // 2.55 s along a 1 s path: the third pass, 0.55 of the way.
    EXPECT_GT(particle.mLife, 0.0f);
    // The count is of finished passes, so the third pass has 2. The remaining 0.55 of a path that
    // climbs from 0 to 4 gives 0.55 x 4 = 2.2.
    EXPECT_EQ(particle.mPathLoopCount, 2);
    EXPECT_NEAR(particle.mPosition.y, 2.2f, 1e-3f);
}

// The spawn window of 5 to 6 s is measured along the emitter's path, and one node makes no path.
// The kind therefore spawns from the start, and the 3 s run here end before the window would have
// opened.
TEST_F(ParticleFiles, OneEmitterNodeSpawnsOutsideItsWindowAndNeverStops)
{
    ParticleSystem* system = FromText(OneKind("", kOneEmitterNode,
                                              "maxNumParticles=\"50\" spawnStartTime=\"5\" spawnEndTime=\"6\" "
                                              "spawnFrequency=\"10\"",
                                              kTwoParticleNodes));
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 30; ++i)
    {
        EXPECT_TRUE(system->Update(0.1f));
    }
    EXPECT_TRUE(system->mEmitters[0]->mActive);
    // Ten a second, each living 1 s.
    EXPECT_NEAR(LiveParticles(system), 10, 1);
}

// Spawns that find no free slot are not dropped but kept in the accumulator, and what is still
// owed when the spawn window closes is thrown away.
TEST_F(ParticleFiles, OwedSpawnsWaitForFreeSlotsUntilTheWindowEnds)
{
    ParticleSystem* system =
        FromText(OneKind("loop=\"0\"", "<emitterNode time=\"0\" /><emitterNode time=\"10\" />",
                         "maxNumParticles=\"2\" spawnStartTime=\"0\" spawnEndTime=\"3\" spawnFrequency=\"10\"",
                         "<particleNode time=\"0\" /><particleNode time=\"5\" />"));
    ASSERT_NE(system, nullptr);
    ParticleKind* kind = system->mEmitters[0]->mKinds[0];
    for (int i = 0; i < 10; ++i)
    {
        system->Update(0.1f);
    }
    // Both slots busy from the first update; the rest is owed.
    EXPECT_EQ(LiveParticles(system), 2);
    // 10 a second for 1 s makes 10 owed, less the 2 that found a slot. The particles live 5 s, so
    // no slot comes free in between.
    EXPECT_NEAR(kind->mSpawnAccumulator, 10.0f - 2.0f, 1e-3f);
    for (int i = 0; i < 25; ++i)
    {
        system->Update(0.1f);
    }
    // The time is now 3.5 s, past the window's end at 3 s. Both particles are still alive, so the
    // debt was cancelled by the window and not worked off.
    EXPECT_FLOAT_EQ(kind->mSpawnAccumulator, 0.0f);
}

// A lifetime ends even a looping system. Over its last half second the fade is the time left
// divided by 0.5, and Update returns false once the time is used up.
TEST_F(ParticleFiles, LifetimeFadesAndEnds)
{
    ParticleSystem* system =
        FromText(OneKind("loop=\"0\"", kTwoEmitterNodes, "maxNumParticles=\"1\"", kTwoParticleNodes));
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->IsLooping());
    EXPECT_TRUE(system->SetLifetime(0.4f));
    EXPECT_TRUE(system->Update(0.01f));
    // 0.4 - 0.01 = 0.39 s left, and 0.39 / 0.5 = 0.78. The next step leaves 0.2 s, so 0.4.
    EXPECT_NEAR(system->mFade, 0.78f, 1e-5f);
    EXPECT_TRUE(system->Update(0.19f));
    EXPECT_NEAR(system->mFade, 0.4f, 1e-5f);
    // About 0.01 s is left, so the system still runs; the step of 0.02 s after it goes below zero
    // and ends it.
    EXPECT_TRUE(system->Update(0.19f));
    EXPECT_FALSE(system->Update(0.02f));

    // Cutting a long step does not take the time off the lifetime twice.
    ParticleSystem* other = FromText(OneKind("loop=\"0\"", kTwoEmitterNodes, "", kTwoParticleNodes));
    ASSERT_NE(other, nullptr);
    other->SetLifetime(0.5f);
    EXPECT_TRUE(other->Update(0.3f));
    // 0.5 - 0.3 = 0.2. A step of 0.3 s is cut into shorter ones inside Update, and the lifetime
    // must go down by their sum alone.
    EXPECT_NEAR(other->mLifetime, 0.2f, 1e-5f);
}

TEST_F(ParticleFiles, LongStepsRunAsShortOnes)
{
    // A falling particle shows the steps: velocity first, then position.
    const std::string falling = OneKind("", kOneEmitterNode, "maxNumParticles=\"1\" spawnFrequency=\"20\" loop=\"0\"",
                                        "<particleNode time=\"0\" accelerationY=\"-10\" accelerationPower=\"1\" />"
                                        "<particleNode time=\"10\" accelerationY=\"-10\" accelerationPower=\"1\" />");
    ParticleSystem* system = FromText(falling);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->Update(0.3f));
    Particle& particle = FirstParticle(system);
    // Steps of 0.099, 0.099 and 0.102 s.
    EXPECT_NEAR(particle.mVelocity.y, -3.0f, 1e-4f);
    // The speed after the three steps is 0.99, 1.98 and 3.0, so the fall is about 0.6. One uncut
    // step of 0.3 s would give 0.3 x 3.0 = 0.9, which is how this line tells the two apart.
    EXPECT_NEAR(particle.mPosition.y, -(0.099f * 0.99f + 0.099f * 1.98f + 0.102f * 3.0f), 1e-4f);
    EXPECT_NEAR(particle.mPathTime, 0.3f, 1e-5f);
}

TEST_F(ParticleFiles, PathsFollowSpawnDirectionAndAttraction)
{
    // Spawned facing +x (yaw 90), the path's +z becomes +x; then half-way
    // pulled to the attraction point.
    ParticleSystem* system =
        FromText(OneKind("", kOneEmitterNode,
                         "maxNumParticles=\"1\" spawnFrequency=\"20\" loop=\"0\" angleYaw=\"90\" "
                         "attractionPoint0Source=\"targetPosition\"",
                         "<particleNode time=\"0\" positionZ=\"0\" /><particleNode time=\"1\" positionZ=\"2\" "
                         "attractionPoint0Power=\"1\" sizeX=\"3\" a=\"0\" />"));
    ASSERT_NE(system, nullptr);
    system->SetPosition(Vector3(10, 0, -10));
    ParticleKind* kind = system->mEmitters[0]->mKinds[0];
    // Written straight into the kind, so that the pull has a known target without an object for
    // the source to follow.
    kind->mAttractionPoint0 = Vector3(0, 8, 0);
    // The first step spawns the one particle (20 x 0.05 = 1) and the second brings it to 0.5 s,
    // the middle of its 1 s path.
    system->Update(0.05f);
    system->Update(0.45f);
    Particle& particle = FirstParticle(system);
    // t = 0.5: path point (11, 0, -10), half of it pulled to (0, 8, 0).
    EXPECT_NEAR(particle.mPosition.x, 5.5f, 1e-3f);
    EXPECT_NEAR(particle.mPosition.y, 4.0f, 1e-3f);
    EXPECT_NEAR(particle.mPosition.z, -5.0f, 1e-3f);
    // Size and colour run between the nodes like the position: halfway from 1 to 3 is 2, and
    // halfway from alpha 255 to 0 is 127.5, cut to 127.
    EXPECT_NEAR(particle.mSize.x, 2.0f, 1e-4f);
    EXPECT_EQ(particle.mColor >> 24, 127u);
    // Its box: a billboard reaches its size around its position.
    EXPECT_NEAR(system->mBoundingBox.min.x, 3.5f, 1e-3f);
    EXPECT_NEAR(system->mBoundingBox.max.y, 4.0f + particle.mSize.y, 1e-3f);
}

// Two nodes at the same time leave a gap of 0 to divide by. A step of 0.1 s is about 1e29 passes
// of the emitter's path and 1e19 of the particle's, too many to walk one by one or to hold in an
// integer, and the rate owes 1e29 spawns to two slots. The test passes if the updates return and
// the positions and the box stay finite.
TEST_F(ParticleFiles, DegenerateTimesStayFinite)
{
    // Equal node times and a path far shorter than a step.
    ParticleSystem* system = FromText(OneKind(
        "loop=\"0\"",
        "<emitterNode time=\"0\" /><emitterNode time=\"0\" positionX=\"1\" /><emitterNode time=\"1e-30\" />",
        "maxNumParticles=\"2\" spawnFrequency=\"1e30\" loop=\"0\"",
        "<particleNode time=\"0\" /><particleNode time=\"0\" positionX=\"5\" /><particleNode time=\"1e-20\" />"));
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(system->Update(0.1f));
    }
    EXPECT_TRUE(std::isfinite(system->mEmitters[0]->mPosition.x));
    EXPECT_TRUE(std::isfinite(FirstParticle(system).mPosition.x));
    EXPECT_TRUE(std::isfinite(system->mBoundingBox.min.x));
}

// Before the first update the box is a unit cube with its lowest corner at the position, so moving
// to (4, 5, -6) gives a far corner of (5, 6, -5).
TEST_F(ParticleFiles, BoxAndPosition)
{
    ParticleSystem* system = FromText(OneKind("", kTwoEmitterNodes, "", kTwoParticleNodes));
    ASSERT_NE(system, nullptr);
    system->SetPosition(Vector3(4, 5, -6));
    EXPECT_EQ(system->mBoundingBox.min, Vector3(4, 5, -6));
    EXPECT_EQ(system->mBoundingBox.max, Vector3(5, 6, -5));
    // A box without extent is left alone: the same call that moved the unit box does not touch
    // this one.
    system->mBoundingBox = BoundingBox(Vector3(0, 0, 0), Vector3(0, 0, 0));
    system->SetPosition(Vector3(4, 5, -6));
    EXPECT_EQ(system->mBoundingBox.max, Vector3(0, 0, 0));
}

// SetScale multiplies the node sizes by the new scale over the current one. The second call with 2
// is therefore 2 / 2 = 1 and changes nothing, and going back to 1 halves the sizes to those of the
// file. Plain multiplying would have reached 8.
TEST_F(ParticleFiles, ScaleIsARatio)
{
    ParticleSystem* system = FromText(
        OneKind("", "<emitterNode time=\"0\" sizeX=\"2\" /><emitterNode time=\"1\" />", "", kTwoParticleNodes));
    ASSERT_NE(system, nullptr);
    system->SetScale(2.0f);
    system->SetScale(2.0f);
    EXPECT_EQ(system->mEmitters[0]->mNodes[0].mSize, Vector3(4, 2, 2));
    system->SetScale(1.0f);
    EXPECT_EQ(system->mEmitters[0]->mNodes[0].mSize, Vector3(2, 1, 1));
}

// In a server world Update reports at once that the system is finished, unless it is marked
// interactive. An interactive one is kept running even though this one has no emitters.
TEST_F(ParticleFiles, ServerWorldsRunNoParticles)
{
    World server(World::kServer);
    ParticleSystem* bare = new ParticleSystem(&server);
    EXPECT_FALSE(bare->Update(0.1f));
    bare->mIsInteractive = true;
    EXPECT_TRUE(bare->Update(0.1f));
    bare->Release();
}

// A clone takes one more use of the textures and meshes its prototype holds, but has particle
// slots of its own and starts without the prototype's position and lifetime.
TEST_F(ParticleFiles, ClonesShareTheirPrototypesResources)
{
    // The texture and the mesh are made here and saved, so that the particle file below has real
    // files to load. The texture is 64 x 32 to give the animation rectangle different divisors
    // across and down.
    Texture texture(64, 32, mDevice.get(), TextureFlags::Lockable | TextureFlags::ThirtyTwoBit);
    ASSERT_TRUE(texture.Save("data/textures/spark.dds"));
    TriangleList mesh(1, 3, 0x152);
    mesh.mNumTriangles = 1;
    mesh.mNumVertices = 3;
    ASSERT_TRUE(mesh.Save("data/meshes/shard.itlb"));

    ParticleSystem* prototype = FromText(OneKind(
        "", kTwoEmitterNodes, "type=\"mesh\" maxNumParticles=\"5\"", kTwoParticleNodes,
        "<render><texture diffuseTexture=\"data/textures/spark.dds\" /><mesh file=\"data/meshes/shard.itlb\" />"
        "<morphFrames><frame time=\"0\" file=\"data/meshes/shard.itlb\" /><frame time=\"1\" "
        "file=\"data/meshes/none.itlb\" />"
        "</morphFrames><animationFrames><frame x=\"32\" y=\"16\" w=\"32\" h=\"16\" /></animationFrames></render>"));
    ASSERT_NE(prototype, nullptr);
    ParticleKind* kind = prototype->mEmitters[0]->mKinds[0];
    ASSERT_NE(kind->mTexture, nullptr);
    ASSERT_NE(kind->mMesh, nullptr);
    // The missing morph mesh is left out; rectangles are against 64 x 32.
    EXPECT_EQ(kind->mMorphFrames.Size(), 1u);
    // 32 / 64 across, and for the height 16 / 32.
    EXPECT_FLOAT_EQ(kind->mAnimationFrames[0].mX, 0.5f);
    EXPECT_FLOAT_EQ(kind->mAnimationFrames[0].mH, 0.5f);
    // Taken after the prototype has loaded, so that the checks below measure what the clone adds
    // and gives back, not how many uses loading takes.
    const unsigned textureUses = kind->mTexture->mUses;
    const unsigned meshUses = kind->mMesh->mUses;

    World client(World::kClient);
    // Set on the prototype so that a clone which copied them would show it: it must still have
    // position (0, 0, 0) and lifetime -1, which stands for none.
    prototype->SetPosition(Vector3(1, 2, 3));
    prototype->SetLifetime(3.0f);
    ParticleSystem* clone = prototype->Clone(&client);
    ParticleKind* copy = clone->mEmitters[0]->mKinds[0];
    EXPECT_EQ(clone->mWorld, &client);
    EXPECT_FALSE(clone->mInWorld);
    EXPECT_EQ(copy->mTexture, kind->mTexture);
    EXPECT_EQ(copy->mMesh, kind->mMesh);
    EXPECT_EQ(copy->mMorphFrames[0].mMesh, kind->mMesh);
    EXPECT_EQ(kind->mTexture->mUses, textureUses + 1);
    // Two more uses, because the kind holds the same mesh twice: as its mesh and in its one morph
    // frame.
    EXPECT_EQ(kind->mMesh->mUses, meshUses + 2);
    EXPECT_EQ(copy->mParticles.Size(), 5u);
    // Separate storage, or updating one system would move the particles of the other.
    EXPECT_NE(copy->mParticles.GetData(), kind->mParticles.GetData());
    EXPECT_STREQ(clone->mFileName.GetText(), prototype->mFileName.GetText());
    EXPECT_EQ(clone->mLifetime, -1.0f);
    EXPECT_EQ(clone->mWorldPosition, Vector3(0, 0, 0));
    EXPECT_EQ(clone->mBatch, prototype->mBatch);
    clone->Release();
    EXPECT_EQ(kind->mTexture->mUses, textureUses);
    EXPECT_EQ(kind->mMesh->mUses, meshUses);
}

// All systems draw through one batch, made with the first of them and freed with the last. A clone
// counts as a user of its own, so releasing the system it came from must not free the batch.
TEST_F(ParticleFiles, TheBatchLivesWithItsLastSystem)
{
    ASSERT_FALSE(ParticleBatchExists());
    ParticleSystem* first = FromText(OneKind("", kTwoEmitterNodes, "", kTwoParticleNodes));
    ParticleSystem* second = first->Clone(nullptr);
    TriangleList* batch = first->mBatch;
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->mMaxTriangles, kParticleBatchTriangles);
    EXPECT_EQ(batch->mMaxVertices, kParticleBatchVertices);
    EXPECT_EQ(batch->mFormat, kParticleBatchFormat);
    // The test releases both systems itself to control the order, so the list is emptied to keep
    // TearDown from releasing the first again. The clone was not in it.
    mSystems.clear();
    first->Release();
    EXPECT_TRUE(ParticleBatchExists());
    second->Release();
    EXPECT_FALSE(ParticleBatchExists());
    // The batch is made anew after it was freed, so the shared pointer must not be left over from
    // the first time.
    ParticleSystem* third = FromText(OneKind("", kTwoEmitterNodes, "", kTwoParticleNodes));
    EXPECT_NE(third->mBatch, nullptr);
    EXPECT_TRUE(ParticleBatchExists());
}

// The slot count in the file is changed between loads, so the count in a loaded system tells which
// version of the text it came from.
TEST_F(ParticleFiles, ManagerCachesOnePrototypePerFile)
{
    const char* name = "data/particles/spark.xml";
    WriteFile(name, OneKind("", kTwoEmitterNodes, "maxNumParticles=\"1\"", kTwoParticleNodes));
    World client(World::kClient);

    gSettings.mUseParticleSystemCache = false;
    // With the cache off, the last argument makes no difference: the file is read and a system is
    // returned either way, and no prototype is kept.
    ParticleSystem* first = gParticleSystemManager.Load(&client, name, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mWorld, &client);
    WriteFile(name, OneKind("", kTwoEmitterNodes, "maxNumParticles=\"2\"", kTwoParticleNodes));
    ParticleSystem* second = gParticleSystemManager.Load(&client, name, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mEmitters[0]->mKinds[0]->mParticles.Size(), 2u);
    EXPECT_EQ(gParticleSystemManager.GetCachedCount(), 0u);
    first->Release();
    second->Release();

    gSettings.mUseParticleSystemCache = true;
    // With the cache on, true means to fill the cache and nothing more: the prototype is made from
    // the file as it is now, with 2 slots, and null is returned. Here null is not a failure.
    EXPECT_EQ(gParticleSystemManager.Load(&client, name, true), nullptr);
    EXPECT_EQ(gParticleSystemManager.GetCachedCount(), 1u);
    WriteFile(name, OneKind("", kTwoEmitterNodes, "maxNumParticles=\"3\"", kTwoParticleNodes));
    // Another spelling of the same file finds the prototype.
    ParticleSystem* cached = gParticleSystemManager.Load(&client, "DATA\\particles\\Spark.xml", false);
    ASSERT_NE(cached, nullptr);
    // 2 and not 3: the system is copied from the prototype, so the file rewritten since is not
    // read. The name is looked up without regard to case or to the kind of slash.
    EXPECT_EQ(cached->mEmitters[0]->mKinds[0]->mParticles.Size(), 2u);
    EXPECT_EQ(gParticleSystemManager.Load(&client, name, true), nullptr);
    EXPECT_EQ(gParticleSystemManager.GetCachedCount(), 1u);
    // Systems from the manager belong to the caller, while the prototype stays in the cache until
    // Clear.
    cached->Release();
}
} // namespace

namespace
{
// The cached prototype and the survivor both refer to textures and meshes of a device that is
// destroyed halfway. The next load must make a new prototype for the new device, and the old
// systems must be copied and released without touching what has gone.
TEST_F(ParticleFiles, TheCacheLetsGoOfADeviceThatHasGone)
{
    Texture texture(64, 32, mDevice.get(), TextureFlags::Lockable | TextureFlags::ThirtyTwoBit);
    ASSERT_TRUE(texture.Save("data/textures/spark.dds"));
    TriangleList mesh(1, 3, 0x152);
    mesh.mNumTriangles = 1;
    mesh.mNumVertices = 3;
    ASSERT_TRUE(mesh.Save("data/meshes/shard.itlb"));
    const char* name = "data/particles/shard.xml";
    WriteFile(name, OneKind("", kTwoEmitterNodes, "type=\"mesh\" maxNumParticles=\"2\"", kTwoParticleNodes,
                            "<render><texture diffuseTexture=\"data/textures/spark.dds\" />"
                            "<mesh file=\"data/meshes/shard.itlb\" /></render>"));
    gSettings.mUseParticleSystemCache = true;
    World client(World::kClient);
    // A system of the first device that outlives it, beside the cached prototype.
    ParticleSystem* survivor = gParticleSystemManager.Load(&client, name, false);
    ASSERT_NE(survivor, nullptr);
    ASSERT_NE(survivor->mEmitters[0]->mKinds[0]->mTexture, nullptr);
    ASSERT_EQ(gParticleSystemManager.GetCachedCount(), 1u);

    // The device goes, with the textures and meshes it loaded, and another
    // takes its place.
    gApplication.mDevice = nullptr;
    mDevice.reset();
    mDevice = std::make_unique<Device3D>(mWindow, true);
    gApplication.mDevice = mDevice.get();

    ParticleSystem* fresh = gParticleSystemManager.Load(&client, name, false);
    ASSERT_NE(fresh, nullptr);
    // Still one: the prototype of the old device was replaced, not kept beside the new one.
    EXPECT_EQ(gParticleSystemManager.GetCachedCount(), 1u);
    ParticleKind* kind = fresh->mEmitters[0]->mKinds[0];
    ASSERT_NE(kind->mTexture, nullptr);
    ASSERT_NE(kind->mMesh, nullptr);
    // They are the new device's own: the same name there gives the same object.
    Texture* again = mDevice->GetTexture("data/textures/spark.dds", 0);
    EXPECT_EQ(again, kind->mTexture);
    EXPECT_EQ(kind->mTexture->GetWidth(), 64u);
    // Asking for the texture took one more use, which is given back so that the counts below hold
    // the systems' uses.
    mDevice->Release(again);

    // A copy of the survivor cannot share what is gone: it draws without it.
    ParticleSystem* copy = survivor->Clone(&client);
    EXPECT_EQ(copy->mEmitters[0]->mKinds[0]->mTexture, nullptr);
    EXPECT_EQ(copy->mEmitters[0]->mKinds[0]->mMesh, nullptr);
    copy->Release();
    // The survivor's texture had the same name as this one, so a release that went by the name or
    // to the current device would lower this count.
    const unsigned uses = kind->mTexture->mUses;
    survivor->Release();
    EXPECT_EQ(kind->mTexture->mUses, uses) << "the gone device's uses must not be taken from the new one";
    fresh->Release();
    gParticleSystemManager.Clear();
}
} // namespace
