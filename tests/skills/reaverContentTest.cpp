#include "creatures/action.h"
#include "support/shippedSkillHarness.h"

// The shipped Reaver grows its bone blades in its second hand set and keeps
// them: a weapon waiting in that set ended them the tick they began.
TEST_F(ShippedSkillHarness, TheShippedReaverKeepsItsBoneBlades)
{
    auto* reaver = new Creature(&mWorld);
    ASSERT_TRUE(reaver->Load("data/creatures/reaver.xml"));
    reaver->mPosition = Vector3(0.0f, 0.0f, 0.0f);
    mWorld.AddObject(reaver);
    mCreatures.emplace_back(reaver);
    reaver->Release();
    LearnEverySkill(reaver);
    Action* blades = reaver->GetAction("BoneBlades");
    ASSERT_NE(blades, nullptr);
    ActionTarget self;
    self.mKind = TARGET_SELF;
    self.mCreature = reaver;
    ASSERT_TRUE(reaver->UseAction(blades, self, -1));
    Tick(30);
    EXPECT_EQ(reaver->mActiveWeaponSet, 1);
    EXPECT_TRUE(blades->IsActiveOn(reaver)) << "the blades ended within a second";
    EXPECT_NE(reaver->GetEffect("BoneBlades", nullptr), nullptr);
}
