/*
 * Checks the bonus arithmetic in three independent tests: the clamping in Pool::Add, the neutral
 * values restored by AttributeBonuses::Reset, and the way from XML attributes through
 * GenericBonusModifier::Load and Apply into an AttributeBonuses. Load fills the modifier's own
 * fields, and Apply then adds some of them to the target. The last test also follows the
 * modifier's lifetime through a global counter, which it compares with a starting value instead of
 * a fixed number.
 */
#include "creatures/attributeBonuses.h"
#include "creatures/bonusModifier.h"
#include "creatures/pool.h"
#include "util/xmlDocument.h"
#include "world/liveCounts.h"

#include <gtest/gtest.h>

namespace
{
TEST(Pool, AddStaysInsideZeroAndMaximum)
{
    struct Case
    {
        float current, maximum, amount, expected;
    };
    // The unclamped sums of the first three rows are -20, 110 and 25, so they hit the lower bound,
    // the upper bound and neither.
    const Case cases[] = {
        {10.0f, 50.0f, -30.0f, 0.0f},
        {10.0f, 50.0f, 100.0f, 50.0f},
        {10.0f, 50.0f, 15.0f, 25.0f},
        // A pool whose maximum went below 0 still ends at 0.
        {0.0f, -5.0f, 3.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Pool pool{c.current, c.maximum, 2.0f};
        pool.Add(c.amount);
        EXPECT_EQ(pool.current, c.expected) << c.current << " + " << c.amount;
        EXPECT_EQ(pool.regeneration, 2.0f);
    }
}

TEST(AttributeBonuses, ResetZeroesAllButTheCostMultipliers)
{
    AttributeBonuses bonuses;
    // An added bonus is neutral at 0, a cost multiplier at 1, because multiplying by 0 would
    // cancel the cost.
    bonuses.armorFixed = 3.0f;
    bonuses.shieldAbsorbPercent = 1.0f;
    bonuses.manaCostMultiplier = 0.5f;
    bonuses.Reset();
    EXPECT_EQ(bonuses.armorFixed, 0.0f);
    EXPECT_EQ(bonuses.shieldAbsorbPercent, 0.0f);
    EXPECT_EQ(bonuses.movementSpeedPercent, 0.0f);
    EXPECT_EQ(bonuses.healthCostMultiplier, 1.0f);
    EXPECT_EQ(bonuses.manaCostMultiplier, 1.0f);
    EXPECT_EQ(bonuses.staminaCostMultiplier, 1.0f);
}

TEST(GenericBonusModifier, LoadsItsKeysAndAddsTheAppliedOnes)
{
    XMLDocument document;
    ASSERT_TRUE(document.ParseText("<aura movementSpeedBonusPercent=\"0.25\" healthBonusFixed=\"20\" "
                                   "armorBonusPercent=\"0.5\" damageBonusLightningFixed=\"7\" "
                                   "strengthBonusFixed=\"9\" manaRegenerationBonusPercent=\"0.1\"/>"));
    XMLNodeList* children = document.GetChildren("aura");
    ASSERT_EQ(children->Length(), 1);

    const int liveBefore = gLiveBonusModifiers.load();
    GenericBonusModifier* modifier = new GenericBonusModifier();
    EXPECT_EQ(gLiveBonusModifiers.load(), liveBefore + 1);
    EXPECT_STREQ(modifier->GetName(), "GenericBonusModifier");
    modifier->Load(*children->Get(0));
    EXPECT_EQ(modifier->mStrengthBonusFixed, 9.0f);
    // An attribute the element does not have leaves its field at 0.
    EXPECT_EQ(modifier->mStaminaBonusFixed, 0.0f);

    AttributeBonuses bonuses;
    bonuses.healthFixed = 5.0f;
    // Apply adds instead of assigning, so two calls count twice: health goes from 5 to 25 to 45.
    // This modifier accepts a null first argument.
    modifier->Apply(nullptr, &bonuses);
    modifier->Apply(nullptr, &bonuses);
    EXPECT_FLOAT_EQ(bonuses.movementSpeedPercent, 0.5f);
    EXPECT_FLOAT_EQ(bonuses.healthFixed, 45.0f);
    EXPECT_FLOAT_EQ(bonuses.armorPercent, 1.0f);
    EXPECT_FLOAT_EQ(bonuses.damageLightningFixed, 14.0f);
    EXPECT_FLOAT_EQ(bonuses.manaRegenerationPercent, 0.2f);
    EXPECT_EQ(bonuses.damagePhysicalFixed, 0.0f);
    // Only the cost multipliers are not 0 otherwise; strength goes nowhere.
    EXPECT_EQ(bonuses.manaCostMultiplier, 1.0f);
    // This gives up the only reference and destroys the modifier, so the pointer must not be used
    // afterwards.
    modifier->Release();
    EXPECT_EQ(gLiveBonusModifiers.load(), liveBefore);
}
} // namespace
