#include "app/application.h"
#include "app/settings.h"
#include "creatures/creature.h"
#include "creatures/creatureModel.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "shippedGameFolder.h"
#include "support/scratchGameFolder.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
class FreshGameFolder : public testing::Test
{
protected:
    void SetUp() override { mQuality = gSettings.mShaderQuality; }
    void TearDown() override
    {
        gSettings.mShaderQuality = mQuality;
        gApplication.mDevice = nullptr;
        GetStorage()->SetRoot("");
    }
    unsigned mQuality = 0;
};

// The body parts the creature file gives each of its bodies.
std::vector<int> PartsInFile(const std::string& file)
{
    XMLDocument document;
    std::vector<int> counts;
    if (!document.Load(file.c_str()))
        return counts;
    XMLNodeList* bodies = document.GetChildren("body");
    for (int i = 0; i < bodies->Length(); ++i)
        counts.push_back(bodies->Get(i)->GetChildren("bodyPart")->Length());
    return counts;
}
} // namespace

// A game folder as a fresh checkout has it, without the cache folder that
// loading converts meshes and merges textures into: every class creature
// still gets every body part with its mesh and both textures, the first time
// (when the cache is made) and the next (when it is read back).
TEST_F(FreshGameFolder, ClassCreaturesLoadEveryBodyPartWithItsMeshAndTextures)
{
    if (!WindowSystemAvailable())
        GTEST_SKIP() << "no display";
    namespace fs = std::filesystem;
    const fs::path root = MakeScratchFolderOverShippedGame("fresh_");
    ASSERT_FALSE(fs::exists(root / "temporary"));
    // Normal and specular maps are only loaded for per-pixel lighting.
    gSettings.mShaderQuality = 2;
    Window* window = CreateProgramWindow("fresh", 0, 0, 64, 64, false);
    ASSERT_NE(window, nullptr);
    {
        std::unique_ptr<Device3D> device = std::make_unique<Device3D>(window, false);
        gApplication.mDevice = device.get();
        LogWatch log;
        for (const char* name : {"templar", "reaver", "witch", "shadowblade", "seeker", "prowler"})
            for (const char* pass : {"first load", "from the cache"})
            {
                const std::string file = std::string("data/creatures/") + name + ".xml";
                SCOPED_TRACE(file + ", " + pass);
                const std::vector<int> expected = PartsInFile(file);
                ASSERT_FALSE(expected.empty());
                Creature* creature = new Creature(nullptr);
                ASSERT_TRUE(creature->Load(file.c_str()));
                ASSERT_EQ(creature->mBodies.Size(), expected.size());
                for (unsigned b = 0; b < creature->mBodies.Size(); ++b)
                {
                    const Body* body = creature->mBodies[b];
                    int ownParts = 0;
                    for (const BodyPart* part : body->mParts)
                    {
                        ownParts += part->mAttachedItem ? 0 : 1;
                        EXPECT_NE(part->mMesh, nullptr) << body->mId << " " << (part->mName ? part->mName : "item");
                        EXPECT_NE(part->mDiffuse, nullptr) << body->mId;
                        EXPECT_NE(part->mNormalSpecular, nullptr) << body->mId;
                    }
                    EXPECT_EQ(ownParts, expected[b]) << "body " << body->mId;
                }
                creature->OnRemovedFromWorld();
                creature->Release();
            }
        EXPECT_EQ(log.Complaints(), "");
        // The converted meshes and merged textures were kept for next time.
        EXPECT_TRUE(fs::is_directory(root / "temporary"));
        EXPECT_FALSE(fs::is_empty(root / "temporary"));
        gApplication.mDevice = nullptr;
    }
    DestroyProgramWindow(window);
}

// The game folder is the storage root, not the current folder: a merged
// texture older than its sources there is made again when a creature loads,
// and one newer than them is read back as it is.
TEST_F(FreshGameFolder, MergedTexturesOlderThanTheirSourcesAreMadeAgain)
{
    if (!WindowSystemAvailable())
        GTEST_SKIP() << "no display";
    namespace fs = std::filesystem;
    const fs::path root = MakeScratchFolderOverShippedGame("stale_");
    ASSERT_NE(fs::weakly_canonical(root), fs::weakly_canonical(fs::current_path()));
    Window* window = CreateProgramWindow("stale", 0, 0, 64, 64, false);
    ASSERT_NE(window, nullptr);
    {
        std::unique_ptr<Device3D> device = std::make_unique<Device3D>(window, false);
        gApplication.mDevice = device.get();
        const auto load = []
        {
            Creature* creature = new Creature(nullptr);
            EXPECT_TRUE(creature->Load("data/creatures/witch.xml"));
            creature->OnRemovedFromWorld();
            creature->Release();
        };
        const auto mergedTextures = [&]
        {
            std::vector<fs::path> found;
            for (const fs::directory_entry& entry : fs::directory_iterator(root / "temporary"))
                if (entry.path().extension() == ".dds")
                    found.push_back(entry.path());
            return found;
        };
        load();
        const std::vector<fs::path> merged = mergedTextures();
        ASSERT_FALSE(merged.empty());

        const fs::file_time_type now = fs::file_time_type::clock::now();
        for (const auto& [when, remade] :
             {std::pair{now - std::chrono::hours(24 * 365 * 20), true}, std::pair{now + std::chrono::hours(24), false}})
        {
            SCOPED_TRACE(remade ? "older than the sources" : "newer than the sources");
            for (const fs::path& file : merged)
                fs::last_write_time(file, when);
            load();
            for (const fs::path& file : merged)
                EXPECT_EQ(fs::last_write_time(file) != when, remade) << file.filename();
        }
        gApplication.mDevice = nullptr;
    }
    DestroyProgramWindow(window);
}
