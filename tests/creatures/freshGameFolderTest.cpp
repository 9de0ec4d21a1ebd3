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

#include <filesystem>
#include <memory>
#include <string>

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
