/*
 * Compares the generated mode scripts with a second run and with the committed files, then looks
 * up each script name in the shared map that creatures use. Each name must lead to one entry with
 * one variation, whose path is the one the generator gives for that name.
 */
#include "support/committedContent.h"
#include "support/testPaths.h"
#include "tools/content/modeSet.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

TEST(MakeModes, SameTwiceAndCommitted)
{
    ExpectSameTwiceAndCommitted(ContentModes::MakeAll, "makeModes");
}

// Every script the modes play is one that every creature finds by name.
TEST(MakeModes, EveryModeScriptIsInTheCommonScriptMap)
{
    std::ifstream file(std::string(MIRELUNE_TEST_GAME_DIR) + "/data/creatures/commonAnimationScriptMap.xml");
    std::stringstream text;
    text << file.rdbuf();
    XMLDocument map;
    ASSERT_TRUE(map.ParseText(text.str().c_str()));
    for (const char* name : ContentModes::ScriptNames())
    {
        XMLNodeList* entries = map.GetChildren(name);
        ASSERT_EQ(entries->Length(), 1) << name;
        XMLNodeList* variations = entries->Get(0)->GetChildren("variation");
        ASSERT_EQ(variations->Length(), 1) << name;
        // The std::string makes this compare the text rather than pointers.
        EXPECT_EQ(std::string(variations->Get(0)->GetAttribute("animationScript")), ContentModes::ScriptPath(name));
    }
}
