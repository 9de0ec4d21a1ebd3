#include "shippedContent.h"

#include "app/log.h"
#include "creatures/walkableGrid.h"
#include "world/compoundObjectPart.h"
#include "world/relicConquestSpawnGroupPart.h"
#include "world/terrain.h"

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
            const bool soundWithoutDevice =
                !mAudio->HasDevice() && (line.find("sound") != std::string::npos || line.find("Sample") != std::string::npos);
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
}

// The walk itself: names are found in attributes and lists, followed once,
// and a missing or broken one is reported with the file that named it.
TEST_F(ShippedContent, WalkReportsMissingAndBrokenNamesWithTheirSource)
{
    std::filesystem::create_directories("walk");
    std::ofstream("walk/top.xml") << R"(<top icon="walk/missing.dds,0,0,8,8" other="walk/inner.xml" again="WALK/INNER.XML"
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
