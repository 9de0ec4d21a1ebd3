/*
 * Loads compound objects from small XML texts into server and client worlds and checks the parts
 * that come out: meshes, spawn markers, sounds, particle systems and auras, plus the filter that
 * auras pick creatures by. The fixture writes square meshes into a scratch folder and lends a null
 * device to the application global, so asset loading runs without a display. Load keeps one
 * reference to each object it returns, and tests call ReleaseObjects while their local World still
 * exists. Most expectations read the public fields of a part directly, found by its index in
 * mParts, so element order in the XML matters.
 */
#include "app/application.h"
#include "client/renderer.h"
#include "creatures/bonusModifier.h"
#include "creatures/creature.h"
#include "creatures/walkableGrid.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/graphics/window.h"
#include "util/tiger.h"
#include "util/xmlDocument.h"
#include "world/auraPart.h"
#include "world/compoundObject.h"
#include "world/creatureAreaTracker.h"
#include "world/meshPart.h"
#include "world/particleSystem.h"
#include "world/particleSystemManager.h"
#include "world/relicConquestSpawnGroupPart.h"
#include "world/relicConquestSpawnPointPart.h"
#include "world/soundEmitter.h"
#include "world/world.h"

#include "levelFixture.h"
#include "worldTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
// A square of two triangles at height y over x and z from -half to half.
void WriteSquare(const char* path, uint32_t format, float half, float y)
{
    // Room for two triangles and four vertices; the counts in use are set by hand further down,
    // once the buffers are filled.
    TriangleList mesh(2, 4, format);
    const float corners[4][3] = {{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}};
    for (unsigned v = 0; v < 4; ++v)
    {
        // The position sits at the start of each vertex, so 12 bytes go in per corner and only the
        // stride depends on the format. The other vertex fields are not written here.
        memcpy(mesh.mVertices + size_t(v) * mesh.mVertexStride, corners[v], sizeof(corners[v]));
    }
    // Both triangles share the diagonal from corner 0 to corner 2.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    memcpy(mesh.mTriangles, indices, sizeof(indices));
    mesh.mNumTriangles = 2;
    mesh.mNumVertices = 4;
    // A fatal assertion needs a function that returns void, which is why the helper reports
    // failure this way and not through a result.
    ASSERT_TRUE(mesh.Save(path));
}

// Object files in a scratch game folder with a null device, as a headless
// server and a client without a display have it.
class PartKinds : public InScratchFolder
{
protected:
    // The base class goes first because the mesh files below are written to relative paths inside
    // its scratch folder.
    void SetUp() override
    {
        InScratchFolder::SetUp();
        mWindow = CreateProgramWindow("parts", 0, 0, 32, 32, true);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, true);
        // The global only borrows the device; mDevice owns it, so TearDown has to clear the global
        // before it destroys the device.
        gApplication.mDevice = mDevice.get();
        // The deck to draw has the format mesh parts require. The walkable and collision squares
        // use 0x152, which is accepted for those two roles, while plain.itlb uses it as a drawn
        // mesh to provoke the format error. The sizes matter too: the walkable square reaches 2
        // from the centre at height 5, the blocking one only 0.5.
        WriteSquare("data/meshes/deck.itlb", MeshPart::kMeshFormat, 2.0f, 0.0f);
        WriteSquare("data/meshes/deckWalk.itlb", 0x152, 2.0f, 5.0f);
        WriteSquare("data/meshes/deckBlock.itlb", 0x152, 0.5f, 1.0f);
        WriteSquare("data/meshes/plain.itlb", 0x152, 1.0f, 0.0f);
    }
    // Undoes SetUp from the inside out. Particle systems and the sky globals go while the device
    // is still there to release them, then the global pointer, the device, the window it was made
    // for, and last the scratch folder.
    void TearDown() override
    {
        gParticleSystemManager.Clear();
        mDevice->Release(gSkyDomeTexture);
        mDevice->Release(gCloudTexture);
        mDevice->Release(gSkyDomeMesh);
        gApplication.mDevice = nullptr;
        mDevice.reset();
        DestroyProgramWindow(mWindow);
        InScratchFolder::TearDown();
    }

    // Null when the object's load fails.
    CompoundObject* Load(World* world, const std::string& text)
    {
        // A parse error is a non-fatal expectation because this function returns a value, which
        // the fatal gtest assertions do not allow.
        XMLDocument document;
        EXPECT_TRUE(document.ParseText(text.c_str()));
        // The new object starts with one reference. A failed load gives it up here; a good one
        // hands it to mObjects, so callers get a borrowed pointer and must not release it
        // themselves.
        CompoundObject* object = new CompoundObject(world);
        if (!object->Load(&document))
        {
            object->Release();
            return nullptr;
        }
        mObjects.push_back(object);
        return object;
    }

    // Call this before the World passed to Load goes out of scope, since the objects were built
    // with a pointer to it. The list is emptied as well, so a test can load and release several
    // times without releasing an object twice.
    void ReleaseObjects()
    {
        for (CompoundObject* object : mObjects)
        {
            object->Release();
        }
        mObjects.clear();
    }

    // Raw handle, destroyed by hand in TearDown after the device.
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
    // Holds one reference per object that loaded, until ReleaseObjects.
    std::vector<CompoundObject*> mObjects;
};

// The keys are pasted into the element as they are, so they must be complete attributes with their
// quotes. The mesh is fixed, which leaves the tests to vary everything else.
std::string MeshElement(const std::string& keys)
{
    return "<object type=\"mesh\" mesh=\"data/meshes/deck.itlb\" " + keys + " />";
}

// Goes through a whole level load instead of the fixture's Load, because height and walkability
// are answered by the world from its terrain, its grid and the meshes of placed objects together.
TEST_F(PartKinds, AServerLevelStandsOnWalkableMeshesAndIsBlockedByCollisionMeshes)
{
    // Ground at 3 rather than 0, so a height taken from the deck alone (5) can be told from deck
    // plus ground (8).
    WriteFlatTerrain("fixture", 3.0f);
    WriteFile("data/objects/bridge.cmp",
              "<compoundObject>" +
                  MeshElement("walkableMesh=\"data/meshes/deckWalk.itlb\" collisionMesh=\"data/meshes/deckBlock.itlb\" "
                              "shader=\"vegetation\" shaderDiffuse=\"data/textures/wood.dds\"") +
                  "</compoundObject>");
    // With its centre at (8, -8), the walkable square covers x from 6 to 10 and the blocking
    // square x from 7.5 to 8.5. The probes below are chosen around those edges.
    WriteFile(
        "levels/fixture/world.xml",
        "<world><object src=\"data/objects/bridge.cmp\" positionX=\"8\" positionY=\"0\" positionZ=\"-8\" /></world>");
    World world(World::kServer);
    ASSERT_TRUE(world.Load("fixture", nullptr));
    ASSERT_EQ(world.mObjects.Size(), 1u);
    // The level holds one object, so index 0 is the bridge and the cast is sound once the size has
    // been asserted.
    CompoundObject* bridge = static_cast<CompoundObject*>(world.mObjects[0]);
    ASSERT_EQ(bridge->mParts.Size(), 1u);
    MeshPart* deck = static_cast<MeshPart*>(bridge->mParts[0]);
    ASSERT_NE(deck->mMesh, nullptr);
    ASSERT_NE(deck->mWalkableMesh, nullptr);
    ASSERT_NE(deck->mCollisionMesh, nullptr);
    // A server makes no textures; vegetation is drawn in the blended pass.
    EXPECT_EQ(deck->mDiffuseTexture, nullptr);
    EXPECT_EQ(deck->mShader, 1);
    EXPECT_TRUE(deck->mIsTranslucent);

    // The walkable deck lies 5 above the ground at 3; its middle is blocked
    // where the grid leaves it to the meshes.
    world.mWalkableGrid->FillAll(128);
    // x = 9.5 is still on the deck, which ends at 10, so the answer is 3 + 5. x = 12 is past the
    // edge and falls back to the bare ground at 3.
    EXPECT_FLOAT_EQ(world.GetHeight(Vector3(9.5f, 0, -8)), 8.0f);
    EXPECT_FLOAT_EQ(world.GetHeight(Vector3(12, 0, -8)), 3.0f);
    // x = 8 lies inside the blocking square, 9.5 outside it but still on the deck: the collision
    // mesh blocks its own area and not the whole walkable one.
    EXPECT_FALSE(world.IsWalkable(Vector3(8, 0, -8)));
    EXPECT_TRUE(world.IsWalkable(Vector3(9.5f, 0, -8)));
}

TEST_F(PartKinds, MeshPartsReadTheirKeysAndPlaceTheirBox)
{
    World server(World::kServer);
    // The first element mixes "false", "0", "1" and "true", so both ways of writing a flag are
    // covered; the second has no keys and shows the defaults. Keep the spelling recievesShadow,
    // which is the key being read here although the field is mReceivesShadow.
    CompoundObject* object =
        Load(&server, "<compoundObject>" +
                          MeshElement("castsShadow=\"false\" recievesShadow=\"0\" fades=\"1\" "
                                      "isWalkable=\"true\" rotationY=\"90\" rotationVelocityY=\"45\"") +
                          MeshElement("") + "</compoundObject>");
    ASSERT_NE(object, nullptr);
    MeshPart* turned = static_cast<MeshPart*>(object->mParts[0]);
    MeshPart* plain = static_cast<MeshPart*>(object->mParts[1]);
    EXPECT_FALSE(turned->mCastsShadow);
    EXPECT_FALSE(turned->mReceivesShadow);
    EXPECT_TRUE(turned->mFades);
    EXPECT_TRUE(turned->mIsWalkable);
    EXPECT_TRUE(plain->mCastsShadow);
    EXPECT_TRUE(plain->mIsLit);
    EXPECT_EQ(plain->mWalkableMesh, nullptr);
    EXPECT_EQ(plain->mCollisionMesh, nullptr);
    // Without a shader key the part has -1, not the index of a named shader; "vegetation" gives 1
    // in the bridge test above.
    EXPECT_EQ(plain->mShader, -1);
    // Angles are written in degrees and kept in radians: 90 becomes pi / 2.
    EXPECT_NEAR(turned->mRotation.y, 1.5707963f, 1e-5f);
    // The velocity is in degrees per second in the file as well: 45 for 2 seconds adds 90 degrees,
    // taking the part from pi / 2 to pi.
    turned->Update(2.0f);
    EXPECT_NEAR(turned->mRotation.y, 3.1415926f, 1e-5f);
    EXPECT_EQ(turned->mLocalBox.min, Vector3(-2, 0, -2));

    // A part of a mesh 4 x 0 x 4 placed with its object 10 to the east.
    object->mPositionLocked = true;
    // Writing the field moves nothing by itself; UpdateTransform carries the new position into the
    // boxes of the parts. The square from -2 to 2 then gives 10 - 2 = 8 for the smallest x, 0 + 2
    // = 2 for the largest z, and 0 + 1 = 1 for its flat height.
    object->mPosition = Vector3(10, 1, 0);
    object->UpdateTransform();
    EXPECT_NEAR(plain->mBoundingBox.min.x, 8.0f, 1e-5f);
    EXPECT_NEAR(plain->mBoundingBox.max.z, 2.0f, 1e-5f);
    EXPECT_NEAR(plain->mBoundingBox.max.y, 1.0f, 1e-5f);
    EXPECT_EQ(plain->mWorldBox.min, plain->mBoundingBox.min);
    ReleaseObjects();
}

// Parts with equal material keys have the same material as far as their world can tell. A server
// makes no textures, so there only the shader separates keys, while on a client the textures count
// too.
TEST_F(PartKinds, MaterialKeysCoverTheShaderOnServersAndTheTexturesOnClients)
{
    // Each variant changes one thing against this one, so an unequal key can be put down to that
    // single attribute.
    const std::string same = MeshElement("shader=\"default\" shaderDiffuse=\"data/textures/a.dds\"");
    const std::string otherDiffuse = MeshElement("shader=\"default\" shaderDiffuse=\"data/textures/b.dds\"");
    const std::string otherNormal =
        MeshElement("shader=\"default\" shaderDiffuse=\"data/textures/a.dds\" shaderNormal=\"data/textures/n.dds\"");
    const std::string otherShader = MeshElement("shader=\"vegetation\" shaderDiffuse=\"data/textures/a.dds\"");
    // Resulting indices: 0 and 1 are identical, 2 has another diffuse texture, 3 adds a normal
    // map, 4 has another shader.
    const std::string text =
        "<compoundObject>" + same + same + otherDiffuse + otherNormal + otherShader + "</compoundObject>";

    World server(World::kServer);
    CompoundObject* onServer = Load(&server, text);
    World client(World::kClient);
    CompoundObject* onClient = Load(&client, text);
    ASSERT_NE(onServer, nullptr);
    ASSERT_NE(onClient, nullptr);
    auto key = [](CompoundObject* object, unsigned i) { return object->mParts[i]->mMaterialKey; };

    EXPECT_EQ(key(onServer, 0), key(onServer, 1));
    EXPECT_EQ(key(onServer, 0), key(onServer, 2));
    EXPECT_EQ(key(onServer, 0), key(onServer, 3));
    EXPECT_NE(key(onServer, 0), key(onServer, 4));

    EXPECT_EQ(key(onClient, 0), key(onClient, 1));
    EXPECT_NE(key(onClient, 0), key(onClient, 2));
    EXPECT_NE(key(onClient, 0), key(onClient, 3));
    EXPECT_NE(key(onClient, 0), key(onClient, 4));
    // The same element gets a different key in each kind of world, so keys must not be compared
    // across them.
    EXPECT_NE(key(onClient, 0), key(onServer, 0));
    // Naming a normal map sets its flag without touching the specular one.
    MeshPart* normal = static_cast<MeshPart*>(onClient->mParts[3]);
    EXPECT_TRUE(normal->mHasNormalMap);
    EXPECT_FALSE(normal->mHasSpecularMap);
    ReleaseObjects();
}

// The composed diffuse texture is cached on disk and is made again when the source is newer than
// the cache. File times are set explicitly, so the test needs no waiting.
TEST_F(PartKinds, ClientDiffuseTexturesAreMadeOnceAndAgainWhenTheSourceChanges)
{
    Texture wood(4, 4, mDevice.get(), TextureFlags::Lockable | TextureFlags::ThirtyTwoBit);
    ASSERT_TRUE(wood.Save("data/textures/wood.dds"));
    const std::string text =
        "<compoundObject>" + MeshElement("shaderDiffuse=\"data/textures/wood.dds\"") + "</compoundObject>";
    // The cache file is named by a digest of the two texture paths joined without a separator, the
    // part's own and the black system texture. A change to either path or their order looks for
    // another file.
    const std::string cache =
        "temporary/" + std::string(HexDigestString("data/textures/wood.ddssystem/textures/black.dds").GetText()) +
        ".dds";
    namespace fs = std::filesystem;
    World client(World::kClient);
    CompoundObject* first = Load(&client, text);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(static_cast<MeshPart*>(first->mParts[0])->mDiffuseTexture, nullptr);
    ASSERT_TRUE(fs::exists(cache));
    ReleaseObjects();

    // Older than the cache: reused. Newer: made again.
    const auto now = fs::last_write_time(cache);
    // Source at -200 s, cache at -100 s: the cache is newer and may be used. Both times are
    // offsets from one that was read from the file system, so no other clock is involved.
    fs::last_write_time("data/textures/wood.dds", now - std::chrono::seconds(200));
    fs::last_write_time(cache, now - std::chrono::seconds(100));
    ASSERT_NE(Load(&client, text), nullptr);
    // An unchanged time stamp proves that the file was not written again; the load succeeding
    // would not show it.
    EXPECT_EQ(fs::last_write_time(cache), now - std::chrono::seconds(100));
    ReleaseObjects();
    // Now the source at -50 s is newer than the cache at -100 s, so the load has to write the
    // cache and its time moves past the source's.
    fs::last_write_time("data/textures/wood.dds", now - std::chrono::seconds(50));
    ASSERT_NE(Load(&client, text), nullptr);
    EXPECT_GT(fs::last_write_time(cache), now - std::chrono::seconds(50));
    ReleaseObjects();
}

// A missing or wrongly formatted mesh is not skipped: it fails the load of the whole object, and
// the log names the file and its role.
TEST_F(PartKinds, MeshesThatDoNotLoadFailTheObject)
{
    struct Case
    {
        const char* mKeys;
        // Text expected straight after the error prefix. The four texts differ, so a line left in
        // the log by an earlier case cannot satisfy a later one.
        const char* mLog;
    };
    const Case cases[] = {
        {"mesh=\"data/meshes/none.itlb\"", "Could not load mesh \"data/meshes/none.itlb\""},
        {"mesh=\"data/meshes/deck.itlb\" walkableMesh=\"data/meshes/none.itlb\"",
         "Could not load walkable mesh \"data/meshes/none.itlb\""},
        {"mesh=\"data/meshes/deck.itlb\" collisionMesh=\"data/meshes/none.itlb\"",
         "Could not load collision mesh \"data/meshes/none.itlb\""},
        {"mesh=\"data/meshes/plain.itlb\"", "Invalid mesh format in file \"data/meshes/plain.itlb\""},
    };
    World server(World::kServer);
    for (const Case& c : cases)
    {
        // Load releases an object that failed and does not list it, so this test has nothing to
        // release at the end.
        EXPECT_EQ(
            Load(&server, std::string("<compoundObject><object type=\"mesh\" ") + c.mKeys + " /></compoundObject>"),
            nullptr);
        EXPECT_NE(ReadLog().find(std::string(" - ERROR : ") + c.mLog), std::string::npos) << c.mLog;
    }
}

// One text with seven elements is loaded in both modes. Each world ends up with five parts, but
// not the same five, so the indices used below differ between the two halves.
TEST_F(PartKinds, SpawnMarkersSoundsAndParticlesByWorldMode)
{
    // The smallest system used here: one emitter with one kind of particle, which is why the
    // client's copy has exactly one emitter. The sound file and none.xml are not written by this
    // test.
    WriteFile("data/particles/smoke.xml", "<particleSystem><emitter loop=\"0\"><emitterNode /><particle>"
                                          "<particleNode /><particleNode time=\"1\" /><render><texture /></render>"
                                          "</particle></emitter></particleSystem>");
    const std::string text = R"(<compoundObject>
  <object type="relicConquestSpawnGroup" canBeConquered="true" initiallyOwnedBy="Light" />
  <object type="relicConquestSpawnPoint" rotation="90" positionX="2" />
  <object type="soundEmitter" file="data/sounds/wind.ogg" playRange="6" stopRange="9" loop="0" muteRange="8" />
  <object type="particleSystem" file="data/particles/smoke.xml" positionY="4" />
  <object type="particleSystem" file="data/particles/smoke.xml" isInteractive="true" />
  <object type="particleSystem" file="data/particles/none.xml" />
  <object type="aura" />
</compoundObject>)";

    World server(World::kServer);
    CompoundObject* onServer = Load(&server, text);
    ASSERT_NE(onServer, nullptr);
    // In order: spawn group, spawn point, sound emitter, the interactive particle system and the
    // aura. Both other particle elements are dropped on a server, whether their file exists or
    // not.
    ASSERT_EQ(onServer->mParts.Size(), 5u);
    auto* group = static_cast<RelicConquestSpawnGroupPart*>(onServer->mParts[0]);
    EXPECT_TRUE(group->mCanBeConquered);
    EXPECT_STREQ(group->mInitiallyOwnedBy, "Light");
    auto* point = static_cast<RelicConquestSpawnPointPart*>(onServer->mParts[1]);
    EXPECT_NEAR(point->mRotation, 1.5707963f, 1e-5f);
    // The marker stands at x = 2 and its box reaches 1 to each lower side, so x starts at 1 while
    // y and z start at -1.
    EXPECT_EQ(point->mBoundingBox.min, Vector3(1, -1, -1));
    // A server plays nothing but keeps the ranges; the box spans the stop range.
    auto* sound = static_cast<SoundEmitter*>(onServer->mParts[2]);
    EXPECT_EQ(sound->mType, CompoundObjectPart::TYPE_SOUND_EMITTER);
    EXPECT_TRUE(sound->mSamples.IsEmpty());
    // loop="0" in the file is stored as -1.
    EXPECT_EQ(sound->mLoop, -1);
    EXPECT_FLOAT_EQ(sound->mStopRange, 9.0f);
    // Only the interactive particle part is kept, as a bare looping system.
    auto* bare = static_cast<ParticleSystem*>(onServer->mParts[3]);
    EXPECT_EQ(bare->mType, CompoundObjectPart::TYPE_PARTICLE_SYSTEM);
    EXPECT_TRUE(bare->IsLooping());
    EXPECT_TRUE(bare->mEmitters.IsEmpty());
    // Having no emitters does not end the system; it still reports that it is running.
    EXPECT_TRUE(bare->Update(0.1f));
    auto* aura = static_cast<AuraPart*>(onServer->mParts[4]);
    EXPECT_FLOAT_EQ(aura->mRange, 0.0f);

    // A client without sound drops the emitter; the particle files that
    // load become systems, the missing one is left out.
    World client(World::kClient);
    CompoundObject* onClient = Load(&client, text);
    ASSERT_NE(onClient, nullptr);
    // In order: spawn group, spawn point, the first smoke system, the interactive one and the
    // aura. The sound and the missing file leave no gap, which moves the smoke to index 2.
    ASSERT_EQ(onClient->mParts.Size(), 5u);
    EXPECT_NE(ReadLog().find("SoundEmitter failed to load sound from file \"data/sounds/wind.ogg\""),
              std::string::npos);
    EXPECT_NE(ReadLog().find("Failed to load ParticleSystem \"data/particles/none.xml\""), std::string::npos);
    auto* smoke = static_cast<ParticleSystem*>(onClient->mParts[2]);
    EXPECT_EQ(smoke->mEmitters.Size(), 1u);
    EXPECT_EQ(smoke->mWorld, &client);
    // The rotation is only stored here; the SetPosition that follows passes both on to the parts.
    // A turn about the vertical axis leaves the part's offset (0, 4, 0) alone, so it lands at (5,
    // 4, -5), and a yaw of 1 gives the quaternion y = sin(1 / 2).
    onClient->mRotation = Vector3(0, 1.0f, 0);
    onClient->SetPosition(5, 0, -5);
    EXPECT_EQ(smoke->mWorldPosition, Vector3(5, 4, -5));
    EXPECT_NEAR(smoke->mOrientation.y, std::sin(0.5f), 1e-5f);
    EXPECT_TRUE(onClient->Update(0.1f));
    // The update must not drop parts, which would show here as a smaller count.
    EXPECT_EQ(onClient->mParts.Size(), 5u);
    ReleaseObjects();
}

// Accepts is called directly, so no position or range plays a part, only the creature's state and
// the tracker's settings.
TEST_F(PartKinds, TheTrackerFilters)
{
    World world(World::kServer);
    Team* light = world.GetTeam("Light");
    struct Case
    {
        // Names the row in the failure message.
        const char* mWhat;
        CreatureState mState;
        bool mInanimate;
        bool mRemoved;
        bool mLiving;
        bool mDead;
        bool mInanimateCounts;
        const char* mRequired;
        const char* mExcluded;
        bool mAccepted;
    };
    const Case cases[] = {
        {"anyone", STATE_ALIVE, false, false, false, false, false, nullptr, nullptr, true},
        {"removed", STATE_ALIVE, false, true, false, false, false, nullptr, nullptr, false},
        {"inanimate", STATE_ALIVE, true, false, false, false, false, nullptr, nullptr, false},
        {"inanimate counted", STATE_ALIVE, true, false, false, false, true, nullptr, nullptr, true},
        {"dead among the living", STATE_DEAD, false, false, true, false, false, nullptr, nullptr, false},
        {"living among the dead", STATE_ALIVE, false, false, false, true, false, nullptr, nullptr, false},
        {"team required in any case", STATE_ALIVE, false, false, false, false, false, "LIGHT", nullptr, true},
        {"other team required", STATE_ALIVE, false, false, false, false, false, "Dark", nullptr, false},
        {"team excluded", STATE_ALIVE, false, false, false, false, false, nullptr, "light", false},
    };
    for (const Case& c : cases)
    {
        Creature* creature = new Creature(&world);
        creature->SetTeam(light);
        creature->mState = c.mState;
        creature->mInanimate = c.mInanimate;
        // A negative time means the creature has not been removed; zero or more counts as removed.
        creature->mRemovedTime = c.mRemoved ? 1.0f : -1.0f;
        // A fresh tracker per row keeps the settings of one case out of the next.
        CreatureAreaTracker tracker;
        tracker.mOnlyLiving = c.mLiving;
        tracker.mOnlyDead = c.mDead;
        tracker.mIncludeInanimate = c.mInanimateCounts;
        tracker.mRequiredTeam = c.mRequired;
        tracker.mExcludedTeam = c.mExcluded;
        EXPECT_EQ(tracker.Accepts(creature), c.mAccepted) << c.mWhat;
        creature->SetTeam(nullptr);
        creature->Release();
    }
}

// An aura at (10, 0, -10) on a server: creatures walk in and out, die and
// come back while the aura decides every 0.2 s.
class Auras : public PartKinds
{
protected:
    // The aura part belongs to its object, which stays alive through the reference Load put in
    // mObjects, so the returned pointer is good until ReleaseObjects at least.
    AuraPart* MakeAura(World* world, const char* keys)
    {
        CompoundObject* object =
            Load(world, std::string("<compoundObject><object type=\"aura\" ") + keys + " /></compoundObject>");
        EXPECT_NE(object, nullptr);
        object->mPositionLocked = true;
        object->SetPosition(10, 0, -10);
        world->AddObject(object);
        return static_cast<AuraPart*>(object->mParts[0]);
    }
    Creature* AddCreature(World* world, const Vector3& position, const char* team)
    {
        Creature* creature = new Creature(world);
        // The radius decides how far from a centre a creature can still touch it, which the test
        // without a range relies on.
        creature->mAttributes[ATTRIBUTE_RADIUS] = 0.5f;
        creature->SetPosition(position);
        creature->SetTeam(world->GetTeam(team));
        world->AddObject(creature);
        // The world keeps its own reference, so the returned pointer stays usable for as long as
        // the creature is in that world.
        creature->Release();
        return creature;
    }
};

TEST_F(Auras, GiveTheBonusWhileCreaturesStayAndTakeItBackWhenTheyLeaveOrDie)
{
    World world(World::kServer);
    AuraPart* aura = MakeAura(&world, "range=\"3\" factionFilter=\"Light,Neutral\" movementSpeedBonusPercent=\"25\"");
    EXPECT_FLOAT_EQ(aura->mBonusModifier->mMovementSpeedBonusPercent, 25.0f);
    // The box spans the range on each axis around (10, 0, -10): 10 - 3, 0 - 3 and -10 - 3.
    EXPECT_EQ(aura->mBoundingBox.min, Vector3(7, -3, -13));
    // The walker and the enemy both stand 1 from the centre, so only the faction filter tells them
    // apart. The third has the right team but stands 10 away.
    Creature* walker = AddCreature(&world, Vector3(11, 0, -10), "Light");
    Creature* enemy = AddCreature(&world, Vector3(10, 0, -11), "Dark");
    Creature* far = AddCreature(&world, Vector3(20, 0, -10), "Light");
    BonusModifier* bonus = aura->mBonusModifier;

    // The first server tick decides at once.
    aura->Update(0.0f);
    EXPECT_TRUE(walker->HasBonusModifier(bonus));
    EXPECT_FALSE(enemy->HasBonusModifier(bonus));
    EXPECT_FALSE(far->HasBonusModifier(bonus));

    // Leaving counts at the next decision, 0.2 s later.
    walker->SetPosition(Vector3(15, 0, -10));
    aura->Update(0.1f);
    // Only 0.1 s has passed since the last decision, so the bonus is still there although the
    // walker now stands 5 away. The next step brings the sum to 0.25 s, past the 0.2 s interval.
    EXPECT_TRUE(walker->HasBonusModifier(bonus));
    aura->Update(0.15f);
    EXPECT_FALSE(walker->HasBonusModifier(bonus));
    walker->SetPosition(Vector3(10, 0, -10));
    // Steps of 0.25 s are longer than the interval, so from here on each update makes a decision.
    aura->Update(0.25f);
    EXPECT_TRUE(walker->HasBonusModifier(bonus));

    // Dying inside takes it; being revived inside does not give it back.
    walker->mState = STATE_DEAD;
    aura->Update(0.25f);
    EXPECT_FALSE(walker->HasBonusModifier(bonus));
    // The walker has not moved, so it never comes in anew and stays without the bonus, unlike
    // after its walk out and back above.
    walker->mState = STATE_ALIVE;
    aura->Update(0.25f);
    EXPECT_FALSE(walker->HasBonusModifier(bonus));
    EXPECT_TRUE(aura->mAffected.IsEmpty());

    // A client's aura decides nothing.
    World client(World::kClient);
    // No faction filter and a visitor right at the centre, with a step of five intervals: the
    // world's mode is the reason left for the bonus not being given.
    AuraPart* mirrored = MakeAura(&client, "range=\"3\"");
    Creature* visitor = AddCreature(&client, Vector3(10, 0, -10), "Light");
    mirrored->Update(1.0f);
    EXPECT_FALSE(visitor->HasBonusModifier(mirrored->mBonusModifier));
    // Both worlds are still in scope here, as the objects of both are in the list.
    ReleaseObjects();
}

TEST_F(Auras, WithoutARangeTheCreaturesOwnRadiusMustReachTheCentre)
{
    World world(World::kServer);
    AuraPart* aura = MakeAura(&world, "");
    Creature* touching = AddCreature(&world, Vector3(10.4f, 0, -10), "Light");
    Creature* beside = AddCreature(&world, Vector3(10.6f, 0, -10), "Light");
    aura->Update(0.3f);
    EXPECT_TRUE(touching->HasBonusModifier(aura->mBonusModifier));
    EXPECT_FALSE(beside->HasBonusModifier(aura->mBonusModifier));
    ReleaseObjects();
}
} // namespace
