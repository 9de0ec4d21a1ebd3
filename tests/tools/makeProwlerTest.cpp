/*
 * Compares what the Prowler content tool produces with the files in the game folder. The output
 * itself must be repeatable and committed, and the script names the tool lists must lead to the
 * paths it gives for them in the creatures' script maps.
 */
#include "support/committedContent.h"
#include "support/testPaths.h"
#include "tools/content/prowlerSet.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

TEST(MakeProwler, SameTwiceAndCommitted)
{
    ExpectSameTwiceAndCommitted(ContentProwler::MakeAll, "makeProwler");
}

// Every script the Prowler's skills play is one that every creature finds by
// name.
TEST(MakeProwler, EverySkillScriptIsInTheCommonScriptMap)
{
    std::ifstream file(std::string(MIRELUNE_TEST_GAME_DIR) + "/data/creatures/commonAnimationScriptMap.xml");
    std::stringstream text;
    text << file.rdbuf();
    XMLDocument map;
    ASSERT_TRUE(map.ParseText(text.str().c_str()));
    for (const char* name : ContentProwler::ScriptNames())
    {
        XMLNodeList* entries = map.GetChildren(name);
        // Exactly one entry is required, so a duplicated name fails too, and the assertion stops
        // the test before Get(0) could run on an empty list.
        ASSERT_EQ(entries->Length(), 1) << name;
        XMLNodeList* variations = entries->Get(0)->GetChildren("variation");
        ASSERT_EQ(variations->Length(), 1) << name;
        EXPECT_EQ(std::string(variations->Get(0)->GetAttribute("animationScript")), ContentProwler::ScriptPath(name));
    }
}

// The stances' base scripts play the humanoid's cycles: every humanoid
// skeleton's map names them, the common map (beasts read it too) does not.
TEST(MakeProwler, TheStanceScriptsAreInTheHumanoidMapsOnly)
{
    const std::string game = MIRELUNE_TEST_GAME_DIR;
    std::ifstream common(game + "/data/creatures/commonAnimationScriptMap.xml");
    std::stringstream commonText;
    commonText << common.rdbuf();
    std::ifstream dual(game + "/data/creatures/humanoid/skeleton_dual.xml");
    std::stringstream dualText;
    dualText << dual.rdbuf();
    ASSERT_FALSE(dualText.str().empty());
    // This list and the default one cannot share a name: the test above needs its names in the
    // common map, this one needs them absent.
    for (const char* name : ContentProwler::ScriptNames(true))
    {
        // Matched as raw text, so whitespace or another attribute between these tags in the map
        // fails the test.
        const std::string entry = std::string("<") + name + "><default><variation animationScript=\"" +
                                  ContentProwler::ScriptPath(name) + "\"/>";
        EXPECT_NE(dualText.str().find(entry), std::string::npos) << name;
        EXPECT_EQ(commonText.str().find(std::string("<") + name + ">"), std::string::npos) << name;
    }
}
