/*
 * Checks a connection that answers master server commands itself, without a network. A request is
 * answered by the time SendRequest returns, and the connection then counts as both busy and done
 * until it is reset or cancelled. The server configuration is shared by the connections of the
 * process, so the fixture resets it before and after each test. Characters are read from the
 * storage root, unless another connection is wrapped: then character requests go there until
 * ResetAll ends the forwarding.
 */
#include "masterserver/localMasterServerConnection.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// Makes a scratch game folder holding a copy of the fixture's
// localCharacters/: two characters (alpha.xml, Bravo.xml) and a file that is
// not a character. It is the storage root, while the tests run in a folder
// of it without characters: the emulation reads the game folder, not the
// working folder. The log lines the tests cause land there too.
class LocalMasterServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        // One folder per test: ctest runs the tests side by side.
        const std::filesystem::path scratch =
            mPrevious /
            (std::string("localMasterServer_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an earlier run left behind; without this the copy below would fail on files
        // that already exist.
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch / "empty");
        // Without a recursive option this copies the files directly in the folder, but not the
        // contents of subfolders.
        std::filesystem::copy(MIRELUNE_TEST_FIXTURES_DIR "/masterserver/localCharacters", scratch / "localCharacters");
        // Root and working folder are both global to the process, so both old values are kept for
        // TearDown. The root has to be read before it is replaced.
        mPreviousRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(scratch.c_str());
        std::filesystem::current_path(scratch / "empty");
        mScratch = scratch;
        // Values set by an earlier test in the same process would otherwise show up in this test's
        // serverNewGame reply.
        LocalMasterServerConnection::ResetConfiguration();
    }
    void TearDown() override
    {
        GetStorage()->SetRoot(mPreviousRoot.c_str());
        std::filesystem::current_path(mPrevious);
        LocalMasterServerConnection::ResetConfiguration();
    }

    // Sends one request from a clean state and expects its answer at once. Busy and done hold
    // together here: busy means that a request is held, not that its answer is still awaited. This
    // does not suit a wrapped connection whose answer comes later.
    std::string Ask(const char* query, const MasterServerFormFields* fields = nullptr)
    {
        mConnection.Reset();
        EXPECT_TRUE(mConnection.SendRequest(query, fields)) << query;
        EXPECT_TRUE(mConnection.IsBusy());
        EXPECT_TRUE(mConnection.IsDone());
        EXPECT_FALSE(mConnection.HasFailed());
        EXPECT_STREQ(mConnection.GetErrorText().GetText(), "");
        return mConnection.GetResponse().GetText();
    }

    std::filesystem::path mPrevious;
    std::filesystem::path mScratch;
    std::string mPreviousRoot;
    LocalMasterServerConnection mConnection;
};

// The root element of alpha.xml exactly as the reply must carry it, tabs and line ends included. A
// change of white space in the fixture file needs the same change here.
const char* const kAlpha =
    "<character name=\"Aldric\" className=\"Templar\" guildShortName=\"LUX\" experience=\"1200\" "
    "rating=\"1510\">\n\t<skill id=\"BlessedStrike\" level=\"3\" />\n\t<skill id=\"Heal\" "
    "level=\"1\" />\n</character>\n";
// Has no guild, and repeats a skill inside a nested element; the reply must hand this on as
// written, without tidying it.
const char* const kBravo =
    "<character name=\"Brenna\" className=\"Seeker\" experience=\"40\" rating=\"1500\">\n\t<skills>"
    "\n\t\t<skill id=\"Bullrush\" level=\"2\" />\n\t\t<skill id=\"Bullrush\" level=\"4\" />\n"
    "\t</skills>\n</character>\n";

// Plays the remote side of forwarding. It records the last query and counts the calls that reach
// it, and a request stays unfinished until the test sets mDone.
class FakeConnection : public MasterServerConnection
{
public:
    bool SendRequest(const char* query, const MasterServerFormFields*) override
    {
        mQuery = query;
        mBusy = true;
        return true;
    }
    bool IsBusy() override { return mBusy; }
    const String& GetResponse() override { return mResponse; }
    const String& GetErrorText() override { return mErrorText; }
    bool IsDone() override { return mDone; }
    bool HasFailed() override { return false; }
    void Reset() override
    {
        ++mResets;
        mBusy = mDone = false;
    }
    // Only counts and does not call Reset, so mResets rises only for resets that come from
    // outside.
    void ResetAll() override { ++mResetAlls; }
    void Cancel() override { ++mCancels; }

    std::string mQuery;
    bool mBusy = false;
    bool mDone = false;
    // The name Remote is in neither fixture file, so a reply with it can only have come from here.
    String mResponse{"<success><character name=\"Remote\" /></success>"};
    String mErrorText;
    int mResets = 0;
    int mResetAlls = 0;
    int mCancels = 0;
};
} // namespace

TEST_F(LocalMasterServer, AnswersEachCommand)
{
    struct Case
    {
        const char* query;
        std::string reply;
    };
    // The replies are compared whole, so the order of attributes and the spacing count too. The
    // game reply shows the configuration as it stands after a reset. Of the refused ids, 2 is the
    // first past the two characters and 99999999999 exceeds 32 bits; a missing id is refused as
    // well, not taken as 0.
    const Case cases[] = {
        {"command=serverIsRunning", "<success>1</success>"},
        {"command=getServers", "<success />"},
        {"command=serverStart&serverId=3", "<success><sessionKey>5271964305117</sessionKey></success>"},
        {"command=serverShutdown&sessionKey=x", "<success />"},
        {"command=serverUpdateGame&sessionKey=x", "<success />"},
        {"command=serverEndGame&sessionKey=x", "<success />"},
        {"command=serverNewGame&sessionKey=x",
         "<success><game id=\"0\" map=\"\" maxNumberOfPlayers=\"16\" sendLog=\"false\" port=\"3170\" "
         "useBotsUpTo=\"0\" botHandicap=\"0\" /></success>"},
        // Sorted without regard to case: alpha.xml is 0, Bravo.xml is 1.
        {"command=playerLogin&user=a&password=b", "<success><sessionKey>5fd02b61ce83a4f7905dbe1a6c27f348</sessionKey>"
                                                  "<numberOfCharacterSlots>8</numberOfCharacterSlots>"
                                                  "<character id=\"0\" name=\"Aldric\" class=\"Templar\" />"
                                                  "<character id=\"1\" name=\"Brenna\" class=\"Seeker\" /></success>"},
        // The declaration and comment before the root are left out.
        {"command=serverGetCharacter&sessionKey=x&characterId=0&playerSessionKey=k",
         std::string("<success>") + kAlpha + "</success>"},
        {"command=serverGetCharacter&sessionKey=x&characterId=1&playerSessionKey=k",
         std::string("<success>") + kBravo + "</success>"},
        {"command=serverGetCharacter&sessionKey=x&characterId=1", std::string("<success>") + kBravo + "</success>"},
        {"command=serverGetCharacter&sessionKey=x&characterId=2&playerSessionKey=k",
         "<error>Unknown character</error>"},
        {"command=serverGetCharacter&sessionKey=x&characterId=-1&playerSessionKey=k",
         "<error>Unknown character</error>"},
        {"command=serverGetCharacter&sessionKey=x&characterId=99999999999&playerSessionKey=k",
         "<error>Unknown character</error>"},
        {"command=serverGetCharacter&sessionKey=x", "<error>Unknown character</error>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ask(c.query), c.reply) << c.query;
}

TEST_F(LocalMasterServer, UnknownCommandGetsAnErrorNotThePreviousReply)
{
    EXPECT_EQ(Ask("command=serverIsRunning"), "<success>1</success>");
    // Sent without the Reset that Ask would do, so the earlier reply is still held and has to be
    // replaced.
    mConnection.SendRequest("command=inviteToGuild&name=Heal", nullptr);
    EXPECT_TRUE(mConnection.IsDone());
    EXPECT_EQ(std::string(mConnection.GetResponse().GetText()),
              "<error>This is not available in offline mode.</error>");
}

TEST_F(LocalMasterServer, ConfigurationIsSharedBetweenConnections)
{
    // The practice start, then the front end's connection sends a config with
    // only a map cycle; the game server's own connection hands both out.
    LocalMasterServerConnection::SetUseBotsUpTo(6);
    LocalMasterServerConnection::SetBotHandicap(100);
    {
        // This connection is gone before the game is asked for, so the configuration must not live
        // in the object that received it.
        LocalMasterServerConnection frontEnd;
        MasterServerFormFields fields;
        fields.Add(String("config"), String("<config mapCycle=\"Ruins,Canyon\" />"));
        ASSERT_TRUE(frontEnd.SendRequest("command=setServerConfig&serverId=0", &fields));
        EXPECT_STREQ(frontEnd.GetResponse().GetText(), "<success />");
    }
    // The config named only a map cycle, so the 6 and 100 set before it remain.
    const std::string expected = "<success><game id=\"0\" map=\"Ruins,Canyon\" maxNumberOfPlayers=\"16\" "
                                 "sendLog=\"false\" port=\"3170\" useBotsUpTo=\"6\" botHandicap=\"100\" /></success>";
    EXPECT_EQ(Ask("command=serverNewGame&sessionKey=x"), expected);

    // Both numbers given replace the earlier ones; a config that is not XML,
    // or none at all, empties the map cycle only.
    MasterServerFormFields numbers;
    // The -1 is written back as an unsigned 32-bit number: 2^32 - 1 is 4294967295.
    numbers.Add(String("config"), String("<config mapCycle=\"Ruins\" useBotsUpTo=\"-1\" botHandicap=\"50\" />"));
    Ask("command=setServerConfig", &numbers);
    EXPECT_NE(Ask("command=serverNewGame")
                  .find("map=\"Ruins\" maxNumberOfPlayers=\"16\" sendLog=\"false\" port=\"3170\" "
                        "useBotsUpTo=\"4294967295\" botHandicap=\"50\""),
              std::string::npos);
    MasterServerFormFields broken;
    // An element that is cut off, so the text does not parse.
    broken.Add(String("config"), String("<config"));
    Ask("command=setServerConfig", &broken);
    EXPECT_NE(Ask("command=serverNewGame").find("map=\"\""), std::string::npos);
    Ask("command=setServerConfig", nullptr);
    // The 50 has outlasted both the broken config and the missing one.
    EXPECT_EQ(LocalMasterServerConnection::GetBotHandicap(), 50);
}

TEST_F(LocalMasterServer, ResetAndCancelMakeItIdle)
{
    Ask("command=getServers");
    mConnection.Reset();
    EXPECT_FALSE(mConnection.IsBusy());
    EXPECT_FALSE(mConnection.IsDone());
    EXPECT_STREQ(mConnection.GetResponse().GetText(), "");
    Ask("command=getServers");
    // Cancel must also end a request that already has its answer, not just one still waiting.
    mConnection.Cancel();
    EXPECT_FALSE(mConnection.IsBusy());
    EXPECT_FALSE(mConnection.IsDone());
}

TEST_F(LocalMasterServer, WithoutCharactersTheLoginHasNone)
{
    // Points the root at the folder without localCharacters/. TearDown puts back the root saved in
    // SetUp, so this change does not leak into other tests.
    GetStorage()->SetRoot((mScratch / "empty").c_str());
    // Missing characters are no error for the login: it still gives a session key and the 8 slots,
    // just no character elements.
    EXPECT_EQ(Ask("command=playerLogin&user=a&password=b"),
              "<success><sessionKey>5fd02b61ce83a4f7905dbe1a6c27f348</sessionKey>"
              "<numberOfCharacterSlots>8</numberOfCharacterSlots></success>");
    EXPECT_EQ(Ask("command=serverGetCharacter&characterId=0&playerSessionKey=k"), "<error>Unknown character</error>");
}

TEST_F(LocalMasterServer, CharacterRequestsGoToTheWrappedConnection)
{
    FakeConnection* remote = new FakeConnection;
    mConnection.SetWrappedConnection(remote);
    // Sent directly because Ask expects an answer at once, and the fake has none until mDone is
    // set.
    EXPECT_TRUE(mConnection.SendRequest("command=serverGetCharacter&characterId=5&playerSessionKey=k", nullptr));
    // The query must arrive unchanged. Id 5 does not exist locally, so the local answer would have
    // been an error.
    EXPECT_EQ(remote->mQuery, "command=serverGetCharacter&characterId=5&playerSessionKey=k");
    // While forwarding, busy, done and the reply come from the wrapped connection, so done turns
    // true only after the fake says so.
    EXPECT_TRUE(mConnection.IsBusy());
    EXPECT_FALSE(mConnection.IsDone());
    remote->mDone = true;
    EXPECT_TRUE(mConnection.IsDone());
    EXPECT_STREQ(mConnection.GetResponse().GetText(), "<success><character name=\"Remote\" /></success>");
    mConnection.Cancel();
    EXPECT_EQ(remote->mCancels, 1);
    // The test goes on reading the fake's counters after this call, so ResetAll must stop the
    // forwarding without destroying the wrapped object.
    mConnection.ResetAll();
    EXPECT_EQ(remote->mResetAlls, 1);
    // ResetAll resets this connection too, which while forwarding resets the
    // wrapped one; afterwards nothing is forwarded.
    EXPECT_EQ(remote->mResets, 1);
    mConnection.Reset();
    // Still 1: this Reset stayed with the local connection.
    EXPECT_EQ(remote->mResets, 1);

    // Everything else is still answered here.
    remote->mQuery.clear();
    EXPECT_EQ(Ask("command=serverStart"), "<success><sessionKey>5271964305117</sessionKey></success>");
    EXPECT_TRUE(remote->mQuery.empty());
}
