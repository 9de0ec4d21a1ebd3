/*
 * Checks the Templar's data from three sides: the generated files against the committed ones, the
 * creature file loaded into a world, and the cells of the icon sheet. The middle test teaches the
 * loaded creature its skills and then looks up actions, animation scripts and the bot's skill
 * table on that same creature, so each step relies on the one before.
 */
#include "tools/content/templarContent.h"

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

TEST(MakeTemplarContent, MakesTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(ContentTemplar::MakeAll, "makeTemplarContent");
}

namespace
{
class ShippedTemplar : public ShippedSkillHarness
{
};
} // namespace

TEST_F(ShippedTemplar, TheCreatureFileGivesEverySkillItsActionScriptsAndBotSlots)
{
    auto* templar = new Creature(&mWorld);
    ASSERT_TRUE(templar->Load("data/creatures/templar.xml"));
    mWorld.AddObject(templar);
    mCreatures.emplace_back(templar);
    // The world and mCreatures were handed the creature first, so the reference from new can go
    // while the raw pointer stays in use.
    templar->Release();
    LearnEverySkill(templar);
    for (const char* name : {"AngelicArc", "Bash", "BlessedStrike", "Cure", "DivineShield", "Heal", "Revive",
                             "AngelicArmor", "Heroism", "InspiredResurgance"})
    {
        Action* action = templar->GetAction(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_GT(action->mCooldown, 0.0f) << name;
    }
    for (const char* script : ContentTemplar::ScriptNames())
    {
        EXPECT_NE(templar->GetAnimationScript(script, false), nullptr) << script;
    }
    // A bot of the class finds every skill of its table.
    CreatureController* controller = CreateController("Experimental", templar);
    auto* bot = dynamic_cast<BotController*>(controller);
    ASSERT_NE(bot, nullptr);
    ASSERT_NE(bot->mTemplarSkills, nullptr);
    // Walking the table by index lets a null entry be reported with its slot number.
    for (int slot = 0; slot < BotController::kSkillSlots; ++slot)
    {
        EXPECT_NE(bot->mTemplarSkills[slot], nullptr) << "slot " << slot;
    }
    delete controller;
}

TEST(TemplarIcons, EverySkillHasACellOfItsOwn)
{
    std::set<std::pair<float, float>> cells;
    for (const char* name : {"AngelicArc", "Bash", "BlessedStrike", "Cure", "DivineShield", "Heal", "Revive",
                             "AngelicArmor", "Heroism", "InspiredResurgance"})
    {
        const Vector2 cell = GetSkillIconRect(name);
        // insert gives false in second when the pair is already there, so the name printed belongs
        // to the later of two skills on one cell.
        EXPECT_TRUE(cells.insert({cell.x, cell.y}).second) << name << " shares its cell";
    }
}
