#include "tools/content/seekerContent.h"

#include "creatures/action.h"
#include "creatures/botController.h"
#include "creatures/controllerFactory.h"
#include "creatures/creatureController.h"
#include "platform/storage/storage.h"
#include "support/committedContent.h"
#include "support/shippedSkillHarness.h"
#include "support/testPaths.h"

#include <string>

TEST(MakeSeekerContent, MakesTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(ContentSeeker::MakeAll, "makeSeekerContent");
}

namespace
{
class ShippedSeeker : public ShippedSkillHarness
{
};
} // namespace

TEST_F(ShippedSeeker, TheCreatureFileGivesEveryBuiltSkillItsActionAndScripts)
{
    auto* seeker = new Creature(&mWorld);
    ASSERT_TRUE(seeker->Load("data/creatures/seeker.xml"));
    mWorld.AddObject(seeker);
    mCreatures.emplace_back(seeker);
    seeker->Release();
    LearnEverySkill(seeker);
    for (const char* name : {"ArmorBreaker", "KneecapBuster", "BrutalCombination", "Bullrush", "BerserkerFury",
                             "Bombard", "StickyBomb", "Taunt", "FragMine", "MithralJaws"})
    {
        Action* action = seeker->GetAction(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_GT(action->mCooldown, 0.0f) << name;
    }
    // The strikes need a blade in the first hand: the shipped Seeker can use
    // them, and its shield takes the shield blows.
    for (const char* name : {"ArmorBreaker", "KneecapBuster", "BrutalCombination"})
    {
        EXPECT_TRUE(seeker->GetAction(name)->CanUse(seeker)) << name;
    }
    // A bot picks the barrage only for an enemy beyond 24: the shipped
    // barrage reaches that far from its first level on.
    EXPECT_GT(seeker->GetAction("Bombard")->mRange, 24.0f);
    // A bot of the class finds every skill of its table.
    CreatureController* controller = CreateController("Experimental", seeker);
    auto* bot = dynamic_cast<BotController*>(controller);
    ASSERT_NE(bot, nullptr);
    ASSERT_NE(bot->mSeekerSkills, nullptr);
    for (int slot = 0; slot < BotController::kSkillSlots; ++slot)
    {
        EXPECT_NE(bot->mSeekerSkills[slot], nullptr) << "slot " << slot;
    }
    delete controller;
    for (const char* script : ContentSeeker::ScriptNames())
    {
        EXPECT_NE(seeker->GetAnimationScript(script, false), nullptr) << script;
    }
}
