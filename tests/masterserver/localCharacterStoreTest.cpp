/*
 * Drives the offline character store mostly through the text commands of a local connection, and
 * checks the replies and the files in localCharacters/. A character's id is its position in the
 * sorted list, so creating or deleting one can shift the ids of the others. Purchases, sales and
 * quick slot swaps are followed through the skill states and remaining points in the replies. The
 * decoding of query values is tested directly on the store.
 */
#include "masterserver/localCharacterStore.h"
#include "masterserver/localMasterServerConnection.h"

#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "util/xmlDocument.h"

#include "support/scratchGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Each test runs in its own folder with an empty localCharacters/; the
// classes and their builds come from the shipped game folder.
class LocalCharacterStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        const std::filesystem::path scratch = MakeScratchFolderOverShippedGame("localCharacterStore_");
        std::filesystem::current_path(scratch);
    }
    // The working folder belongs to the whole process, so it has to be put back for the tests that
    // run after this one.
    void TearDown() override { std::filesystem::current_path(mPrevious); }

    // Sends one request on the shared connection. Reset drops the previous reply, and the answer
    // must be there as soon as SendRequest returns. The reply is returned as a copy, so callers
    // can keep it across the next Ask.
    std::string Ask(const std::string& query)
    {
        mConnection.Reset();
        EXPECT_TRUE(mConnection.SendRequest(query.c_str(), nullptr)) << query;
        EXPECT_TRUE(mConnection.IsDone());
        return mConnection.GetResponse().GetText();
    }

    // The reply's skill element for id: "level/quickslot/canBuy/canSell".
    static std::string SkillState(const std::string& reply, const char* id)
    {
        XMLDocument document;
        // The words for unreadable and missing skills contain no slashes, so they cannot equal an
        // expected state and they show up plainly in a failure.
        if (!document.ParseText(reply.c_str()))
            return "not XML";
        XMLNodeList* skills = document.GetChildren("skill");
        for (int i = 0; i < skills->Length(); ++i)
        {
            XMLNode* skill = skills->Get(i);
            if (std::string(skill->GetAttribute("id")) == id)
                return std::to_string(skill->GetAttributeInt("level")) + "/" +
                       std::to_string(skill->GetAttributeInt("quickslot")) + "/" +
                       (skill->GetAttributeBool("canBuy") ? "buy" : "-") + "/" +
                       (skill->GetAttributeBool("canSell") ? "sell" : "-");
        }
        return "absent";
    }

    // Gives -1 for a reply that is not XML, so a broken reply is not taken for a count of 0.
    static int RootInt(const std::string& reply, const char* name)
    {
        XMLDocument document;
        return document.ParseText(reply.c_str()) ? document.GetAttributeInt(name) : -1;
    }

    std::filesystem::path mPrevious;
    LocalMasterServerConnection mConnection;
};
} // namespace

TEST(LocalCharacterStoreQueries, ValuesArePercentDecodedAndRefusedWhenBroken)
{
    std::string value;
    EXPECT_TRUE(
        LocalCharacterStore::GetQueryValue("command=x&characterName=Wren%20Smith&id=3", "characterName", value));
    EXPECT_EQ(value, "Wren Smith");
    // A key is matched whole: "id" is not the end of "characterId".
    EXPECT_TRUE(LocalCharacterStore::GetQueryValue("command=x&characterId=7&id=3", "id", value));
    EXPECT_EQ(value, "3");
    EXPECT_FALSE(LocalCharacterStore::GetQueryValue("command=x&characterId=7", "id", value));
    // The three broken values: "a%2" ends after one hex digit, "%4g" has a second digit that is
    // not hex, and "%0A" is well formed but decodes to a line feed.
    EXPECT_FALSE(LocalCharacterStore::GetQueryValue("command=x&name=a%2", "name", value));
    EXPECT_FALSE(LocalCharacterStore::GetQueryValue("command=x&name=%4g&id=3", "name", value));
    EXPECT_FALSE(LocalCharacterStore::GetQueryValue("command=x&name=a%0Ab", "name", value));
}

TEST_F(LocalCharacterStoreTest, CreatedCharacterIsListedAndBuildsSpendItsPoints)
{
    EXPECT_EQ(Ask("command=createCharacter&playerId=0&sessionKey=k&className=Templar&buildName=Healer"
                  "&characterName=Wren%20Smith&languageCode=en"),
              "<success>0</success>");
    EXPECT_EQ(Ask("command=createCharacter&playerId=0&sessionKey=k&className=Reaver&buildName=Custom"
                  "&characterName=Oswin&languageCode=en"),
              "<success>0</success>");
    // Oswin was created second but sorts before Wren Smith, so he gets id 0 and she moves to 1.
    // The requests below use these new ids.
    EXPECT_EQ(Ask("command=getPlayerCharacters&playerId=0"),
              "<success><character id=\"0\" name=\"Oswin\" class=\"Reaver\" />"
              "<character id=\"1\" name=\"Wren Smith\" class=\"Templar\" /></success>");
    EXPECT_NE(Ask("command=playerLogin&user=a&password=b").find("name=\"Wren Smith\" class=\"Templar\""),
              std::string::npos);

    // The build's skills take quick slots in build order; attributes none.
    const std::string wren = Ask("command=getCharacterForEdit&id=1&sessionKey=k");
    // The build spends every point, so nothing more can be bought.
    EXPECT_EQ(SkillState(wren, "Heal"), "4/0/-/sell");
    EXPECT_EQ(SkillState(wren, "Cure"), "3/1/-/sell");
    // A skill outside the build is still listed, at level 0. Its quick slot also reads 0, so that
    // number means a slot only for a learned skill.
    EXPECT_EQ(SkillState(wren, "Bash"), "0/0/-/-");
    // Wisdom is an attribute, so its 0 is not a slot; Heal holds slot 0.
    EXPECT_EQ(SkillState(wren, "Wisdom"), "4/0/-/sell");
    EXPECT_EQ(RootInt(wren, "skillPointsRemaining"), 0);
    EXPECT_EQ(RootInt(wren, "attributePointsRemaining"), 0);
    // A custom build starts with every point free.
    const std::string oswin = Ask("command=getCharacterForEdit&id=0&sessionKey=k");
    EXPECT_EQ(RootInt(oswin, "skillPointsRemaining"), LocalCharacterStore::kSkillPoints);
    // Not learned yet: it can be bought since points are free, but there is no level to sell.
    EXPECT_EQ(SkillState(oswin, "Constitution"), "0/0/buy/-");
}

TEST_F(LocalCharacterStoreTest, RefusedCreationsWriteNothing)
{
    Ask("command=createCharacter&className=Witch&buildName=Mender&characterName=Wren");
    // After the name in other case come "..%2Fx", which decodes to "../x", a name of 16 letters
    // where 15 is the limit, a class that does not exist, a build that belongs to the Templar and
    // not the Witch, and a request without a build.
    const std::string cases[] = {
        // Taken without regard to case.
        "command=createCharacter&className=Witch&buildName=Mender&characterName=wREN",
        "command=createCharacter&className=Witch&buildName=Mender&characterName=..%2Fx",
        "command=createCharacter&className=Witch&buildName=Mender&characterName=abcdefghijklmnop",
        "command=createCharacter&className=Wizard&buildName=Mender&characterName=Ada",
        "command=createCharacter&className=Witch&buildName=Healer&characterName=Ada",
        "command=createCharacter&className=Witch&characterName=Ada",
    };
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // reply begins with an error.
    for (const std::string& query : cases)
        EXPECT_EQ(Ask(query).rfind("<error>", 0), 0u) << query;
    // Counts the files in the folder: the one of the first Wren and no other.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator("localCharacters"), std::filesystem::directory_iterator()),
        1);
}

TEST_F(LocalCharacterStoreTest, BuyingSellingAndSwappingFollowThePoints)
{
    Ask("command=createCharacter&className=Seeker&buildName=Custom&characterName=Brenna");
    std::string reply = Ask("command=buySkill&characterId=0&sessionKey=k&skillId=Taunt");
    // Level 1 in slot 0, the first one free. Bombard, bought next, takes slot 1.
    EXPECT_EQ(SkillState(reply, "Taunt"), "1/0/buy/sell");
    reply = Ask("command=buySkill&characterId=0&sessionKey=k&skillId=Bombard");
    EXPECT_EQ(SkillState(reply, "Bombard"), "1/1/buy/sell");
    // Two purchases of one level each have cost one point each.
    EXPECT_EQ(RootInt(reply, "skillPointsRemaining"), LocalCharacterStore::kSkillPoints - 2);

    reply = Ask("command=swapQuickslot&characterId=0&sessionKey=k&skillId0=Taunt&skillId1=Bombard");
    // Only the slots change places; both levels stay at 1.
    EXPECT_EQ(SkillState(reply, "Taunt"), "1/1/buy/sell");
    EXPECT_EQ(SkillState(reply, "Bombard"), "1/0/buy/sell");
    // Only two learned skills of the character swap.
    EXPECT_EQ(Ask("command=swapQuickslot&characterId=0&skillId0=Taunt&skillId1=FragMine").rfind("<error>", 0), 0u);

    // A skill of another class, and attributes beyond the points, are refused.
    EXPECT_EQ(Ask("command=buySkill&characterId=0&skillId=Heal").rfind("<error>", 0), 0u);
    for (int i = 0; i < LocalCharacterStore::kAttributePoints; ++i)
        reply = Ask("command=buySkill&characterId=0&skillId=Strength");
    // Each purchase adds one level, so the 6 written here goes with a kAttributePoints of 6. With
    // the points spent, no attribute can be bought, which the request for Wisdom confirms.
    EXPECT_EQ(SkillState(reply, "Strength"), "6/0/-/sell");
    EXPECT_EQ(Ask("command=buySkill&characterId=0&skillId=Wisdom").rfind("<error>", 0), 0u);

    // Each sale uses one of the refunds.
    for (int i = 0; i < LocalCharacterStore::kRefundPoints; ++i)
        reply = Ask("command=sellSkill&characterId=0&skillId=Strength");
    // Going from level 6 to 1 takes 5 sales, as many as kRefundPoints allows. The sales give
    // attribute points back, so buying is possible again, but the remaining level cannot be sold
    // without a refund.
    EXPECT_EQ(SkillState(reply, "Strength"), "1/0/buy/-");
    EXPECT_EQ(RootInt(reply, "refundPoints"), 0);
    EXPECT_EQ(Ask("command=sellSkill&characterId=0&skillId=Strength").rfind("<error>", 0), 0u);
}

TEST_F(LocalCharacterStoreTest, DeletingAndUnknownIdsKeepTheOthers)
{
    // What the game server reads from a character file survives a purchase.
    std::ofstream("localCharacters/aldric.xml") << "<character name=\"Aldric\" className=\"Templar\" "
                                                   "guildShortName=\"LUX\" experience=\"1200\" rating=\"1510\">"
                                                   "<skill id=\"Heal\" level=\"1\" /></character>";
    Ask("command=createCharacter&className=Prowler&buildName=Marksman&characterName=Bryn");
    // Id 0 is Aldric, whose file sorts before Bryn's, so this purchase rewrites the file written
    // by hand above.
    Ask("command=buySkill&characterId=0&skillId=Cure");
    std::stringstream aldric;
    aldric << std::ifstream("localCharacters/aldric.xml").rdbuf();
    EXPECT_NE(aldric.str().find("guildShortName=\"LUX\" experience=\"1200\" rating=\"1510\""), std::string::npos);
    // Heal was stored without a quick slot, yet Cure is put in slot 1 and not 0.
    EXPECT_NE(aldric.str().find("<skill id=\"Cure\" level=\"1\" quickslot=\"1\" />"), std::string::npos);

    // With two characters, 2 is the first id past the end. "1x" must not be read as 1, a missing
    // id must not be read as 0, and 99999999999 does not fit in 32 bits.
    for (const char* query :
         {"command=deleteCharacter&id=2", "command=deleteCharacter&id=-1", "command=deleteCharacter&id=1x",
          "command=deleteCharacter", "command=getCharacterForEdit&id=99999999999"})
        EXPECT_EQ(Ask(query), "<error>Unknown character</error>") << query;
    EXPECT_EQ(Ask("command=deleteCharacter&id=0&sessionKey=k"), "<success />");
    // With Aldric gone, Bryn moves from id 1 to 0.
    EXPECT_EQ(Ask("command=getPlayerCharacters"),
              "<success><character id=\"0\" name=\"Bryn\" class=\"Prowler\" /></success>");
}
