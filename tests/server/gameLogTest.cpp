/*
 * These tests drive GameLog through its public calls and compare what it renders in memory with
 * what it leaves on disk. The fixture points the global storage at a fresh folder before each test
 * body, so relative names such as logs/game_7.xml resolve there, while the checks read the same
 * folder directly through the standard library. Events go in through AddEvent, which may rewrite
 * the file on its own depending on event times; WriteFile forces it, and ToText gives the text the
 * file is checked against. The storage root is shared by the whole process, so a log has to be
 * built after SetUp.
 */
#include "server/gameLog.h"

#include "platform/storage/storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// Each test gets a game folder of its own.
class GameLogFile : public testing::Test
{
protected:
    // The folder is named after the running test, so tests don't see each other's logs. Deleting
    // it first matters because a log left by an earlier run would occupy its name and push the new
    // one to a numbered name.
    void SetUp() override
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        mRoot = std::filesystem::absolute("gamelog_" + name);
        std::filesystem::remove_all(mRoot);
        std::filesystem::create_directories(mRoot);
        GetStorage()->SetRoot(mRoot.c_str());
    }
    // The folder stays on disk after the test, where its logs can be inspected; the next run's
    // SetUp deletes it.
    void TearDown() override { GetStorage()->SetRoot(""); }

    bool FileExists(const char* name) { return std::filesystem::exists(mRoot / name); }
    std::string ReadFile(const char* name)
    {
        // Binary mode keeps the bytes as written, which the size and terminating zero checks need.
        // A missing file and an empty one both come back as an empty string, so tests use that to
        // mean nothing has been written yet.
        std::ifstream file(mRoot / name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path mRoot;
};
} // namespace

TEST_F(GameLogFile, TextLayoutOfEveryEventKind)
{
    GameLog log(7, "Deathmatch");
    EXPECT_TRUE(std::filesystem::is_directory(mRoot / "logs"));
    EXPECT_STREQ(log.GetFileName(), "logs/game_7.xml");

    Array<int> winners;
    winners.Add(12);
    winners.Add(40);
    // Events are created with new and handed over; the test keeps no pointer and never deletes
    // them.
    log.AddEvent(new PlayerJoinEvent(1.5f, 12, "Light Team"));
    log.AddEvent(new PlayerDeathEvent(2.0f, 12, -1, ""));
    log.AddEvent(new PlayerDeathEvent(2.25f, 40, 12, "Gash"));
    log.AddEvent(new PlayerRevivedEvent(3.0f, 40));
    log.AddEvent(new DeathmatchWinEvent(4.0f, "Dark Team"));
    log.AddEvent(new DominationWinEvent(5.0f, "Light Team", 1000.9f, -3.0f));
    log.AddEvent(new ConquerSpawnPointEvent(6.0f, "Vulmek", 12));
    log.AddEvent(new RelicPickupEvent(7.0f, "Ember", 12));
    log.AddEvent(new RelicDropEvent(7.5f, "Ember", 12));
    log.AddEvent(new RelicCaptureEvent(8.0f, "Ember", 40));
    log.AddEvent(new RelicConquestWinEvent(9.0f, winners, "Dark Team"));
    log.AddEvent(new SupportEvent(10.0f, 40, "Heal", 25));
    log.AddEvent(new PlayerLeaveEvent(11.0f, 12));

    String text;
    log.ToText(text);
    // Several values change on the way into the text. The killer id -1 is printed as unsigned 32
    // bit, 4294967295; the score 1000.9 loses its fraction and becomes 1000; -3.0 is raised to 0;
    // and the two winners are joined as 12,40.
    EXPECT_STREQ(text,
                 "<gameLog variant=\"Deathmatch\">\n\n"
                 "\t<event time=\"1.500000\" type=\"playerJoin\" id=\"12\" team=\"Light Team\" />\n"
                 "\t<event time=\"2.000000\" type=\"playerDeath\" id=\"12\" killedBy=\"4294967295\" using=\"\" />\n"
                 "\t<event time=\"2.250000\" type=\"playerDeath\" id=\"40\" killedBy=\"12\" using=\"Gash\" />\n"
                 "\t<event time=\"3.000000\" type=\"playerRevived\" id=\"40\" />\n"
                 "\t<event time=\"4.000000\" type=\"deathmatchWin\" team=\"Dark Team\" />\n"
                 "\t<event time=\"5.000000\" type=\"dominationWin\" team=\"Light Team\" scoreWinner=\"1000\" "
                 "scoreLoser=\"0\" />\n"
                 "\t<event time=\"6.000000\" type=\"conquerSpawnPoint\" spawnPoint=\"Vulmek\" conqueredBy=\"12\" />\n"
                 "\t<event time=\"7.000000\" type=\"relicPickup\" relic=\"Ember\" pickedUpBy=\"12\" />\n"
                 "\t<event time=\"7.500000\" type=\"relicDrop\" relic=\"Ember\" droppedBy=\"12\" />\n"
                 "\t<event time=\"8.000000\" type=\"relicCapture\" relic=\"Ember\" capturedBy=\"40\" />\n"
                 "\t<event time=\"9.000000\" type=\"relicConquestWin\" players=\"12,40\" team=\"Dark Team\" />\n"
                 "\t<event time=\"10.000000\" type=\"support\" supporter=\"40\" skill=\"Heal\" score=\"25\" />\n"
                 "\t<event time=\"11.000000\" type=\"playerLeave\" id=\"12\" />\n"
                 "\n</gameLog>\n");
    // Rendering doesn't consume the events: all 13 are still held after ToText.
    EXPECT_EQ(log.GetEvents().Size(), 13u);
}

TEST_F(GameLogFile, AQuoteInANameCannotBreakTheDocument)
{
    GameLog log(1, "RelicConquest");
    log.AddEvent(new ConquerSpawnPointEvent(1.0f, "Gate \"North\" & <Keep>", 3));
    String text;
    log.ToText(text);
    EXPECT_NE(text.Find("spawnPoint=\"Gate &quot;North&quot; &amp; &lt;Keep&gt;\""), -1) << text.GetText();
}

TEST_F(GameLogFile, RewrittenOnlyWhenAnEventComesMoreThanThirtySecondsAfterTheLastWrite)
{
    GameLog log(3, "Domination");
    log.AddEvent(new PlayerJoinEvent(10.0f, 1, "Light Team"));
    log.AddEvent(new PlayerJoinEvent(30.0f, 2, "Dark Team"));
    EXPECT_EQ(ReadFile("logs/game_3.xml"), "") << "exactly 30 s after the start is not more than 30 s";

    // 30.5 s is more than 30 s past the start, so this event triggers the write and is itself
    // already in the file.
    log.AddEvent(new PlayerLeaveEvent(30.5f, 2));
    ASSERT_TRUE(FileExists("logs/game_3.xml"));
    EXPECT_EQ(log.mLastWriteTime, 30.5f);
    std::string first = ReadFile("logs/game_3.xml");
    EXPECT_NE(first.find("time=\"30.500000\" type=\"playerLeave\""), std::string::npos);

    // All these times are multiples of a half, which a float holds exactly, so 60.5 - 30.5 is
    // exactly 30 and the boundary is really tested.
    log.AddEvent(new PlayerJoinEvent(60.5f, 4, "Dark Team"));
    EXPECT_EQ(ReadFile("logs/game_3.xml"), first) << "60.5 is exactly 30 s after the write at 30.5";
    // 61.0 - 30.5 = 30.5, so the file is rewritten, and player 4's event, held back until now,
    // arrives together with player 5's.
    log.AddEvent(new PlayerJoinEvent(61.0f, 5, "Dark Team"));
    std::string second = ReadFile("logs/game_3.xml");
    EXPECT_NE(second.find("id=\"4\""), std::string::npos);
    EXPECT_NE(second.find("id=\"5\""), std::string::npos);

    // The file is the text and its terminating zero.
    String text;
    log.ToText(text);
    ASSERT_EQ(second.size(), text.GetLength() + 1);
    EXPECT_EQ(second.back(), '\0');
    EXPECT_EQ(second.substr(0, text.GetLength()), std::string(text.GetText()));
}

TEST_F(GameLogFile, AShortMatchIsWrittenOnlyWhenAsked)
{
    {
        GameLog log(9, "Deathmatch");
        log.AddEvent(new PlayerJoinEvent(1.0f, 1, "Light Team"));
        log.AddEvent(new PlayerDeathEvent(20.0f, 1, -1, ""));
        EXPECT_EQ(ReadFile("logs/game_9.xml"), "");
        // What a mode does when the match ends.
        log.WriteFile();
    }
    std::string file = ReadFile("logs/game_9.xml");
    EXPECT_NE(file.find("type=\"playerDeath\""), std::string::npos);
    EXPECT_EQ(file.back(), '\0');
}

TEST_F(GameLogFile, AFileThatCannotBeOpenedIsSkipped)
{
    // A file in the folder's place: no log can be written there, the write
    // fails silently and the log still collects its events.
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the log is built and tries to use that path as a folder.
        std::ofstream(mRoot / "logs") << "not a folder";
    }
    GameLog log(5, "Deathmatch");
    // At 40 s this event is already due for a write, so the failure is met twice: once inside
    // AddEvent and once in the explicit WriteFile.
    log.AddEvent(new PlayerJoinEvent(40.0f, 1, "Light Team"));
    log.WriteFile();
    EXPECT_TRUE(std::filesystem::is_regular_file(mRoot / "logs"));
    EXPECT_EQ(ReadFile("logs"), "not a folder");
    EXPECT_EQ(log.GetEvents().Size(), 1u);
}

// Offline every game has the id 0, and a host restarted in its folder may
// meet an id again: each game's log keeps a file of its own.
TEST_F(GameLogFile, EveryGameKeepsItsOwnFileWhenIdsRepeat)
{
    {
        GameLog first(0, "Deathmatch");
        first.AddEvent(new PlayerJoinEvent(1.0f, 11, "Light Team"));
        first.WriteFile();
        EXPECT_STREQ(first.GetFileName(), "logs/game_0.xml");
    }
    {
        // Two at once, as two servers of one program would be.
        GameLog second(0, "Domination");
        // Neither the second nor the third log has written anything when this one is built, yet
        // they must end up with different names.
        GameLog third(0, "RelicConquest");
        second.AddEvent(new PlayerJoinEvent(1.0f, 22, "Dark Team"));
        second.WriteFile();
        third.WriteFile();
        EXPECT_STREQ(second.GetFileName(), "logs/game_0_2.xml");
        EXPECT_STREQ(third.GetFileName(), "logs/game_0_3.xml");
    }
    EXPECT_NE(ReadFile("logs/game_0.xml").find("id=\"11\""), std::string::npos);
    EXPECT_NE(ReadFile("logs/game_0_2.xml").find("variant=\"Domination\""), std::string::npos);
    EXPECT_NE(ReadFile("logs/game_0_3.xml").find("variant=\"RelicConquest\""), std::string::npos);

    // A name taken under another case is taken too.
    std::filesystem::rename(mRoot / "logs" / "game_0_3.xml", mRoot / "logs" / "GAME_0_3.XML");
    {
        // On a case-sensitive file system a plain lookup of game_0_3.xml would miss the renamed
        // file, so getting number 4 shows that case is ignored. The block destroys this log before
        // the check that its file is gone.
        GameLog fourth(0, "Deathmatch");
        EXPECT_STREQ(fourth.GetFileName(), "logs/game_0_4.xml");
    }
    // The fourth wrote nothing: no empty file stays, and its name is free.
    EXPECT_FALSE(FileExists("logs/game_0_4.xml"));
    GameLog fifth(0, "Deathmatch");
    EXPECT_STREQ(fifth.GetFileName(), "logs/game_0_4.xml");
}
