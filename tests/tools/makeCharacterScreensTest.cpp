/*
 * Checks the generated character screen content, first as files and then by its rules. The second
 * test parses the first generated file and walks it class by class, collecting the skills a class
 * offers before judging its builds against them. Creature and skill files are looked up in the
 * repository's game folder, so the result depends on those files too.
 */
#include "tools/content/characterScreensSet.h"

#include "support/committedContent.h"
#include "support/testPaths.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

TEST(MakeCharacterScreens, SameTwiceAndCommitted)
{
    ExpectSameTwiceAndCommitted(ContentCharacterScreens::MakeAll, "makeCharacterScreens");
}

// A build is granted as it stands by the master server: every skill must be
// one its class offers (or an attribute), have its level file, and the build
// must fit a new character's twelve skill points and six attribute points.
TEST(MakeCharacterScreens, EveryBuildIsOneANewCharacterCanHave)
{
    const std::filesystem::path game = MIRELUNE_TEST_GAME_DIR;
    const std::vector<ContentFiles::OutputFile> files = ContentCharacterScreens::MakeAll();
    // The class document has to stay first in the set, as no path is compared here.
    const std::string text(files[0].mBytes.begin(), files[0].mBytes.end());
    XMLDocument document;
    ASSERT_TRUE(document.ParseText(text.c_str()));
    XMLNodeList* classes = document.GetChildren("class");
    ASSERT_EQ(classes->Length(), 6);
    for (int i = 0; i < classes->Length(); ++i)
    {
        XMLNode* playable = classes->Get(i);
        const std::string className = playable->GetAttribute("name");
        // Creature files use the lower-case name and skill folders keep the case: Templar needs
        // templar.xml but data/skills/Templar. The cast matters because tolower is undefined for
        // negative values.
        std::string fileName = className;
        for (char& c : fileName)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(std::filesystem::exists(game / "data/creatures" / (fileName + ".xml"))) << className;
        XMLNodeList* offered = playable->GetChildren("skills")->Get(0)->GetChildren("skill");
        std::vector<std::string> skills;
        for (int k = 0; k < offered->Length(); ++k)
        {
            skills.push_back(offered->Get(k)->GetAttribute("id"));
            EXPECT_TRUE(std::filesystem::exists(game / "data/skills" / className / (skills.back() + ".xml")))
                << className << " " << skills.back();
        }
        XMLNodeList* builds = playable->GetChildren("build");
        EXPECT_GE(builds->Length(), 1) << className;
        for (int j = 0; j < builds->Length(); ++j)
        {
            // Points start again for each build, as builds are alternatives and not added
            // together.
            int skillPoints = 0;
            int attributePoints = 0;
            XMLNodeList* chosen = builds->Get(j)->GetChildren("skill");
            for (int k = 0; k < chosen->Length(); ++k)
            {
                const std::string id = chosen->Get(k)->GetAttribute("id");
                const int level = chosen->Get(k)->GetAttributeInt("level");
                // A negative level could hide overspending: 14 and -2 would add up to an allowed
                // 12.
                EXPECT_GT(level, 0) << className << " " << id;
                // Attributes have a budget of their own and need not be among the offered skills.
                if (id == "Constitution" || id == "Strength" || id == "Wisdom")
                    attributePoints += level;
                else
                {
                    EXPECT_NE(std::find(skills.begin(), skills.end(), id), skills.end()) << className << " " << id;
                    skillPoints += level;
                }
            }
            // These are upper limits, so a build may leave points unspent.
            EXPECT_LE(skillPoints, 12) << className;
            EXPECT_LE(attributePoints, 6) << className;
        }
    }
}
