/*
 * Checks the generated effect scripts against a second run and the committed files, then checks
 * that the shared script map leads to them. The map is read straight from disk, so this needs no
 * storage root.
 */
#include "support/committedContent.h"
#include "support/testPaths.h"
#include "tools/content/effectScriptSet.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

TEST(MakeEffectScripts, SameTwiceAndCommitted)
{
    ExpectSameTwiceAndCommitted(ContentEffectScripts::MakeAll, "makeEffectScripts");
}

// Every hindrance's script is one that every creature finds by name.
TEST(MakeEffectScripts, EveryScriptIsInTheCommonScriptMap)
{
    std::ifstream file(std::string(MIRELUNE_TEST_GAME_DIR) + "/data/creatures/commonAnimationScriptMap.xml");
    std::stringstream text;
    text << file.rdbuf();
    XMLDocument map;
    ASSERT_TRUE(map.ParseText(text.str().c_str()));
    for (const char* name : ContentEffectScripts::ScriptNames())
    {
        XMLNodeList* entries = map.GetChildren(name);
        // Exactly one entry: none would leave Get(0) without a node, and a second would make the
        // name ambiguous.
        ASSERT_EQ(entries->Length(), 1) << name;
        XMLNodeList* variations = entries->Get(0)->GetChildren("variation");
        ASSERT_EQ(variations->Length(), 1) << name;
        EXPECT_EQ(std::string(variations->Get(0)->GetAttribute("animationScript")),
                  ContentEffectScripts::ScriptPath(name));
    }
}
