/*
 * Tests loading and saving whole levels through World, from small level files that each test
 * writes to disk. The fixture puts the level's files in place first and then sets up a window and
 * a device, because client and editor worlds find the device through the global gApplication. Each
 * test builds its own World, calls Load and checks the members and the log text that result. The
 * saving tests load the written file into a second World and compare. One test runs a server world
 * on a second thread beside a client world and reads its results only after the join.
 */
#include "app/application.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "creatures/walkableGrid.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/particleSystemManager.h"
#include "world/terrain.h"
#include "world/world.h"

#include "levelFixture.h"
#include "worldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace
{
// The fixture level "fixture": flat ground at height 3, world.xml with
// settings, three placements of a gate (loose, locked, off the terrain), an
// object whose file is broken and a creature. Client and editor worlds draw
// on a null device.
class LevelLoading : public InScratchFolder
{
protected:
    // The base's SetUp runs first because everything below is written to relative paths. The
    // device needs the window, so it comes after it.
    void SetUp() override
    {
        InScratchFolder::SetUp();
        WriteFlatTerrain("fixture", 3.0f);
        WriteFile("data/objects/gate.cmp", GateObjectText());
        WriteFile("data/objects/broken.cmp", "<compoundObject><object type=\"interactionBox\"");
        WriteFile("levels/fixture/world.xml", WorldXml(false));

        mWindow = CreateProgramWindow("level", 0, 0, 32, 32, true);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, true);
        // A plain pointer only; mDevice keeps the ownership, so TearDown has to clear this before
        // the device goes.
        gApplication.mDevice = mDevice.get();
    }
    // Undoes SetUp in reverse. The sky textures and the mesh are globals that outlive any World,
    // so they are released while the device still exists. The window goes after the device that
    // was made on it, and the base's TearDown comes last.
    void TearDown() override
    {
        mDevice->Release(gSkyDomeTexture);
        mDevice->Release(gCloudTexture);
        mDevice->Release(gSkyDomeMesh);
        gApplication.mDevice = nullptr;
        mDevice.reset();
        DestroyProgramWindow(mWindow);
        InScratchFolder::TearDown();
    }

    // The values are chosen to show what loading does to them. A fog blue of 300 does not fit a
    // byte and becomes 300 - 256 = 44, or 0x2C, so the colour reads 0A142C. Each gate has y 99,
    // far above the ground at 3, which shows whether a placement was moved. The argument fills in
    // the last setting, noSkyDome.
    static std::string WorldXml(bool noSkyDome)
    {
        return std::string(R"(<world>
  <settings fogColorR="10" fogColorG="20" fogColorB="300" fogStart="12.5" fogEnd="80"
            ambienceR="0.25" ambienceG="0.5" ambienceB="0.75" lightColorR="1" lightColorG="0.9" lightColorB="0.8"
            noWater="true" noClouds="false" gameVariant="ctf" skyDome="system/meshes/otherDome.itlb"
            diffuseTextureName="data/textures/rock.dds" noSkyDome=")") +
               (noSkyDome ? "true" : "false") + R"(" />
  <object src="data/objects/gate.cmp" positionX="4" positionY="99" positionZ="-4" positionLocked="false"
          rotationX="0" rotationY="1.5" rotationZ="0" />
  <object src="data/objects/gate.cmp" positionX="6" positionY="99" positionZ="-6" positionLocked="true" color="7" />
  <object src="data/objects/gate.cmp" positionX="-10" positionY="99" positionZ="-4" />
  <object src="data/objects/broken.cmp" positionX="8" positionY="0" positionZ="-8" />
  <creature src="data/creatures/wolf.xml" positionX="2" positionY="3" positionZ="-2" rotation="0.5" />
</world>)";
    }

    // The cast is unchecked, so use this only with levels whose objects are all compound objects.
    // The index follows the order in world.xml without the broken placement: 0 is the loose gate,
    // 1 the locked one, 2 the one off the terrain.
    static CompoundObject* Object(World& world, unsigned index)
    {
        return static_cast<CompoundObject*>(world.mObjects[index]);
    }

    // Owned by hand: TearDown gives it to DestroyProgramWindow.
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
};

// Loads the same level once per mode and checks both what a mode must load and what it must leave
// alone. Most checks are the same for every mode; the flags of Case mark the differences.
TEST_F(LevelLoading, EachModeLoadsWhatItNeeds)
{
    // The flags say whether the mode tries to load placed creatures, whether it ends on the final
    // status text, and whether it builds vertex buffers and asks for the sky's files.
    struct Case
    {
        int mode;
        bool creatures;
        bool stageTexts;
        bool graphics;
    };
    const Case cases[] = {
        {World::kServer, true, true, false},
        {World::kClient, false, false, true},
        {World::kEditor, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Starts the log afresh, so a message from the mode before cannot satisfy this mode's
        // searches.
        std::filesystem::remove("application.log");
        // Overwrites the status line left by the pass before. Otherwise the server's closing text
        // would still be there when the client, which must not write it, is checked.
        DrawStatusScreen(nullptr, "before");
        int callbacks = 0;
        // The callbacks are lambdas without captures, which can still reach static variables. The
        // static pointer is set again in each pass to that pass's own counter.
        static int* sCallbacks;
        sCallbacks = &callbacks;
        // The renderer's hook for its render targets, as the client installs it.
        static int sTargetRebuilds;
        sTargetRebuilds = 0;
        gRecreateRenderTargets = [](bool*) { ++sTargetRebuilds; };
        World world(c.mode);
        const bool loaded = world.Load("fixture", [](World*) { ++*sCallbacks; });
        // The hook is cleared before the result is asserted, since a failing ASSERT_TRUE leaves
        // the test at once and would leave the hook installed.
        gRecreateRenderTargets = nullptr;
        ASSERT_TRUE(loaded);
        const std::string log = ReadLog();
        EXPECT_EQ(sTargetRebuilds, c.graphics ? 1 : 0);

        EXPECT_FALSE(world.mLoading);
        EXPECT_STREQ(world.mLevelName, "fixture");
        ASSERT_NE(world.mTerrain, nullptr);
        // Two patches of 8 samples each along x.
        EXPECT_EQ(world.mTerrain->sizeX, 16u);

        // Settings: the fog's blue is kept to its byte.
        EXPECT_EQ(world.mSkyDome.mFogColor & 0xFFFFFF, 0x0A142Cu);
        EXPECT_FLOAT_EQ(world.mSkyDome.mFogStart, 12.5f);
        EXPECT_FLOAT_EQ(world.mSkyDome.mAmbience[1], 0.5f);
        EXPECT_FLOAT_EQ(world.mSkyDome.mLightColor[2], 0.8f);
        EXPECT_TRUE(world.mSkyDome.mNoWater);
        EXPECT_STREQ(world.mGameVariant, "ctf");
        EXPECT_STREQ(world.mTerrain->mDiffuseTextureName, "data/textures/rock.dds");
        // The settings name a diffuse texture but no normal texture, so this one is the default.
        EXPECT_STREQ(world.mTerrain->mNormalTextureName, "data/textures/hm_totalkit_bump.dds");
        // The level gives no light direction either; these are the values a world has without one.
        EXPECT_NEAR(world.mLightDirection.y, -0.8f, 1e-5f);
        EXPECT_NEAR(world.mLightDirection.z, -0.6f, 1e-5f);

        // Objects in every mode; the broken one is logged and left out.
        ASSERT_EQ(world.mObjects.Size(), 3u);
        EXPECT_NE(log.find("ERROR : Failed to load CompoundObject \"data/objects/broken.cmp\""), std::string::npos);
        // Not locked and over the terrain, so its y of 99 is replaced by the ground's height, 3.
        EXPECT_NEAR(Object(world, 0)->mPosition.y, 3.0f, 1e-5f);
        EXPECT_FLOAT_EQ(Object(world, 0)->mRotation.y, 1.5f);
        // A placement without a color attribute ends up with 255; the second gate shows a given 7
        // being kept.
        EXPECT_EQ(Object(world, 0)->mColorIndex, 255);
        // A locked placement keeps the height from the file.
        EXPECT_FLOAT_EQ(Object(world, 1)->mPosition.y, 99.0f);
        EXPECT_EQ(Object(world, 1)->mColorIndex, 7);
        // At x -10 there is no terrain below, and the unlocked gate ends at height 0 instead of
        // keeping 99.
        EXPECT_FLOAT_EQ(Object(world, 2)->mPosition.y, 0.0f);
        for (WorldObject* object : world.mObjects)
        {
            EXPECT_FALSE(object->mAddedAtRunTime);
        }
        // Each gate has two parts, but only the lever is interactive, so three gates give three
        // entries and not six.
        EXPECT_EQ(world.mInteractiveObjects.Size(), 3u);
        EXPECT_EQ(static_cast<CompoundObject*>(world.mObjects[0])->mParts.Size(), 2u);

        // The fixture's creature file is missing: the server and the editor
        // report it, a client never looks at placed creatures.
        EXPECT_EQ(log.find("Failed to load creature \"data/creatures/wolf.xml\"") != std::string::npos, c.creatures);
        // Comparing two truth values checks both directions at once: the text must be there for
        // the server and must not be there for the others.
        EXPECT_EQ(std::string(GetStatusScreenLine(1)) == "game.ui.done", c.stageTexts);

        EXPECT_EQ(world.mTerrain->mVertexBuffer != nullptr, c.graphics);
        // The level folder holds no sky files, so the failure messages are the proof that a mode
        // tried to load them, and their absence that it did not.
        EXPECT_EQ(log.find("Could not load skydome texture") != std::string::npos, c.graphics);
        EXPECT_EQ(log.find("Could not load skydome \"system/meshes/otherDome.itlb\"") != std::string::npos, c.graphics);

        // No walkable.dds: every cell is walkable.
        ASSERT_NE(world.mWalkableGrid, nullptr);
        // One cell per terrain sample, so (15, 15) is the last cell.
        EXPECT_EQ(world.mWalkableGrid->GetWidth(), 16u);
        EXPECT_EQ(world.mWalkableGrid->GetWalkability(15, 15), 255u);
        // Only a lower bound, so that adding a loading step does not break the test.
        EXPECT_GT(callbacks, 8);
    }
}

// Uses a creature file that does exist, unlike the wolf of the fixture level. The second placement
// has an x too large for a float, whose greatest value is about 3.4e38, and must be dropped
// without failing the load.
TEST_F(LevelLoading, PlacedCreaturesStandWhereTheLevelPutsThem)
{
    WriteFile("data/creatures/probe.xml", R"(<creature version="4.0" id="probe" ai="melee"><body/></creature>)");
    WriteFile("levels/fixture/world.xml", R"(<world>
  <creature src="data/creatures/probe.xml" positionX="5" positionY="7" positionZ="-6" rotation="1.25" />
  <creature src="data/creatures/probe.xml" positionX="10000000000000000000000000000000000000000" positionY="0" positionZ="0" />
</world>)");
    for (int mode : {World::kServer, World::kEditor, World::kClient})
    {
        SCOPED_TRACE(mode);
        World world(mode);
        ASSERT_TRUE(world.Load("fixture", nullptr));
        if (mode == World::kClient)
        {
            // A client's list stays empty although the file is there, and the checks below would
            // index into it.
            EXPECT_TRUE(world.mCreatures.IsEmpty());
            continue;
        }
        ASSERT_EQ(world.mCreatures.Size(), 1u) << "the one beyond every float is left out";
        Creature* probe = world.mCreatures[0];
        EXPECT_STREQ(probe->mFileName, "data/creatures/probe.xml");
        // The ground here is at height 3, so a kept y of 7 shows that creatures are not lowered
        // the way unlocked objects are.
        EXPECT_EQ(probe->GetPosition(), Vector3(5, 7, -6)) << "used as it stands, not put on the ground";
        // The destination starts at the creature's own position, not at the origin.
        EXPECT_EQ(probe->mDestination, Vector3(5, 7, -6));
        EXPECT_FLOAT_EQ(probe->mRotation, 1.25f);
        EXPECT_NE(probe->mController, nullptr);
        EXPECT_FALSE(probe->mAddedAtRunTime);
    }
}

// The level still names a dome mesh, but noSkyDome must win over it. The search text ends in an
// opening quote so that it matches only the message about the mesh and not the one about the
// skydome texture, which begins with the same words.
TEST_F(LevelLoading, NoSkyDomeLoadsNoMeshAndSaysNothingAboutIt)
{
    WriteFile("levels/fixture/world.xml", WorldXml(true));
    World world(World::kClient);
    ASSERT_TRUE(world.Load("fixture", nullptr));
    EXPECT_EQ(gSkyDomeMesh, nullptr);
    EXPECT_EQ(ReadLog().find("Could not load skydome \""), std::string::npos);
}

// The first save may differ from the handwritten level, in its layout for example, so the
// comparison is between two saves: loading what was saved and saving it again must give the same
// bytes.
TEST_F(LevelLoading, SavedLevelReadsBackTheSame)
{
    // Declared outside the block so that the text outlives the first world, which is gone before
    // the second one loads.
    std::string first;
    {
        World world(World::kEditor);
        ASSERT_TRUE(world.Load("fixture", nullptr));
        ASSERT_TRUE(world.SaveWorldXml());
        first = ReadFile("levels/fixture/world.xml");
    }
    // The blue of 300 was cut to 44 on loading, and 44 is what gets written.
    EXPECT_NE(first.find("\t\tfogColorB = \"44\"\n"), std::string::npos);
    EXPECT_NE(first.find("\t\tskyDome = \"system/meshes/otherDome.itlb\"\n"), std::string::npos);
    // The level set no sky texture, and a setting without a value is left out instead of being
    // written empty.
    EXPECT_EQ(first.find("skyDomeTexture"), std::string::npos);
    // The locked gate gave no rotation; the saved line spells it out as zeros and keeps the height
    // of 99.
    EXPECT_NE(first.find("\t<object positionX=\"6.000000\" positionY=\"99.000000\" positionZ=\"-6.000000\" "
                         "positionLocked=\"true\" rotationX=\"0.000000\" rotationY=\"0.000000\" "
                         "rotationZ=\"0.000000\" color=\"7\" src=\"data/objects/gate.cmp\" />\n"),
              std::string::npos);

    World again(World::kEditor);
    ASSERT_TRUE(again.Load("fixture", nullptr));
    EXPECT_EQ(again.mObjects.Size(), 3u);
    ASSERT_TRUE(again.SaveWorldXml());
    EXPECT_EQ(ReadFile("levels/fixture/world.xml"), first);

    // A placed creature is written with its file; objects other than
    // compound objects are not written at all.
    Creature* wolf = new Creature(&again);
    wolf->mFileName = StringDuplicate("data/creatures/wolf.xml");
    wolf->mPosition = Vector3(2.5f, 3.0f, -2.0f);
    wolf->mRotation = 0.5f;
    again.AddObject(wolf);
    // The world holds its own reference after AddObject, so the test gives up the one it got from
    // new. The sound below is handled in the same way.
    wolf->Release();
    // Stands in the world's object list with a type that is not a compound object's, to show that
    // saving passes over it.
    ProbeObject* sound = new ProbeObject(&again, WorldId::POSITIONED_SOUND);
    again.AddObject(sound);
    sound->Release();
    String text;
    again.BuildWorldXml(text);
    const std::string written = text.GetText();
    EXPECT_NE(written.find("\n\t<creature positionX=\"2.500000\" positionY=\"3.000000\" positionZ=\"-2.000000\" "
                           "rotation=\"0.500000\" src=\"data/creatures/wolf.xml\" />\n\n</world>"),
              std::string::npos);
    // Still the three gates: neither the sound nor the broken placement adds a line.
    EXPECT_EQ(CountOccurrences(written, "\t<object "), 3);
}

// Every text a level holds may carry the characters that end or open an
// attribute; saved and loaded, each comes back as it was, and the file stays
// a document the reader takes whole.
TEST_F(LevelLoading, TextsWithQuotesAndAmpersandsSurviveSaveAndLoad)
{
    // Holds both kinds of quotes, angle brackets and an ampersand. The file has to exist under
    // this very name, because the second load opens it from the path read back out of world.xml.
    const char* const tricky = "data/objects/a \"quoted\" <gate> & 'friends'.cmp";
    WriteFile(tricky, GateObjectText());
    {
        World world(World::kEditor);
        ASSERT_TRUE(world.Load("fixture", nullptr));
        // Replaces a text that its object owns as a new[] array. The old array is deleted before
        // the copy is made, so the new text must not point into it.
        auto set = [](char*& target, const char* text)
        {
            delete[] target;
            target = StringDuplicate(text);
        };
        set(world.mGameVariant, "ctf\" broken=\"yes");
        set(world.mSkyDome.mSkyDome, "system/meshes/<dome>&.itlb");
        set(world.mSkyDome.mSkyDomeTexture, "system/textures/sky\"&amp;.dds");
        set(world.mTerrain->mDiffuseTextureName, "data/textures/a&b.dds");
        set(world.mTerrain->mNormalTextureName, "data/textures/\"n\".dds");
        set(world.mTerrain->mSpecularTextureName, "data/textures/s>.dds");
        set(Object(world, 0)->mFileName, tricky);
        ASSERT_TRUE(world.SaveWorldXml());
    }
    World again(World::kEditor);
    ASSERT_TRUE(again.Load("fixture", nullptr));
    // Written without escaping, this value would close its attribute and add a second one called
    // broken.
    EXPECT_STREQ(again.mGameVariant, "ctf\" broken=\"yes");
    EXPECT_STREQ(again.mSkyDome.mSkyDome, "system/meshes/<dome>&.itlb");
    // This text already looks like an escape. It must come back with its five characters &amp;
    // intact, so saving has to escape the ampersand and loading may decode only once.
    EXPECT_STREQ(again.mSkyDome.mSkyDomeTexture, "system/textures/sky\"&amp;.dds");
    EXPECT_STREQ(again.mTerrain->mDiffuseTextureName, "data/textures/a&b.dds");
    EXPECT_STREQ(again.mTerrain->mNormalTextureName, "data/textures/\"n\".dds");
    EXPECT_STREQ(again.mTerrain->mSpecularTextureName, "data/textures/s>.dds");
    ASSERT_EQ(again.mObjects.Size(), 3u);
    // Counts the matches instead of checking one index: exactly one gate carries the odd name, and
    // the other two keep theirs.
    int tricked = 0;
    for (WorldObject* object : again.mObjects)
        tricked += std::string(static_cast<CompoundObject*>(object)->mFileName) == tricky;
    EXPECT_EQ(tricked, 1);
}

// Numbers that overflow are refused one by one, each with a line in the log, while the valid
// lightColorR beside them is still taken.
TEST_F(LevelLoading, SettingsThatAreNoFiniteNumberKeepTheirValueAndReadBackTheSame)
{
    // 78 digits overflow a float to infinity, 400 a double.
    WriteFile("levels/fixture/world.xml", "<world><settings fogStart=\"" + std::string(78, '9') + "\" fogEnd=\"-" +
                                              std::string(78, '9') + "\" ambienceG=\"" + std::string(400, '9') +
                                              "\" lightColorR=\"0.5\" /></world>");
    std::string first;
    {
        World world(World::kEditor);
        // Taken before Load, so these are the values of a new world. The checks after loading
        // compare them exactly, because a refused setting must leave its member untouched.
        const float fogStart = world.mSkyDome.mFogStart;
        const float fogEnd = world.mSkyDome.mFogEnd;
        const float ambience = world.mSkyDome.mAmbience[1];
        ASSERT_TRUE(world.Load("fixture", nullptr));
        EXPECT_EQ(world.mSkyDome.mFogStart, fogStart);
        EXPECT_EQ(world.mSkyDome.mFogEnd, fogEnd);
        EXPECT_EQ(world.mSkyDome.mAmbience[1], ambience);
        EXPECT_FLOAT_EQ(world.mSkyDome.mLightColor[0], 0.5f);
        const std::string log = ReadLog();
        for (const char* key : {"fogStart", "fogEnd", "ambienceG"})
            EXPECT_NE(log.find(std::string("setting ") + key + " is no usable number"), std::string::npos) << key;
        ASSERT_TRUE(world.SaveWorldXml());
        first = ReadFile("levels/fixture/world.xml");
    }
    // An infinity that had slipped into a member would be printed as inf just before the closing
    // quote, and the next load would refuse it.
    EXPECT_EQ(first.find("inf\""), std::string::npos);
    EXPECT_EQ(first.find("nan\""), std::string::npos);
    World again(World::kEditor);
    ASSERT_TRUE(again.Load("fixture", nullptr));
    ASSERT_TRUE(again.SaveWorldXml());
    EXPECT_EQ(ReadFile("levels/fixture/world.xml"), first);
}

// Without a settings element the terrain still needs all three texture names, so loading fills in
// the defaults.
TEST_F(LevelLoading, EmptyWorldGetsTheDefaultTerrainTextures)
{
    WriteFile("levels/fixture/world.xml", "<world></world>");
    World world(World::kEditor);
    ASSERT_TRUE(world.Load("fixture", nullptr));
    EXPECT_TRUE(world.mObjects.IsEmpty());
    EXPECT_STREQ(world.mTerrain->mDiffuseTextureName, "data/textures/hm_totalkit.dds");
    EXPECT_STREQ(world.mTerrain->mNormalTextureName, "data/textures/hm_totalkit_bump.dds");
    EXPECT_STREQ(world.mTerrain->mSpecularTextureName, "data/textures/hm_totalkit_specular.dds");
    // Saved, the names are written out and read back.
    ASSERT_TRUE(world.SaveWorldXml());
    EXPECT_NE(ReadFile("levels/fixture/world.xml").find("diffuseTextureName = \"data/textures/hm_totalkit.dds\""),
              std::string::npos);
}

// Tells what a level can do without from what it cannot: a missing world.xml gives an empty but
// usable world, a missing level fails, and so does a name that is not a plain folder name.
TEST_F(LevelLoading, MissingFilesAndRefusedNames)
{
    {
        // SetUp wrote this file; the terrain beside it stays.
        std::filesystem::remove("levels/fixture/world.xml");
        World world(World::kServer);
        EXPECT_TRUE(world.Load("fixture", nullptr));
        EXPECT_TRUE(world.mObjects.IsEmpty());
        EXPECT_NE(world.mWalkableGrid, nullptr);
        EXPECT_NE(ReadLog().find("world.xml"), std::string::npos);
    }
    {
        // There is no such level, so Load fails and leaves neither a terrain nor a grid behind.
        World world(World::kServer);
        EXPECT_FALSE(world.Load("nowhere", nullptr));
        EXPECT_EQ(world.mTerrain, nullptr);
        EXPECT_EQ(world.mWalkableGrid, nullptr);
    }
    // Covers the empty name, parent folders, both path separators, a leading dot and a drive
    // prefix. Saving must refuse as well, so that no file is written outside a level's own folder.
    for (const char* name : {"", "..", "../fixture", "a/b", "a\\b", ".hidden", "c:x"})
    {
        World world(World::kServer);
        EXPECT_FALSE(world.Load(name, nullptr)) << name;
        EXPECT_FALSE(world.SaveWorldXml()) << name;
    }
}

// The value depends on the column alone, so swapped axes would show: (5, 2) gives 105, but (2, 5)
// would give 102. The images here are at most 40 wide, so values end at 139 and never look like
// the 255 of a cell that no image covers.
uint8_t Diagonal(uint32_t c, uint32_t r)
{
    return c == r ? 0 : uint8_t(100 + c);
}

// An image is laid over the grid cell by cell without scaling. Cells outside it stay at 255, and a
// file shorter than its header promises is ignored as a whole.
TEST_F(LevelLoading, WalkabilityImageOfAnySizeNeverReachesPastTheGrid)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // Expected cells (3, 3), (5, 2), (15, 15).
        uint32_t diagonal, offDiagonal, farCorner;
    };
    // One byte short of the full 128 + 16 * 16 * 4 = 1152.
    std::vector<uint8_t> truncated = WalkabilityImage(16, 16, Diagonal);
    truncated.pop_back();
    // The header now claims 65535 by 65535 pixels, while only the 64 bytes of a 4 by 4 image
    // follow it.
    std::vector<uint8_t> lying = WalkabilityImage(4, 4, Diagonal);
    lying[12] = lying[16] = 0xFF;
    lying[13] = lying[17] = 0xFF;
    // The larger image must be read with its own row length of 40, or (5, 2) would not give 105.
    // The smaller one, 6 by 4, covers the first two cells but not (15, 15). The last one is
    // shorter than the 128-byte header itself.
    const Case cases[] = {
        {"exact", WalkabilityImage(16, 16, Diagonal), 0, 105, 0},
        {"larger", WalkabilityImage(40, 20, Diagonal), 0, 105, 0},
        {"smaller", WalkabilityImage(6, 4, Diagonal), 0, 105, 255},
        {"truncated", truncated, 255, 255, 255},
        {"header claims more", lying, 255, 255, 255},
        {"header only", std::vector<uint8_t>(100, 0), 255, 255, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the world loads it.
        std::ofstream("levels/fixture/walkable.dds", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        World world(World::kServer);
        ASSERT_TRUE(world.Load("fixture", nullptr));
        EXPECT_EQ(world.mWalkableGrid->GetWalkability(3, 3), c.diagonal);
        EXPECT_EQ(world.mWalkableGrid->GetWalkability(5, 2), c.offDiagonal);
        EXPECT_EQ(world.mWalkableGrid->GetWalkability(15, 15), c.farCorner);
    }
}

// Both worlds load the same level at the same time, and the particle cache, a global, must be
// touched by the client alone.
TEST_F(LevelLoading, AServerWorldLoadsOnItsThreadBesideTheClientsWorld)
{
    // As a local game runs: the game server's thread loads, ticks and ends
    // its world while the interface thread does the same with the client's.
    // The level's object plays a particle system from its idle script.
    WriteFile("data/particles/spark.xml", "<particleSystem><emitter loop=\"0\"><emitterNode /><particle>"
                                          "<particleNode /><particleNode time=\"1\" /><render><texture /></render>"
                                          "</particle></emitter></particleSystem>");
    WriteFile("data/objects/brazier.cmp", R"(<compoundObject name="Brazier">
  <object type="interactionBox" id="bowl" isInteractive="true" interactionBoxSizeX="1" interactionBoxSizeY="1"
          interactionBoxSizeZ="1" />
  <animationScript id="Idle" isLooping="true">
    <event type="playParticleSystem" time="0.1" src="data/particles/spark.xml" />
  </animationScript>
</compoundObject>)");
    WriteFlatTerrain("shared", 1.0f);
    WriteFile("levels/shared/world.xml", R"(<world>
  <object src="data/objects/brazier.cmp" positionX="4" positionY="0" positionZ="-4" />
  <object src="data/objects/gate.cmp" positionX="8" positionY="0" positionZ="-8" />
</world>)");
    // The cache outlives single tests, so it is emptied here for the count at the end to mean this
    // level only.
    gParticleSystemManager.Clear();

    bool serverLoaded = false;
    unsigned serverObjects = 0;
    // The lambda writes to locals by reference, so the thread has to be joined before they go out
    // of scope. The main thread reads them only after the join, which makes the writes visible to
    // it.
    std::thread serverThread(
        [&]
        {
            World server(World::kServer);
            serverLoaded = server.Load("shared", nullptr);
            // Five steps of 0.1 take the world to about 0.5 seconds, well past the script's event
            // at 0.1.
            for (int i = 0; i < 5; ++i)
                server.Update(0.1f);
            serverObjects = server.mObjects.Size();
        });
    bool clientLoaded = false;
    unsigned clientCarriers = 0;
    {
        // The block ends the client's world before the join, so it may be torn down while the
        // server's is still running.
        World client(World::kClient);
        clientLoaded = client.Load("shared", nullptr);
        for (int i = 0; i < 5; ++i)
            client.Update(0.1f);
        for (WorldObject* object : client.mObjects)
            clientCarriers += object->mWorldId.GetType() == WorldId::PARTICLE_SYSTEM_OBJECT;
        // An EXPECT on purpose: leaving the test here through an ASSERT would destroy a thread
        // that was not joined, which ends the whole program.
        EXPECT_NE(client.mTerrain->mVertexBuffer, nullptr);
    }
    serverThread.join();

    EXPECT_TRUE(serverLoaded);
    EXPECT_TRUE(clientLoaded);
    // The server made no effect objects and left the cache to the client.
    EXPECT_EQ(serverObjects, 2u);
    // Only the brazier has a script, so the client gets one particle object beside its two placed
    // objects.
    EXPECT_EQ(clientCarriers, 1u);
    EXPECT_EQ(gParticleSystemManager.GetCachedCount(), 1u);
    gParticleSystemManager.Clear();
}
} // namespace
