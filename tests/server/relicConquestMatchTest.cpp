#include "app/application.h"
#include "creatures/botController.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "creatures/skill.h"
#include "creatures/team.h"
#include "platform/graphics/device3D.h"
#include "platform/storage/storage.h"
#include "server/gameLog.h"
#include "server/relicConquest.h"
#include "server/server.h"
#include "support/capturingNetServer.h"
#include "support/testPaths.h"
#include "util/debugLog.h"
#include "util/random.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The shipped game folder seen through links from a folder of the test's
// own, so that the match log and the application log stay out of the
// checkout.
std::filesystem::path LinkGameFolder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(MIRELUNE_TEST_GAME_DIR))
    {
        const std::filesystem::path link = folder / entry.path().filename();
        if (entry.is_directory() && !std::filesystem::exists(std::filesystem::symlink_status(link)))
        {
            std::filesystem::create_directory_symlink(std::filesystem::absolute(entry.path()), link);
        }
    }
    return folder;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped RelicConquest level on a server whose transport only
// records. Bots join the way the server's own bot filling will place them:
// a loaded character with a bot controller, in a team, added to the world
// and announced to the mode.
class RelicConquestMatch : public testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(LinkGameFolder(mPrevious / "relicConquestMatch"));
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot("");
        mLogStart = std::filesystem::exists("application.log") ? std::filesystem::file_size("application.log") : 0;
        // The bots' orders are debug lines, which this test reads.
        SetDebugLog(true);
        // The level's objects load their meshes through the device, a null
        // one here as on a server without a display.
        mDevice = std::make_unique<Device3D>(nullptr, true);
        gApplication.mDevice = mDevice.get();
        // A seed under which the match, run tick by tick, shows every kind of
        // event within one round; the rules themselves do not depend on it.
        SeedRand15(5);
        mServer.mNet = &mNet;
        mServer.mGameId = 41;
        mServer.mMapName.Set("shrines");
        ASSERT_TRUE(mServer.LoadGame());
        mMode = dynamic_cast<RelicConquest*>(mServer.mWorld->mGameMode);
        ASSERT_NE(mMode, nullptr);
    }
    void TearDown() override
    {
        SetDebugLog(false);
        mServer.StopGame();
        gApplication.mDevice = nullptr;
        mDevice.reset();
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        std::filesystem::current_path(mPrevious);
    }

    Creature* AddBot(const char* file, const char* team, int id)
    {
        World* world = mServer.mWorld;
        Creature* bot = new Creature(world);
        EXPECT_TRUE(bot->Load(file)) << file;
        // A class file lists its skills unlearned: these bots learned them all.
        for (Skill* skill : bot->mSkills)
            skill->SetLevel(1);
        bot->RecalculateAttributes();
        bot->mIsBot = true;
        bot->mCharacterId = id;
        delete bot->mController;
        bot->mController = new BotController(bot);
        bot->SetTeam(world->GetTeam(team));
        world->AddObject(bot);
        bot->Release();
        world->mGameMode->OnPlayerJoin(bot);
        return bot;
    }

    // The lines this test added to the application log.
    std::vector<std::string> NewLogLines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadFile("application.log").substr(mLogStart));
        for (std::string line; std::getline(text, line);)
        {
            lines.push_back(line);
        }
        return lines;
    }

    std::filesystem::path mPrevious;
    std::string mPreviousRoot;
    uintmax_t mLogStart = 0;
    std::unique_ptr<Device3D> mDevice;
    CapturingNetServer mNet;
    Server mServer;
    RelicConquest* mMode = nullptr;
};
} // namespace

TEST_F(RelicConquestMatch, BotsOfBothTeamsPlayTheShippedLevelToTheEndOfTheRound)
{
    ASSERT_TRUE(mMode->mActive) << "the shipped level sets the mode up";
    EXPECT_EQ(mMode->mSpawnPoints.size(), 4u);
    EXPECT_EQ(mMode->mRelics.size(), 4u);
    EXPECT_EQ(mMode->mTeams[0].mDropPoints.size(), 4u);
    EXPECT_EQ(mMode->mTeams[1].mDropPoints.size(), 4u);

    const char* classes[] = {"data/creatures/templar.xml", "data/creatures/reaver.xml", "data/creatures/seeker.xml",
                             "data/creatures/shadowblade.xml"};
    for (int i = 0; i < 8; ++i)
    {
        AddBot(classes[(i / 2) % 4], i % 2 == 0 ? "Light" : "Dark", 100 + i);
    }

    World* world = mServer.mWorld;
    const float step = 0.1f;
    int ticks = 0;
    while (mMode->mRestartCountdown == -1.0f && ticks < 20000)
    {
        world->Update(step);
        ++ticks;
    }
    ASSERT_NE(mMode->mRestartCountdown, -1.0f) << "the round ends by capture or by time";
    EXPECT_FALSE(mMode->mActive);

    std::map<std::string, int> events;
    for (GameLogEvent* event : mMode->mLog->GetEvents())
    {
        ++events[event->mType.GetText()];
    }
    EXPECT_GT(mMode->mRelicsUnlocked, 0);
    EXPECT_EQ(events["playerJoin"], 8);
    EXPECT_GT(events["relicPickup"], 0);
    EXPECT_GT(events["relicDrop"], 0);
    EXPECT_GT(events["relicCapture"], 0);
    EXPECT_GT(events["conquerSpawnPoint"], 0);
    std::string summary;
    for (const auto& [type, count] : events)
    {
        summary += type + "=" + std::to_string(count) + " ";
    }
    RecordProperty("events", summary);

    // The bots' orders as the log tells them: fetching, carrying, guarding.
    std::map<std::string, int> orders;
    const char* kinds[] = {"fetches a relic", "carries its relic to a drop point", "guards", "chases an enemy carrier"};
    for (const std::string& line : NewLogLines())
    {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        if (line.find("BOT") == std::string::npos)
        {
            continue;
        }
        for (const char* kind : kinds)
        {
            orders[kind] += line.find(kind) != std::string::npos ? 1 : 0;
        }
    }
    // Fetching and carrying make the pickups and captures above; whether a
    // bot is ever sent to guard or to chase depends on how the fights go,
    // which every class's skills change. The rules' own tests give each
    // order its situation.
    EXPECT_GT(orders["fetches a relic"], 0);
    EXPECT_GT(orders["carries its relic to a drop point"], 0);
    RecordProperty("guards", orders["guards"]);
    RecordProperty("chases", orders["chases an enemy carrier"]);
    // Every hold the mode put on a creature is given back once the round is over.
    for (Creature* creature : world->mCreatures)
    {
        if (!creature->mIsBot)
        {
            continue;
        }
        // A Seeker's barrage roots it for as long as it plays; one still
        // firing when the round ends holds its own root.
        const int bombarding = creature->GetPlayingAction("Bombard", -1) != nullptr ? 1 : 0;
        EXPECT_EQ(creature->mIncapacitated, bombarding) << creature->mName;
        // A taunt, stun, knock-down or silence still running when the round
        // ends keeps its own hold, and so does a bull rush under way.
        int silencing = 0;
        int exhausting = 0;
        std::string effects;
        for (Effect* effect : creature->mEffects)
        {
            const char* name = effect->GetName();
            effects += std::string(name) + " ";
            const bool both = String::TextEqualsNoCase(name, "Taunted") || String::TextEqualsNoCase(name, "Stun") ||
                              String::TextEqualsNoCase(name, "Knockdown");
            silencing += both || String::TextEqualsNoCase(name, "Silenced") ? 1 : 0;
            exhausting += both ? 1 : 0;
        }
        const int rushing = creature->GetPlayingAction("Bullrush", -1) != nullptr ? 1 : 0;
        EXPECT_EQ(creature->mSilenced, silencing + rushing) << creature->mName << " with " << effects;
        EXPECT_EQ(creature->mExhausted, exhausting + rushing) << creature->mName << " with " << effects;
    }
}
