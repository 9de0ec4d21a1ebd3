/*
 * Feeds literal answers to the functions that read the master server's replies and checks the
 * returned verdict together with what they write to their output argument. No server or screen is
 * started, so each case depends on its text alone. The rule shared by the id and list readers is
 * that a refused answer leaves the caller's value untouched.
 */
#include "frontend/createCharacterScreen.h"
#include "frontend/deleteCharacterScreen.h"
#include "frontend/playerAccount.h"
#include "frontend/startScreen.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <string>

// The root of an answer decides what the account, character and hosting
// screens do with it; a hosted level's configuration counts as stored only
// on a success.
TEST(MasterReplies, TheRootNamesTheKindOfAnAnswer)
{
    // The root's name is compared whole and without regard to case: "SUCCESS" counts, while
    // "errors" and "successful" do not, although they begin with a known name. An unclosed root is
    // not XML, even if it is named success.
    const struct
    {
        const char* text;
        MasterReplyKind kind;
    } cases[] = {
        {"<success />", MasterReplyKind::Success},
        {"<SUCCESS>1</SUCCESS>", MasterReplyKind::Success},
        {"<error>Name taken</error>", MasterReplyKind::Error},
        {"<Error/>", MasterReplyKind::Error},
        {"<errors/>", MasterReplyKind::Other},
        {"<successful/>", MasterReplyKind::Other},
        {"<character name=\"Wren\" />", MasterReplyKind::Other},
        {"success", MasterReplyKind::NotXml},
        {"<success>", MasterReplyKind::NotXml},
        {"", MasterReplyKind::NotXml},
    };
    for (const auto& c : cases)
    {
        XMLDocument reply;
        EXPECT_EQ(ReadMasterReplyKind(c.text, reply), c.kind) << c.text;
        EXPECT_EQ(StartScreen::ReadServerConfigReply(c.text), c.kind == MasterReplyKind::Success) << c.text;
    }
    XMLDocument reply;
    EXPECT_EQ(ReadMasterReplyKind(nullptr, reply), MasterReplyKind::NotXml);
    EXPECT_FALSE(StartScreen::ReadServerConfigReply(nullptr));
}

TEST(MasterReplies, ANewCharacterIdIsTheWholeTextAsANumberOfThirtyTwoBits)
{
    // 4294967295 is the largest value of 32 bits; one more must be refused, not wrapped to 0.
    // Leading zeros are still decimal, so "007" is 7, but signs, blanks and trailing letters are
    // refused.
    const struct
    {
        const char* text;
        bool read;
        unsigned id;
    } cases[] = {
        {"42", true, 42u},         {"0", true, 0u},
        {"007", true, 7u},         {"4294967295", true, 4294967295u},
        {"4294967296", false, 0u}, {"18446744073709551616", false, 0u},
        {"-1", false, 0u},         {"+4", false, 0u},
        {" 42", false, 0u},        {"42 ", false, 0u},
        {"42a", false, 0u},        {"", false, 0u},
    };
    for (const auto& c : cases)
    {
        // 99 appears in no row, so finding it afterwards proves that a refused text wrote nothing,
        // and "0" can be told from a failure.
        unsigned id = 99;
        EXPECT_EQ(CreateCharacterScreen::ReadNewCharacterId(c.text, id), c.read) << c.text;
        EXPECT_EQ(id, c.read ? c.id : 99u) << c.text;
    }
    unsigned id = 99;
    EXPECT_FALSE(CreateCharacterScreen::ReadNewCharacterId(nullptr, id));
}

// After a deletion the account's list is replaced by the one the master
// sends; an error or a broken reply keeps the list as the screen edited it.
TEST(MasterReplies, ADeletionAndTheListAfterIt)
{
    EXPECT_TRUE(DeleteCharacterScreen::ReadDeleteReply("<success />"));
    EXPECT_FALSE(DeleteCharacterScreen::ReadDeleteReply("<error>Character is in use</error>"));

    PlayerAccount account;
    account.mCharacters.push_back(CharacterEntry{4, "Wren", "Templar", true, true});
    // The second answer breaks off after a character that could already be read, so it also shows
    // that a broken list is not applied in part.
    for (const char* refused : {"<error>Session expired</error>", "<success><character id=\"5\""})
    {
        EXPECT_FALSE(DeleteCharacterScreen::ReadListAfterDeletion(refused, account)) << refused;
        ASSERT_EQ(account.mCharacters.size(), 1u) << refused;
        EXPECT_EQ(account.mCharacters[0].mName, "Wren");
    }
    // The list is replaced, not extended: Wren is still in the account here, and two entries are
    // expected afterwards, not three.
    ASSERT_TRUE(DeleteCharacterScreen::ReadListAfterDeletion(
        "<success><character id=\"5\" name=\"Ayla\" /><character id=\"6\" name=\"Brom\" /></success>", account));
    ASSERT_EQ(account.mCharacters.size(), 2u);
    EXPECT_EQ(account.mCharacters[0].mId, 5);
    EXPECT_EQ(account.mCharacters[0].mName, "Ayla");
    EXPECT_EQ(account.mCharacters[1].mName, "Brom");
}
