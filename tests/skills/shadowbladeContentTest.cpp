/*
 * Checks that the shadowblade's generated content is reproducible and current, and that a creature
 * loaded from it ends up fully wired. One array of action names drives both the creature test and
 * the icon test, so an action added there is checked for its cooldown and for an icon cell of its
 * own. The creature test goes from the XML file through learning to the bot controller, in that
 * order, because the actions and slots it looks up come from the earlier steps.
 */
#include "tools/content/shadowbladeContent.h"

#include "creatures/action.h"
#include "creatures/botController.h"
#include "creatures/controllerFactory.h"
#include "creatures/creatureController.h"
#include "creatures/skillIcons.h"
#include "platform/storage/storage.h"
#include "support/committedContent.h"
#include "support/shippedSkillHarness.h"
#include "support/testPaths.h"

#include <set>
#include <string>
#include <utility>

TEST(MakeShadowbladeContent, MakesTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(ContentShadowblade::MakeAll, "makeShadowbladeContent");
}

namespace
{
const char* const kShadowbladeActions[] = {"Backstab",    "DaggerStrike",     "Hamstring",  "PoisonedStrike",
                                           "NervePoison", "ParalyzingPoison", "ShadowMeld", "ShadowStep",
                                           "CounterBlow", "VeilOfDarkness"};

class ShippedShadowblade : public ShippedSkillHarness
{
};
} // namespace

TEST_F(ShippedShadowblade, TheCreatureFileGivesEverySkillItsActionScriptsAndBotSlots)
{
    // The creating reference is given up by Release only once mCreatures holds the blade, so it
    // stays alive for the rest of the test.
    auto* blade = new Creature(&mWorld);
    ASSERT_TRUE(blade->Load("data/creatures/shadowblade.xml"));
    mWorld.AddObject(blade);
    mCreatures.emplace_back(blade);
    blade->Release();
    LearnEverySkill(blade);
    for (const char* name : kShadowbladeActions)
    {
        Action* action = blade->GetAction(name);
        ASSERT_NE(action, nullptr) << name;
        // The action's own name, which the wire's name hash is taken of.
        EXPECT_STREQ(action->GetName(), name);
        EXPECT_GT(action->mCooldown, 0.0f) << name;
    }
    for (const char* script : ContentShadowblade::ScriptNames())
    {
        EXPECT_NE(blade->GetAnimationScript(script, false), nullptr) << script;
    }
    CreatureController* controller = CreateController("Experimental", blade);
    auto* bot = dynamic_cast<BotController*>(controller);
    ASSERT_NE(bot, nullptr);
    // Asserted before the loop below indexes it, so a missing slot table fails the test instead of
    // crashing it.
    ASSERT_NE(bot->mShadowbladeSkills, nullptr);
    for (int slot = 0; slot < BotController::kSkillSlots; ++slot)
    {
        EXPECT_NE(bot->mShadowbladeSkills[slot], nullptr) << "slot " << slot;
    }
    delete controller;
}

TEST(ShadowbladeIcons, EverySkillHasACellOfItsOwn)
{
    std::set<std::pair<float, float>> cells;
    for (const char* name : kShadowbladeActions)
    {
        const Vector2 cell = GetSkillIconRect(name);
        EXPECT_FALSE(cell.x == 0.0f && cell.y == 0.0f) << name << " shows the sheet's first cell";
        // The insert reports false when an equal pair is already in the set, so the failure names
        // the later of two skills that share a cell.
        EXPECT_TRUE(cells.insert({cell.x, cell.y}).second) << name << " shares its cell";
    }
    // The skill key spells the back stab differently; both find its cell.
    EXPECT_EQ(GetSkillIconRect("BackStab").y, GetSkillIconRect("Backstab").y);
}
