#include "shippedContent.h"

#include "creatures/animationScript.h"
#include "creatures/walkableGrid.h"
#include "util/log.h"
#include "world/compoundObjectPart.h"
#include "world/particleSystemObject.h"
#include "world/relicConquestSpawnGroupPart.h"
#include "world/terrain.h"
#include "world/terrainPatch.h"
#include "world/worldMusic.h"

#include <gtest/gtest.h>

namespace
{
// The shipped game folder, seen through links from a scratch folder that is
// also the current directory (so the log and the texture cache land there),
// with a null device and the audio manager the client would have.
class ShippedContent : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::filesystem::path folder = LinkShippedGameFolder(mPrevious / ("shipped_" + name));
        std::filesystem::current_path(folder);
        GetStorage()->SetRoot("");
        std::filesystem::remove("application.log");

        mWindow = CreateProgramWindow("shipped", 0, 0, 32, 32, true);
        ASSERT_NE(mWindow, nullptr);
        mDevice = std::make_unique<Device3D>(mWindow, true);
        gApplication.mDevice = mDevice.get();
        mAudio = std::make_unique<AudioManager3>(nullptr);
        gGlobalState.audioManager = mAudio.get();
    }
    void TearDown() override
    {
        gParticleSystemManager.Clear();
        ClearRiggingCache();
        gGlobalState.audioManager = nullptr;
        mAudio.reset();
        if (mDevice != nullptr)
        {
            mDevice->Release(gSkyDomeTexture);
            mDevice->Release(gCloudTexture);
            mDevice->Release(gSkyDomeMesh);
        }
        gSkyDomeTexture = nullptr;
        gCloudTexture = nullptr;
        gSkyDomeMesh = nullptr;
        gApplication.mDevice = nullptr;
        mDevice.reset();
        DestroyProgramWindow(mWindow);
        std::filesystem::current_path(mPrevious);
    }

    // The log's ERROR lines. Without a playback device no sound loads, so
    // the lines about sounds are left out then.
    std::vector<std::string> ErrorLines() const
    {
        std::ifstream file("application.log", std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(file, line))
        {
            const bool soundWithoutDevice = !mAudio->HasDevice() && (line.find("sound") != std::string::npos ||
                                                                     line.find("Sample") != std::string::npos);
            if (line.find("ERROR") != std::string::npos && !soundWithoutDevice)
            {
                lines.push_back(line);
            }
        }
        return lines;
    }

    static std::string Joined(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
        {
            text += "\n  " + line;
        }
        return text;
    }

    std::filesystem::path mPrevious;
    Window* mWindow = nullptr;
    std::unique_ptr<Device3D> mDevice;
    std::unique_ptr<AudioManager3> mAudio;
};

// Every file that the shipped levels, objects, creatures and particle systems
// name (and the files those name in turn) is there and loads through the
// game's loader for its kind.
TEST_F(ShippedContent, EveryNamedFileExistsAndLoads)
{
    World client(World::kClient);
    World server(World::kServer);
    ContentReferenceWalk walk(mDevice.get(), &client, &server, mAudio.get());
    std::vector<std::string> starts = ShippedFiles("levels", {".xml"});
    for (const char* folder : {"data/objects", "data/creatures", "data/particles"})
    {
        for (const std::string& file : ShippedFiles(folder, {".xml", ".cmp"}))
        {
            starts.push_back(file);
        }
    }
    for (const std::string& start : starts)
    {
        walk.Visit(start, "");
    }
    EXPECT_TRUE(walk.mFailures.empty()) << Joined(walk.mFailures);
    EXPECT_TRUE(ErrorLines().empty()) << "loading the shipped content logged:" << Joined(ErrorLines());
    // The level names its objects, and they their meshes and textures.
    for (const char* followed :
         {"data/objects/bridge.cmp", "data/objects/meshes/bridgewalkable.itlb", "data/objects/textures/planks.dds"})
    {
        EXPECT_EQ(walk.mSeen.count(followed), 1u) << followed;
    }
}

// A move click shows where it sent the creature: every playable class finds
// the two marks in the common map, and each lays its ring at the clicked
// point rather than at the creature's feet.
TEST_F(ShippedContent, AMoveClickLeavesItsMarkWhereItWasAimed)
{
    World world(World::kClient);
    for (const char* file : {"data/creatures/templar.xml", "data/creatures/witch.xml", "data/creatures/prowler.xml"})
    {
        SCOPED_TRACE(file);
        Creature* creature = new Creature(&world);
        ASSERT_TRUE(creature->Load(file));
        world.AddObject(creature);
        creature->Release();
        creature->SetPosition(Vector3(4.0f, 0.0f, -4.0f));
        for (const char* name : {"WalkTo", "InvalidWalkTo"})
        {
            SCOPED_TRACE(name);
            AnimationScript* script = creature->GetAnimationScript(name, true);
            ASSERT_NE(script, nullptr);
            ActionTarget target;
            target.mKind = 6;
            target.mPosition = Vector3(30.0f, 2.0f, -25.0f);
            target.mRadius = 1.0f;
            script->SetTarget(target);
            const unsigned before = world.mObjects.Size();
            ASSERT_NE(creature->PlayAnimationScript(script, 1.0f), -1.0f);
            script->Update(0.05f);
            std::vector<Vector3> marks;
            for (unsigned i = before; i < world.mObjects.Size(); ++i)
                if (auto* carrier = dynamic_cast<ParticleSystemObject*>(world.mObjects[i]))
                    marks.push_back(carrier->mParticleSystem->GetPosition());
            ASSERT_EQ(marks.size(), 1u);
            EXPECT_NEAR(marks[0].x, 30.0f, 1e-3f);
            EXPECT_NEAR(marks[0].z, -25.0f, 1e-3f);
            // The mark is a one-off: a second click at once plays it again.
            EXPECT_NE(creature->PlayAnimationScript(script, 1.0f), -1.0f);
            script->Update(0.05f);
        }
    }
    std::ifstream log("application.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("No AnimationScript"), std::string::npos) << text;
    EXPECT_EQ(text.find("already playing"), std::string::npos) << text;
}

// The walk itself: names are found in attributes and lists, followed once,
// and a missing or broken one is reported with the file that named it.
TEST_F(ShippedContent, WalkReportsMissingAndBrokenNamesWithTheirSource)
{
    std::filesystem::create_directories("walk");
    std::ofstream("walk/top.xml")
        << R"(<top icon="walk/missing.dds,0,0,8,8" other="walk/inner.xml" again="WALK/INNER.XML"
        word="Idle" number="1.5"/>)";
    std::ofstream("walk/inner.xml") << R"(<inner mesh="walk/notAMesh.itlb" broken="walk/broken.xml"/>)";
    std::ofstream("walk/notAMesh.itlb") << "MLTL";
    std::ofstream("walk/broken.xml") << "<broken";
    World client(World::kClient);
    World server(World::kServer);
    ContentReferenceWalk walk(mDevice.get(), &client, &server, mAudio.get());
    walk.Visit("walk/top.xml", "");

    const std::vector<std::string> expected = {
        "walk/missing.dds is missing (named by walk/top.xml in icon)",
        "walk/notAMesh.itlb does not load: not a mesh file (named by walk/inner.xml in mesh)",
        "walk/broken.xml does not load: not XML (named by walk/inner.xml in broken)",
    };
    EXPECT_EQ(walk.mFailures, expected);
    EXPECT_EQ(walk.mSeen.size(), 5u) << "every name is visited once, whatever its case";
}
} // namespace

namespace
{
unsigned CountElements(const std::string& text, const std::string& open)
{
    unsigned count = 0;
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1))
    {
        ++count;
    }
    return count;
}

// Each shipped level and what its game mode needs of it.
struct ShippedLevel
{
    const char* mName;
    const char* mGameVariant;
    unsigned mConquerable; // outposts that belong to nobody at first
    bool mGods;            // the four gods' outposts are among them
};
const ShippedLevel kShippedLevels[] = {
    {"vale", "Deathmatch", 0, false},
    {"crossing", "Domination", 6, true},
};

std::string WorldXmlOf(const char* level)
{
    std::ifstream xmlFile(std::string("levels/") + level + "/world.xml", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(xmlFile)), std::istreambuf_iterator<char>());
}

// The shipped levels in every kind of game world: every step of the load
// succeeds without an error, and the terrain, the walkability grid, the
// placed objects, (on the server) the creatures and the spawn groups of the
// game modes are there.
TEST_F(ShippedContent, TheShippedLevelsLoadInEveryKindOfWorld)
{
    for (const ShippedLevel& level : kShippedLevels)
    {
        const std::string xml = WorldXmlOf(level.mName);
        ASSERT_FALSE(xml.empty()) << level.mName;
        // The editor too: level designers open the shipped level to change it.
        for (int mode : {World::kServer, World::kClient, World::kEditor})
        {
            SCOPED_TRACE(std::string(level.mName) + (mode == World::kServer   ? " server"
                                                     : mode == World::kClient ? " client"
                                                                              : " editor"));
            std::filesystem::remove("application.log");
            World world(mode);
            ASSERT_TRUE(world.Load(level.mName, nullptr));
            EXPECT_TRUE(ErrorLines().empty()) << Joined(ErrorLines());
            EXPECT_STREQ(world.mGameVariant, level.mGameVariant);
            ASSERT_NE(world.mTerrain, nullptr);
            EXPECT_EQ(world.mTerrain->sizeX, 128u);
            EXPECT_EQ(world.mTerrain->sizeZ, 128u);
            ASSERT_NE(world.mWalkableGrid, nullptr);
            EXPECT_EQ(world.mWalkableGrid->GetWidth(), world.mTerrain->sizeX);
            EXPECT_EQ(world.mObjects.Size(), CountElements(xml, "<object "));
            EXPECT_EQ(world.mCreatures.Size(), mode != World::kClient ? CountElements(xml, "<creature ") : 0u);
            if (mode != World::kServer)
            {
                // The drawn parts: terrain buffers, the sky, and grass on the
                // meadows.
                EXPECT_NE(world.mTerrain->mVertexBuffer, nullptr);
                EXPECT_NE(gSkyDomeMesh, nullptr);
                EXPECT_NE(gSkyDomeTexture, nullptr);
                // The map window's picture: one pixel per world unit.
                ASSERT_NE(world.mTerrain->mMapTexture, nullptr);
                EXPECT_EQ(world.mTerrain->mMapTexture->GetWidth(), 16 * world.mTerrain->mPatchesX);
                EXPECT_EQ(world.mTerrain->mMapTexture->GetHeight(), 16 * world.mTerrain->mPatchesZ);
                unsigned grass = 0;
                for (TerrainPatch* patch : world.mTerrain->mPatches)
                {
                    for (const TerrainDetail& detail : patch->mDetails)
                    {
                        grass += detail.mSize > 0 ? 1 : 0;
                    }
                }
                EXPECT_GT(grass, world.mTerrain->mPatches.Size() * 50) << "grass grows on a good part of the valley";
            }

            // Each team has a base spawn group that cannot be taken, the
            // others belong to nobody and can be conquered; every group has
            // spawn points on walkable ground.
            std::map<std::string, unsigned> points;
            std::multiset<std::string> conquerableNames;
            for (WorldObject* object : world.mObjects)
            {
                CompoundObject* compound = static_cast<CompoundObject*>(object);
                const RelicConquestSpawnGroupPart* group = nullptr;
                for (CompoundObjectPart* part : compound->mParts)
                {
                    if (part->mType == CompoundObjectPart::TYPE_RELIC_CONQUEST_SPAWN_GROUP)
                    {
                        group = static_cast<RelicConquestSpawnGroupPart*>(part);
                    }
                }
                if (group == nullptr)
                {
                    continue;
                }
                const std::string owner = group->mInitiallyOwnedBy != nullptr ? group->mInitiallyOwnedBy : "";
                EXPECT_NE(group->mCanBeConquered, owner == "Light" || owner == "Dark")
                    << compound->mFileName << " owned by \"" << owner << "\"";
                if (owner.empty())
                {
                    conquerableNames.insert(compound->mName != nullptr ? compound->mName : "");
                }
                unsigned here = 0;
                for (CompoundObjectPart* part : compound->mParts)
                {
                    if (part->mType == CompoundObjectPart::TYPE_RELIC_CONQUEST_SPAWN_POINT)
                    {
                        ++here;
                        EXPECT_TRUE(world.IsWalkable(part->mWorldPosition)) << compound->mFileName;
                    }
                }
                EXPECT_GE(here, 4u) << compound->mFileName << " has too few spawn points";
                points[owner] += here;
            }
            EXPECT_GE(points["Light"], 4u);
            EXPECT_GE(points["Dark"], 4u);
            EXPECT_EQ(conquerableNames.size(), level.mConquerable);
            for (const char* god : {"Oshtar", "Thamra", "Vulmek", "Sel Aurin"})
            {
                EXPECT_EQ(conquerableNames.count(god), level.mGods ? 1u : 0u) << god;
            }
        }
    }
}

// The objects work with the world's queries: the bridges carry walkers over
// the river at their deck's height, houses and the outposts' stones block,
// the meadow is open and the water and the cliffs are not.
// Paths run from cell centre to cell centre over every cell the grid does
// not block, so where the grid leaves the meshes to decide, the meshes must
// let a walker stand at the centre: otherwise path finding leads walkers
// into railings and walls, where they stay.
TEST_F(ShippedContent, EveryCellTheGridLetsPathsThroughCanBeStoodOnAtItsCentre)
{
    for (const ShippedLevel& level : kShippedLevels)
    {
        SCOPED_TRACE(level.mName);
        World world(World::kServer);
        ASSERT_TRUE(world.Load(level.mName, nullptr));
        ASSERT_NE(world.mWalkableGrid, nullptr);
        std::string blocked;
        int deferred = 0;
        for (uint32_t row = 0; row < world.mTerrain->sizeZ; ++row)
        {
            for (uint32_t column = 0; column < world.mTerrain->sizeX; ++column)
            {
                const uint32_t value = world.mWalkableGrid->GetWalkability(column, row);
                if (value == 0 || value == 255)
                {
                    continue;
                }
                ++deferred;
                const Vector3 centre(2.0f * float(column) + 1.0f, 0.0f, -2.0f * float(row) - 1.0f);
                if (!world.IsWalkable(centre))
                {
                    blocked += " (" + std::to_string(int(centre.x)) + ", " + std::to_string(int(centre.z)) + ")";
                }
            }
        }
        EXPECT_GT(deferred, 0) << "the bridges' decks are the meshes' to decide";
        EXPECT_TRUE(blocked.empty()) << "cells the meshes block at the centre:" << blocked;
    }
}

TEST_F(ShippedContent, TheShippedLevelsAreWalkableWhereAPlayerExpects)
{
    for (const ShippedLevel& level : kShippedLevels)
    {
        SCOPED_TRACE(level.mName);
        World world(World::kServer);
        ASSERT_TRUE(world.Load(level.mName, nullptr));
        std::vector<CompoundObject*> bridges, houses, outposts;
        for (WorldObject* object : world.mObjects)
        {
            CompoundObject* compound = static_cast<CompoundObject*>(object);
            if (String::TextEqualsNoCase(compound->mFileName, "data/objects/bridge.cmp"))
            {
                bridges.push_back(compound);
            }
            if (String::TextEqualsNoCase(compound->mFileName, "data/objects/house.cmp"))
            {
                houses.push_back(compound);
            }
            if (std::string(compound->mFileName).find("data/objects/outpost") == 0)
            {
                outposts.push_back(compound);
            }
        }
        ASSERT_FALSE(bridges.empty());
        ASSERT_FALSE(houses.empty());
        for (CompoundObject* bridge : bridges)
        {
            const Vector3 middle = bridge->mPosition;
            float ground = 0.0f;
            ASSERT_TRUE(world.mTerrain->GetHeight(&middle, &ground));
            EXPECT_LT(ground, 0.0f) << "a bridge spans water";
            EXPECT_NEAR(world.GetHeight(middle), middle.y, 0.01f) << "walkers stand on the deck";
            EXPECT_TRUE(world.IsWalkable(middle));
            EXPECT_FALSE(world.IsWalkable(middle + Vector3(0, 0, 4))) << "beside the deck is the river";
            // Both ends meet walkable ground.
            for (float end : {-13.0f, 13.0f})
            {
                EXPECT_TRUE(world.IsWalkable(middle + Vector3(end, 0, 0))) << end;
            }
        }
        for (CompoundObject* house : houses)
        {
            EXPECT_FALSE(world.IsWalkable(house->mPosition)) << "a house blocks";
        }
        EXPECT_EQ(outposts.size(), level.mConquerable);
        for (CompoundObject* outpost : outposts)
        {
            EXPECT_FALSE(world.IsWalkable(outpost->mPosition)) << outpost->mFileName << ": the stone blocks";
            EXPECT_TRUE(world.IsWalkable(outpost->mPosition + Vector3(1.8f, 0, 0)))
                << outpost->mFileName << ": the plinth is walked on";
            EXPECT_TRUE(world.IsWalkable(outpost->mPosition + Vector3(0, 0, 8)))
                << outpost->mFileName << ": open ground round it";
        }
        for (Creature* creature : world.mCreatures)
        {
            EXPECT_TRUE(world.IsWalkable(creature->GetPosition())) << creature->mFileName;
            EXPECT_NEAR(world.GetHeight(creature->GetPosition()), creature->GetPosition().y, 0.05f)
                << creature->mFileName << " stands on the ground";
        }
        EXPECT_FALSE(world.IsWalkable(Vector3(4, 0, -128))) << "the cliffs close the valley";
        EXPECT_TRUE(world.IsWalkable(Vector3(48, 0, -128))) << "a camp is open ground";
    }
}
} // namespace

namespace
{
// The level's music: both pieces load into their groups and the script
// plays each of them.
TEST_F(ShippedContent, TheShippedLevelsMusicLoads)
{
    if (!mAudio->HasDevice())
    {
        GTEST_SKIP() << "no playback device: no sample loads";
    }
    WorldMusic music;
    ASSERT_TRUE(music.Load("levels/vale/music.xml"));
    music.FinishLoading();
    EXPECT_TRUE(ErrorLines().empty()) << Joined(ErrorLines());
    ASSERT_EQ(music.mGroups.Size(), 2u);
    for (WorldMusic::Group* group : music.mGroups)
    {
        EXPECT_EQ(group->mSamples.Size(), 1u) << group->mName;
        bool played = false;
        for (WorldMusic::Event* event : music.mEvents)
        {
            played =
                played || (String::TextEqualsNoCase(event->mGroupName, group->mName) && event->mTime < music.mDuration);
        }
        EXPECT_TRUE(played) << group->mName << " is never played";
    }
}
} // namespace
