#include "tools/content/seekerContent.h"

#include "creatures/action.h"
#include "platform/storage/storage.h"
#include "support/committedContent.h"
#include "support/skillHarness.h"
#include "support/testPaths.h"

#include <string>

TEST(MakeSeekerContent, MakesTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(ContentSeeker::MakeAll, "makeSeekerContent");
}

namespace
{
class ShippedSeeker : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    }
    void TearDown() override
    {
        SkillHarness::TearDown();
        GetStorage()->SetRoot(mRoot.c_str());
    }

    std::string mRoot;
};
} // namespace

TEST_F(ShippedSeeker, TheCreatureFileGivesEveryBuiltSkillItsActionAndScripts)
{
    auto* seeker = new Creature(&mWorld);
    ASSERT_TRUE(seeker->Load("data/creatures/seeker.xml"));
    mWorld.AddObject(seeker);
    mCreatures.emplace_back(seeker);
    seeker->Release();
    for (const char* name :
         {"ArmorBreaker", "KneecapBuster", "BrutalCombination", "Bullrush", "BerserkerFury", "StickyBomb", "Taunt"})
    {
        Action* action = seeker->GetAction(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_GT(action->mCooldown, 0.0f) << name;
    }
    for (const char* script : ContentSeeker::ScriptNames())
    {
        EXPECT_NE(seeker->GetAnimationScript(script, false), nullptr) << script;
    }
}
