/*
 * Tests how a character record is applied to a creature: its name with the guild tag, its
 * experience and rating, and its skills. Each part fills a summary, by hand or by parsing XML,
 * applies it to a creature without a world and reads the creature back. Refused classes and skills
 * are seen through the captured log.
 */
#include "server/characterApplication.h"
#include "creatures/creature.h"
#include "masterserver/characterSummary.h"
#include "support/capturedLog.h"
#include "support/scratchGameFolder.h"
#include "util/string.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
// A creature's own actions hold it until it leaves its world.
void Drop(Creature* creature)
{
    creature->OnRemovedFromWorld();
    creature->Release();
}
} // namespace

TEST(CharacterApplication, GivesNamesAndRefusesUnknownClassesAndSkills)
{
    struct Case
    {
        const char* guild;
        const char* expected;
    };
    const Case names[] = {{"", "Ayla"}, {"ABC", "[ABC] Ayla"}};
    for (const Case& c : names)
    {
        CharacterSummary summary;
        summary.mName.Set("Ayla");
        summary.mClassName.Set("Witch");
        summary.mGuildShortName.Set(c.guild);
        summary.mExperience = 1200;
        summary.mRating = 17;
        Creature* creature = new Creature(nullptr);
        // An earlier name makes the test cover replacing one, not just setting it.
        creature->mName = StringDuplicate("old");
        ApplyCharacterToCreature(summary, creature);
        EXPECT_STREQ(creature->mName, c.expected);
        EXPECT_EQ(creature->mExperience, 1200);
        EXPECT_EQ(creature->mRating, 17);
        Drop(creature);
    }

    // Skills of the record: names the catalogue does not make, and any skill
    // of a class that does not exist, are skipped with a log line.
    {
        const std::filesystem::path root = MakeScratchGameFolder("data/skills/Witch");
        // Agility has a file in the class folder and is still expected to be refused, so a file
        // alone doesn't make a skill known.
        std::ofstream(root / "data/skills/Witch/Agility.xml") << "<skill><level/></skill>";
        // Must exist before the record is applied, or the log lines would be missed.
        CapturedLog log;
        CharacterSummary summary;
        ASSERT_TRUE(summary.Parse("<character name=\"Ayla\" className=\"Witch\"><skill id=\"Agility\" level=\"3\"/>"
                                  "<skill id=\"../../x\" level=\"1\"/></character>"));
        Creature* creature = new Creature(nullptr);
        ApplyCharacterToCreature(summary, creature);
        // The same record and creature go through again with just the class changed, so the skill
        // list must still be empty after both calls.
        summary.mClassName.Set("../Witch");
        ApplyCharacterToCreature(summary, creature);
        EXPECT_TRUE(creature->mSkills.IsEmpty());
        EXPECT_TRUE(log.Contains("Unknown skill \"Agility\" referenced in playerCharacter \"Ayla\""));
        EXPECT_TRUE(log.Contains("Unknown skill \"../../x\" referenced in playerCharacter \"Ayla\""));
        EXPECT_TRUE(log.Contains("Unknown character class \"../Witch\" of playerCharacter \"Ayla\""));
        Drop(creature);
    }
}
