/*
 * Checks how a character's XML becomes a summary of names, numbers and skills, and how a skill's
 * file path is formed from a class and an id. Parse starts over with each text and leaves the
 * summary empty when it fails, while FromXml adds its skills to those already there. The helpers
 * reduce a summary to simple values, so that one comparison covers the order, number and levels of
 * the skills.
 */
#include "masterserver/characterSummary.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<std::string, int>> Skills(const CharacterSummary& summary)
{
    std::vector<std::pair<std::string, int>> skills;
    for (unsigned i = 0; i < summary.mSkills.Size(); ++i)
        skills.emplace_back(summary.mSkills[i]->mId, summary.mSkills[i]->mLevel);
    return skills;
}

// Defines what empty means for these tests. EXPECT_STREQ tells a null pointer from "", so the
// texts must be empty strings and not null.
void ExpectEmpty(const CharacterSummary& summary)
{
    EXPECT_STREQ(summary.mName.GetText(), "");
    EXPECT_STREQ(summary.mClassName.GetText(), "");
    EXPECT_STREQ(summary.mGuildShortName.GetText(), "");
    EXPECT_EQ(summary.mExperience, 0);
    EXPECT_EQ(summary.mRating, 0);
    EXPECT_EQ(summary.mSkills.Size(), 0u);
}
} // namespace

TEST(CharacterSummary, ParsesACharacter)
{
    CharacterSummary summary;
    // The unknown attribute and the items element must be passed over without failing the parse,
    // and the item's id must not turn up among the skills.
    ASSERT_TRUE(summary.Parse("<character name=\"Aldric\" className=\"Templar\" guildShortName=\"LUX\" "
                              "experience=\"1200\" rating=\"1510\" other=\"x\">"
                              "<skill id=\"Heal\" level=\"3\" /><items><item id=\"i\" /></items>"
                              "<skills><skill id=\"Cure\" level=\"1\" /></skills></character>"));
    EXPECT_STREQ(summary.mName.GetText(), "Aldric");
    EXPECT_STREQ(summary.mClassName.GetText(), "Templar");
    EXPECT_STREQ(summary.mGuildShortName.GetText(), "LUX");
    EXPECT_EQ(summary.mExperience, 1200);
    EXPECT_EQ(summary.mRating, 1510);
    // Skills at any depth, in document order.
    EXPECT_EQ(Skills(summary), (std::vector<std::pair<std::string, int>>{{"Heal", 3}, {"Cure", 1}}));
}

TEST(CharacterSummary, MissingValuesAndDuplicateSkills)
{
    CharacterSummary summary;
    ASSERT_TRUE(
        summary.Parse("<character name=\"Brenna\" className=\"Seeker\">"
                      "<skill id=\"Bullrush\" level=\"2\" /><skill id=\"Bullrush\" level=\"4\" /></character>"));
    EXPECT_STREQ(summary.mGuildShortName.GetText(), "");
    EXPECT_EQ(summary.mExperience, 0);
    // Two skills with the same id stay two entries, each with its own level; they are neither
    // merged nor reduced to the higher one.
    EXPECT_EQ(Skills(summary), (std::vector<std::pair<std::string, int>>{{"Bullrush", 2}, {"Bullrush", 4}}));
}

TEST(CharacterSummary, FailedParseLeavesItEmpty)
{
    CharacterSummary summary;
    // Fills the summary first, so that the failures below have something to clear.
    ASSERT_TRUE(summary.Parse("<character name=\"A\" experience=\"5\"><skill id=\"Heal\" level=\"1\" /></character>"));
    // No text, text without markup, and a root that is not closed. The last one already names "B",
    // which must not remain in the summary after the failure.
    for (const char* text : {"", "not xml", "<character name=\"B\">"})
    {
        EXPECT_FALSE(summary.Parse(text)) << text;
        ExpectEmpty(summary);
    }
    EXPECT_FALSE(summary.Parse(nullptr));
    ExpectEmpty(summary);
}

TEST(CharacterSummary, FromXmlAppendsAndParseStartsOver)
{
    XMLDocument first;
    ASSERT_TRUE(first.ParseText("<character name=\"A\"><skill id=\"Heal\" level=\"1\" /></character>"));
    XMLDocument second;
    ASSERT_TRUE(second.ParseText("<character name=\"B\"><skill id=\"Cure\" level=\"2\" /></character>"));
    CharacterSummary summary;
    // Each call overwrites the name but appends skills: after both, the name is "B" and the list
    // holds Heal from the first document, then Cure from the second.
    EXPECT_TRUE(summary.FromXml(&first));
    EXPECT_TRUE(summary.FromXml(&second));
    EXPECT_STREQ(summary.mName.GetText(), "B");
    EXPECT_EQ(Skills(summary), (std::vector<std::pair<std::string, int>>{{"Heal", 1}, {"Cure", 2}}));

    // Parse drops the two skills gathered above, so only Revive is left.
    ASSERT_TRUE(summary.Parse("<character name=\"C\"><skill id=\"Revive\" level=\"5\" /></character>"));
    EXPECT_EQ(Skills(summary), (std::vector<std::pair<std::string, int>>{{"Revive", 5}}));
    summary.Clear();
    ExpectEmpty(summary);
}

TEST(CharacterSummary, RootNamedSkillIsNotASkillOfItself)
{
    CharacterSummary summary;
    // Only elements below the root count as skills. The parse also succeeds with a root that is
    // not called character.
    ASSERT_TRUE(summary.Parse("<skill id=\"Root\" level=\"9\"><skill id=\"Inner\" level=\"1\" /></skill>"));
    EXPECT_EQ(Skills(summary), (std::vector<std::pair<std::string, int>>{{"Inner", 1}}));
}

TEST(CharacterSummary, SkillLevelFilesLieOnlyUnderKnownClassesAndPlainIds)
{
    struct PathCase
    {
        const char* className;
        const char* id;
        const char* expected; // null: refused
    };
    // Wisdom and Strength lie directly under data/skills whatever the class, and other ids in the
    // folder of their class. Case matters in both parts: "wisdom" is taken as a skill of the
    // Witch, giving data/skills/Witch/wisdom.xml, and "witch" is not a known class. Ids with
    // either kind of slash, and the empty id, are refused.
    const PathCase paths[] = {
        {"Witch", "Wisdom", "data/skills/Wisdom.xml"},
        {"Witch", "wisdom", "data/skills/Witch/wisdom.xml"},
        {"Prowler", "Strength", "data/skills/Strength.xml"},
        {"Templar", "HolyShield", "data/skills/Templar/HolyShield.xml"},
        {"witch", "Wisdom", nullptr},
        {"Wizard", "Fireball", nullptr},
        {"../Witch", "Wisdom", nullptr},
        {"Witch", "../../system/settings", nullptr},
        {"Witch", "a/b", nullptr},
        {"Witch", "a\\b", nullptr},
        {"Witch", "", nullptr},
    };
    for (const PathCase& c : paths)
    {
        String path;
        const bool known = GetSkillLevelFilePath(c.className, c.id, path);
        EXPECT_EQ(known, c.expected != nullptr) << c.className << " " << c.id;
        // After a refusal only the return value is checked; what path then holds is left open.
        if (c.expected != nullptr)
        {
            EXPECT_STREQ(path.GetText(), c.expected);
        }
    }
}
