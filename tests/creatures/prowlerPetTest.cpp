/*
 * Drives a pet's controller by hand and checks how the pet follows and circles its master, picks
 * enemies near the master to bite, and dazes those it bites. Most tests step only the controller,
 * in slices of 0.05 s, and report bites straight to the pet's action modifiers, so no real damage
 * is needed. The controller attaches its daze modifier to the pet during an update and takes it
 * off when it is destroyed, so the pet has to outlive it. The last test runs the daze effect
 * alone, on the world's clock.
 */
#include "creatures/prowlerPetController.h"

#include "creatures/dazedEffect.h"

#include "controllerTestSupport.h"

#include <cmath>
#include <memory>

namespace
{
// Height is left out, so the distances compare with the radii of circles walked on the ground.
float FlatDistance(const Vector3& a, const Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// A Light master at (50, 0, -50) with its pet beside it.
class ProwlerPet : public ControllerFixture
{
protected:
    ProwlerPet()
    {
        mMaster = AddCreature(mLight, Vector3(50, 0, -50));
        mPet = AddCreature(mLight, Vector3(51, 0, -50));
        mPet->mAttributes[ATTRIBUTE_MOVEMENT_SPEED] = 6.0f;
        mPet->mAttributes[ATTRIBUTE_ROTATION_SPEED] = 20.0f;
        // The circle is tighter than two bodies: the pet walks through.
        mPet->mNoCreatureCollision = true;
        mController.reset(ProwlerPetController::Create(mPet, mMaster));
    }
    // Runs before the base fixture goes, while the pet whose modifier the controller removes still
    // exists.
    ~ProwlerPet() override { mController.reset(); }

    void Run(float seconds)
    {
        // The small margin absorbs the rounding error of adding 0.05 again and again; without it a
        // run could take one step too many. Run(2.0f) is 40 steps.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f)
        {
            mController->Update(0.05f);
        }
    }

    // What the damage model tells the pet's hooks after a bite landed.
    void Bite(Creature* victim, const char* actionName = "Attack")
    {
        TestAction* bite = new TestAction(actionName);
        bite->mExecutor = mPet;
        bite->mTarget.mKind = TARGET_ENEMY;
        bite->mTarget.mCreature = victim;
        mPet->NotifyActionModifiers(MODIFIER_DAMAGE_DEALT, bite, nullptr);
        // Gives up the reference held since the action was created; the modifiers have been told
        // by now.
        bite->Release();
    }

    Creature* mMaster;
    Creature* mPet;
    std::unique_ptr<ProwlerPetController> mController;
};

TEST_F(ProwlerPet, APetNeedsAMaster)
{
    EXPECT_EQ(ProwlerPetController::Create(mPet, nullptr), nullptr);
    EXPECT_EQ(ProwlerPetController::Create(nullptr, mMaster), nullptr);
    // One that lost its master stays put instead of reading a null master.
    ProwlerPetController orphan(mPet);
    orphan.Update(0.1f);
    EXPECT_EQ(mPet->mPosition, Vector3(51, 0, -50));
}

TEST_F(ProwlerPet, FollowsThenCirclesAStillMaster)
{
    mMaster->SetPosition(Vector3(60, 0, -50));
    Run(2.0f);
    EXPECT_LT(FlatDistance(mPet->mPosition, mMaster->mPosition), 0.3f) << "it walks after its master";

    // Still for 4 s: a circle of 1; from 5 s on, of 2.
    Run(2.0f);
    // The tolerance is a little over one step of 0.05 s, as the count depends on the step in which
    // the master is first seen standing still.
    EXPECT_NEAR(mController->mIdleTime, 4.0f, 0.06f);
    EXPECT_NEAR(FlatDistance(mPet->mPosition, mMaster->mPosition), 1.0f, 0.25f);
    Run(3.0f);
    // The master has stood for about 7 s by now, but the count is held at 5, where the wider
    // circle begins.
    EXPECT_FLOAT_EQ(mController->mIdleTime, 5.0f);
    EXPECT_NEAR(FlatDistance(mPet->mPosition, mMaster->mPosition), 2.0f, 0.25f);
    const Vector3 before = mPet->mPosition;
    Run(1.0f);
    EXPECT_GT(FlatDistance(before, mPet->mPosition), 0.5f) << "it keeps circling";
    // The angle is wrapped and not left to grow with each round.
    EXPECT_LE(mController->mOrbitAngle, 3.1416f);
}

TEST_F(ProwlerPet, BitesTheFirstEnemyNearItsMasterAndPauses)
{
    // 9 units from the master but next to the pet: left alone.
    mPet->SetPosition(Vector3(58, 0, -50));
    Creature* far = AddCreature(mDark, Vector3(59, 0, -50));
    mController->Update(0.05f);
    EXPECT_EQ(mPet->mTarget.Get(), nullptr);

    // This one is 7.9 units from the master and is chosen, while the one 9 units away was not. The
    // distance to the pet does not count.
    Creature* near = AddCreature(mDark, Vector3(50, 0, -57.9f));
    Creature* friendly = AddCreature(mLight, Vector3(50, 0, -52));
    mController->Update(0.05f);
    EXPECT_EQ(mPet->mTarget.Get(), near);
    TestAction* attack = ActionOf(mPet, "Attack");
    // Brings the pet within 1.4 units of its target, so the next update can bite without a walk
    // first.
    mPet->SetPosition(Vector3(50, 0, -56.5f));
    mController->Update(0.05f);
    EXPECT_EQ(attack->mStarts, 1);
    // It lets go and waits its interval before choosing again.
    EXPECT_EQ(mPet->mTarget.Get(), nullptr);
    EXPECT_FLOAT_EQ(mController->mAttackTimer, 1.0f);
    Run(0.5f);
    EXPECT_EQ(mPet->mTarget.Get(), nullptr);
    near->SetPosition(Vector3(44, 0, -50));
    // Together with the 0.5 s before, this makes 1.05 s, one step past the interval of 1 s. The
    // enemy now stands 6 units from the master and is chosen again.
    Run(0.55f);
    EXPECT_EQ(mPet->mTarget.Get(), near);
    EXPECT_EQ(attack->mStarts, 1);
    (void)far;
    (void)friendly;
}

TEST_F(ProwlerPet, BitesDazeUpToTheCap)
{
    Creature* victim = AddCreature(mDark, Vector3(60, 0, -50));
    // Without a daze duration nothing is attached, so bites do not daze.
    mController->Update(0.05f);
    EXPECT_EQ(mController->mModifier, nullptr);
    Bite(victim);
    EXPECT_EQ(victim->GetEffect("Dazed", nullptr), nullptr);

    mController->mDazeEffectPerHit = 10.0f;
    mController->mDazeEffectMax = 25.0f;
    mController->mDazeDuration = 3.0f;
    // Setting the fields attaches nothing by itself; the modifier is created in the next update.
    mController->Update(0.05f);
    ASSERT_NE(mController->mModifier, nullptr);
    EXPECT_TRUE(mPet->HasActionModifier(mController->mModifier));
    EXPECT_EQ(mMaster->mActionModifiers.Size(), 0u);

    const float movement = victim->mBonuses.movementSpeedPercent;
    // Each hit adds 10 and the cap is 25, so the third gives 25 and not 30.
    for (float expected : {10.0f, 20.0f, 25.0f})
    {
        Bite(victim);
        DazedEffect* daze = static_cast<DazedEffect*>(victim->GetEffect("Dazed", nullptr));
        ASSERT_NE(daze, nullptr);
        EXPECT_FLOAT_EQ(daze->mMovementSlow, expected);
        EXPECT_FLOAT_EQ(daze->mAttackSlow, expected);
        EXPECT_FLOAT_EQ(daze->mDuration, 3.0f);
        // A stronger daze replaces the slow already applied instead of adding to it: after the
        // third bite the victim is 25 slower, not 10 + 20 + 25 = 55.
        EXPECT_FLOAT_EQ(victim->mBonuses.movementSpeedPercent, movement - expected);
    }
    EXPECT_EQ(victim->mEffects.Size(), 1u);

    // Other actions, and the dead, are not dazed.
    Creature* other = AddCreature(mDark, Vector3(62, 0, -50));
    Bite(other, "Pounce");
    EXPECT_EQ(other->GetEffect("Dazed", nullptr), nullptr);
    other->mState = STATE_DEAD;
    Bite(other);
    EXPECT_EQ(other->GetEffect("Dazed", nullptr), nullptr);

    // The controller takes its modifier off the pet when it goes.
    ProwlerPetOnDamageActionModifier* modifier = mController->mModifier;
    // An extra reference keeps the modifier alive past the controller, so the pointer is still
    // valid for the check below.
    modifier->AddRef();
    mController.reset();
    EXPECT_FALSE(mPet->HasActionModifier(modifier));
    modifier->Release();
}

TEST_F(ProwlerPet, ADazeEndsAndGivesTheSpeedBack)
{
    Creature* victim = AddCreature(mDark, Vector3(60, 0, -50));
    const float movement = victim->mBonuses.movementSpeedPercent;
    DazedEffect* daze = new DazedEffect(victim, nullptr);
    // The arguments are the movement slow, the attack slow and the duration in seconds.
    daze->Extend(30.0f, 10.0f, 0.5f);
    victim->AddEffect(daze);
    EXPECT_FLOAT_EQ(victim->mBonuses.movementSpeedPercent, movement - 30.0f);
    EXPECT_FLOAT_EQ(victim->mBonuses.attackSpeedPercent, -10.0f);
    // A weaker, shorter daze changes nothing.
    daze->Extend(5.0f, 5.0f, 0.1f);
    EXPECT_FLOAT_EQ(daze->mMovementSlow, 30.0f);
    EXPECT_FLOAT_EQ(daze->mDuration, 0.5f);
    // From here on the victim's own reference keeps the effect, and the pointer must not be used
    // once the daze has ended.
    daze->Release();
    // Ten steps of 0.1 s make 1 s, twice the daze's duration.
    for (int i = 0; i < 10; ++i)
    {
        mWorld.Update(0.1f);
    }
    EXPECT_EQ(victim->GetEffect("Dazed", nullptr), nullptr);
    EXPECT_FLOAT_EQ(victim->mBonuses.movementSpeedPercent, movement);
}
} // namespace
