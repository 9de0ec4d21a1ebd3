/*
 * Pins down both directions of the text exchanged with the master server: the query builders that
 * refuse bad session keys, and the readers that turn XML replies into a key, game settings or a
 * character. Most tests run a table of inputs through one function and compare both the return
 * value and the output arguments. Outputs are often filled beforehand, because whether a refusal
 * clears them or leaves them alone differs between functions and is part of what is checked.
 */
#include "server/masterServerCommands.h"

#include "masterserver/characterSummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MasterServerCommands, SessionKeysThatDidNotComeFromTheMasterAreNotSent)
{
    // One character over the limit: the 64 letters used at the end of this test are accepted,
    // these 65 are not.
    const std::string tooLong(65, 'a');
    // Several of these would change the request if pasted into it: an ampersand starts another
    // parameter and a line break starts another header line. Blanks, percent signs and the empty
    // key are refused too.
    const char* const badKeys[] = {"", "abc&players=1", "abc\r\nHost: x", "a b", "abc%20", tooLong.c_str()};
    Array<uint32_t> players;
    for (const char* bad : badKeys)
    {
        // Starting with text in the query shows that a refusal empties it, so a caller that
        // overlooks the false result has no half-built command to send.
        String query("left over");
        EXPECT_FALSE(BuildServerNewGameQuery(1, bad, query)) << bad;
        EXPECT_TRUE(query.IsEmpty());
        EXPECT_FALSE(BuildServerUpdateGameQuery(1, 2, players, bad, query)) << bad;
        EXPECT_FALSE(BuildServerEndGameQuery(1, bad, 2, query)) << bad;
        // This query carries two keys. Each call spoils one and keeps the other valid, so a check
        // on just one of them would be noticed.
        EXPECT_FALSE(BuildServerGetCharacterQuery(1, 2, bad, "serverKey1", players, query)) << bad;
        EXPECT_FALSE(BuildServerGetCharacterQuery(1, 2, "playerKey1", bad, players, query)) << bad;
        EXPECT_TRUE(query.IsEmpty());
    }
    String query;
    EXPECT_TRUE(BuildServerGetCharacterQuery(1, 2, std::string(64, 'Z').c_str(), "k", players, query));
    EXPECT_NE(query.Find("&players="), -1) << "an empty player list still names the key";
}

TEST(MasterServerCommands, ServerStartReplyGivesACheckedSessionKey)
{
    struct Case
    {
        const char* mReply;
        const char* mKey; // null: refused
    };
    // The key may sit directly under success or one element deeper, but an error root is refused
    // even when it holds a good key. The key is checked after XML decoding: ab&amp;players=1
    // becomes ab&players=1 and fails on the ampersand.
    const Case cases[] = {
        {"<success><sessionKey>5271964305117</sessionKey></success>", "5271964305117"},
        {"<success><server><sessionKey>ab12</sessionKey></server></success>", "ab12"},
        {"<error><sessionKey>5271964305117</sessionKey></error>", nullptr},
        {"<success />", nullptr},
        {"<success><sessionKey>ab&amp;players=1</sessionKey></success>", nullptr},
        {"<success><sessionKey></sessionKey></success>", nullptr},
        {"not xml at all", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        // Unlike the query builders, this reader leaves its output untouched on refusal, so a key
        // from earlier survives a bad reply.
        String key("previous");
        EXPECT_EQ(ReadServerStartReply(c.mReply, key), c.mKey != nullptr) << c.mReply;
        EXPECT_STREQ(key.GetText(), c.mKey != nullptr ? c.mKey : "previous") << c.mReply;
    }
}

TEST(MasterServerCommands, NewGameReplyIsReadWithEvenCountsAndCoOpSides)
{
    struct Case
    {
        const char* mGame;
        int mMaxPlayers;
        int mUseBotsUpTo;
    };
    // Odd counts are rounded down to even ones, so 33 players become 32 and 7 bots become 6. In
    // the co-op rows both results are the same number whatever bot count was sent: 12 players give
    // 16 and 16, 4 give 8 and 8. Both "true" and "1" switch co-op on. The last row shows that the
    // bot count may exceed the player count.
    const Case cases[] = {
        {"maxNumberOfPlayers=\"33\" useBotsUpTo=\"7\"", 32, 6},
        {"maxNumberOfPlayers=\"16\" useBotsUpTo=\"0\"", 16, 0},
        {"maxNumberOfPlayers=\"12\" useBotsUpTo=\"2\" isCoOp=\"true\"", 16, 16},
        {"maxNumberOfPlayers=\"4\" useBotsUpTo=\"0\" isCoOp=\"1\"", 8, 8},
        {"maxNumberOfPlayers=\"3\" useBotsUpTo=\"64\" isCoOp=\"false\"", 2, 64},
    };
    for (const Case& c : cases)
    {
        // These attributes are the same in every row, so the other fields are checked beside each
        // combination of counts. minExperience is left out on purpose to test its default.
        const std::string reply = std::string("<success><game id=\"41\" map=\"vale\" port=\"3171\" sendLog=\"true\" "
                                              "botHandicap=\"20\" minRating=\"-5\" maxExperience=\"900\" ") +
                                  c.mGame + " /></success>";
        NewGameSettings settings;
        ASSERT_EQ(ReadNewGameReply(reply.c_str(), settings), NewGameReply::Game) << reply;
        EXPECT_EQ(settings.mMaxPlayers, c.mMaxPlayers) << c.mGame;
        EXPECT_EQ(settings.mUseBotsUpTo, c.mUseBotsUpTo) << c.mGame;
        EXPECT_EQ(settings.mGameId, 41u);
        EXPECT_STREQ(settings.mMapName.GetText(), "vale");
        EXPECT_EQ(settings.mPort, 3171);
        EXPECT_TRUE(settings.mSendLog);
        EXPECT_EQ(settings.mBotHandicap, 20);
        EXPECT_EQ(settings.mMinRating, -5);
        EXPECT_EQ(settings.mMaxExperience, 900);
        EXPECT_EQ(settings.mMinExperience, 0) << "an absent limit is no limit";
    }
}

TEST(MasterServerCommands, NewGameTeamListsAreDecimalIds)
{
    NewGameSettings settings;
    // An id from before the call must be gone afterwards: the size of 3 below shows that the list
    // is replaced, not extended.
    settings.mDarkTeamPlayers.Add(99);
    // Blanks around a comma are accepted, 4294967295 is the largest value a uint32_t holds, and an
    // empty attribute gives an empty list.
    ASSERT_EQ(ReadNewGameReply("<success><game map=\"vale\" port=\"3170\" maxNumberOfPlayers=\"16\" "
                               "darkTeamPlayers=\"4, 17 ,4294967295\" lightTeamPlayers=\"\" /></success>",
                               settings),
              NewGameReply::Game);
    ASSERT_EQ(settings.mDarkTeamPlayers.Size(), 3u);
    EXPECT_EQ(settings.mDarkTeamPlayers[0], 4u);
    EXPECT_EQ(settings.mDarkTeamPlayers[1], 17u);
    EXPECT_EQ(settings.mDarkTeamPlayers[2], 4294967295u);
    EXPECT_TRUE(settings.mLightTeamPlayers.IsEmpty());
}

TEST(MasterServerCommands, NewGameReplyOutOfRangeOrMalformedIsInvalid)
{
    // The attributes that suffice for a valid game. The game helper adds one more attribute to
    // them, so a refusal can be blamed on that addition alone.
    const char* const base = "map=\"vale\" port=\"3170\" maxNumberOfPlayers=\"16\"";
    struct Case
    {
        std::string mReply;
        NewGameReply mExpected;
    };
    auto game = [&](const char* extra)
    { return std::string("<success><game ") + base + " " + extra + " /></success>"; };
    // A restart wins over a game in the same reply, even when nested inside the game element, but
    // counts for nothing under an error root. Numbers must be whole and in range: "16x" fails, as
    // do port 70000, 66 players and bot handicap 101. An empty map name is still a game, while one
    // with path parts is not. In team lists an empty entry, a trailing comma, a blank between
    // digits or 4294967296, one past the largest id, spoils the whole reply.
    const std::vector<Case> cases = {
        {"<success><restart /><game " + std::string(base) + " /></success>", NewGameReply::Restart},
        {"<success><game " + std::string(base) + "><restart /></game></success>", NewGameReply::Restart},
        {"<error><restart /></error>", NewGameReply::Invalid},
        {"<error>no game</error>", NewGameReply::Invalid},
        {"<success />", NewGameReply::Invalid},
        {"garbage", NewGameReply::Invalid},
        {"<success><game map=\"vale\" maxNumberOfPlayers=\"16\" /></success>", NewGameReply::Invalid},
        {"<success><game map=\"vale\" port=\"70000\" maxNumberOfPlayers=\"16\" /></success>", NewGameReply::Invalid},
        {"<success><game map=\"vale\" port=\"-1\" maxNumberOfPlayers=\"16\" /></success>", NewGameReply::Invalid},
        {"<success><game map=\"vale\" port=\"3170\" maxNumberOfPlayers=\"1\" /></success>", NewGameReply::Invalid},
        {"<success><game map=\"vale\" port=\"3170\" maxNumberOfPlayers=\"66\" /></success>", NewGameReply::Invalid},
        {"<success><game map=\"vale\" port=\"3170\" maxNumberOfPlayers=\"-16\" /></success>", NewGameReply::Invalid},
        {"<success><game map=\"vale\" port=\"3170\" maxNumberOfPlayers=\"16x\" /></success>", NewGameReply::Invalid},
        {"<success><game map=\"../../etc\" port=\"3170\" maxNumberOfPlayers=\"16\" /></success>",
         NewGameReply::Invalid},
        {"<success><game map=\"\" port=\"3170\" maxNumberOfPlayers=\"16\" /></success>", NewGameReply::Game},
        {game("id=\"-3\""), NewGameReply::Invalid},
        {game("useBotsUpTo=\"66\""), NewGameReply::Invalid},
        {game("useBotsUpTo=\"-2\""), NewGameReply::Invalid},
        {game("botHandicap=\"101\""), NewGameReply::Invalid},
        {game("darkTeamPlayers=\"1,,2\""), NewGameReply::Invalid},
        {game("darkTeamPlayers=\"1,2,\""), NewGameReply::Invalid},
        {game("lightTeamPlayers=\"1,x\""), NewGameReply::Invalid},
        {game("lightTeamPlayers=\"4294967296\""), NewGameReply::Invalid},
        {game("lightTeamPlayers=\"-1\""), NewGameReply::Invalid},
        {game("lightTeamPlayers=\"1 2\""), NewGameReply::Invalid},
    };
    for (const Case& c : cases)
    {
        NewGameSettings settings;
        EXPECT_EQ(ReadNewGameReply(c.mReply.c_str(), settings), c.mExpected) << c.mReply;
    }
}

TEST(MasterServerCommands, CheckedOutCharacterIsTheReplysRootChild)
{
    // The result is compared with this text character for character, so the element must be cut
    // out of the reply as it stands. Writing it out again from a parsed tree could change the
    // &amp; or the blanks.
    const char* const character = "<character name=\"Ayla\" className=\"Witch\" guildShortName=\"\" experience=\"120\" "
                                  "rating=\"1500\"><skills><skill id=\"SoulTrap\" level=\"3\" /><skill "
                                  "id=\"ManaVoid\" level=\"1\" /></skills><note>a &amp; b</note></character>";
    // Blanks and a line end around the element once broke a cut by
    // character counts.
    const std::string reply = std::string("<success>\n  ") + character + "\n</success>\r\n";
    String xml;
    String refusal;
    ASSERT_EQ(ReadCharacterCheckoutReply(reply.c_str(), xml, refusal), CheckoutReply::Character) << refusal.GetText();
    EXPECT_STREQ(xml.GetText(), character);
    CharacterSummary summary;
    // The cut text must also be complete XML by itself, since the summary parses it without the
    // surrounding reply.
    ASSERT_TRUE(summary.Parse(xml.GetText()));
    EXPECT_STREQ(summary.mName.GetText(), "Ayla");
    EXPECT_STREQ(summary.mClassName.GetText(), "Witch");
    ASSERT_EQ(summary.mSkills.Size(), 2u);
    EXPECT_EQ(summary.mSkills[0]->mLevel, 3);

    // The character element is taken even when another element comes first.
    const std::string noteFirst = std::string("<success><note /> ") + character + "</success>";
    ASSERT_EQ(ReadCharacterCheckoutReply(noteFirst.c_str(), xml, refusal), CheckoutReply::Character);
    EXPECT_STREQ(xml.GetText(), character);
}

TEST(MasterServerCommands, CheckoutThatIsNoCharacterRefusesThePlayer)
{
    struct Case
    {
        const char* mReply;
        const char* mRefusal; // null: any fixed reason
    };
    // The class name has to match a known class exactly, including case: "witch" is refused where
    // "Witch" passes in the test above. A reply that breaks off inside the element is refused as
    // well.
    const Case cases[] = {
        {"<error>Character is in use</error>", "Character is in use"},
        {"<error />", nullptr},
        {"<success />", nullptr},
        {"<success>text only</success>", nullptr},
        {"<success><character name=\"x\" className=\"../../../secret\" /></success>", nullptr},
        {"<success><character name=\"x\" className=\"witch\" /></success>", nullptr},
        {"<success><character name=\"x\" className=\"Witch\"", nullptr},
        // A child of another name is no character, even with a known class.
        {"<success><? className=\"Witch\"/></>", nullptr},
        {"<success><player name=\"x\" className=\"Witch\" /></success>", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        // A refusal must empty the XML, so data from an earlier player cannot be taken for this
        // one's.
        String xml("left over");
        String refusal;
        EXPECT_EQ(ReadCharacterCheckoutReply(c.mReply, xml, refusal), CheckoutReply::Refused) << c.mReply;
        EXPECT_TRUE(xml.IsEmpty()) << c.mReply;
        if (c.mRefusal != nullptr)
            EXPECT_STREQ(refusal.GetText(), c.mRefusal);
        else
            EXPECT_FALSE(refusal.IsEmpty()) << c.mReply;
    }
    // The refusal text comes from the reply, so its length is bounded: 1000 letters are cut to
    // 256.
    const std::string longError = "<error>" + std::string(1000, 'e') + "</error>";
    String xml;
    String refusal;
    ReadCharacterCheckoutReply(longError.c_str(), xml, refusal);
    EXPECT_EQ(refusal.GetLength(), 256u);
}
