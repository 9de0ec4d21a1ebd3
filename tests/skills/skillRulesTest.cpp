/*
 * Checks the shared rules that skills lean on: guarded arithmetic, random draws, renewing and
 * giving effects, weapon and reach checks, and the cap on levels. The arithmetic tests call free
 * functions directly, while the others run in a fixture whose world holds one creature and one
 * plain attack belonging to it. Most tests walk a table of cases, set the fields a rule reads,
 * call the rule and compare its answer. Cases in a loop share the same executor, so some of them
 * undo their change before the next one runs.
 */
#include "support/skillHarness.h"

#include "creatures/attack.h"
#include "creatures/effect.h"
#include "skills/effectGiving.h"
#include "skills/skillRules.h"

#include <cmath>
#include <limits>

namespace
{
// A swing whose usability and reach the shared rules decide.
class RuleAttack : public Attack
{
public:
    RuleAttack() : Attack("RuleAttack") {}
    Action* Clone() override
    {
        auto* clone = new RuleAttack();
        CopyTo(*clone);
        return clone;
    }
};

// Gives each test a fresh creature and an attack already tied to it, so the rules can be asked
// about the attack without starting it first.
class SkillRules : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mExecutor = AddCreature(Vector3(10, 0, -10), "Light");
        mAction = new RuleAttack();
        // Set by hand because the attack has not been started: IsInArcRange gets only the action,
        // the target and the reach, so it must find the attacker through the action.
        mAction->mExecutor = mExecutor;
        mExecutor->mOwnActions.Add(mAction);
    }

    Creature* mExecutor = nullptr;
    RuleAttack* mAction = nullptr;
};
} // namespace

TEST(SkillArithmetic, MissingValuesNeitherDivideNorReachTheWireAsNotANumber)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(SafeDivide(6.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(SafeDivide(6.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(SafeDivide(0.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(SafeDivide(6.0f, nan, 5.0f), 5.0f);
    // 1e30 / 1e-30 would be 1e60, far above the largest float (about 3.4e38), so an overflowing
    // quotient gives the fallback just as a zero divisor does.
    EXPECT_FLOAT_EQ(SafeDivide(1e30f, 1e-30f, 7.0f), 7.0f);

    struct Case
    {
        float part, whole;
        int byte;
    };
    // Half of 255 is 127.5 and is cut to 127, not rounded up. A part above the whole stops at 255;
    // a negative part, a whole of zero or less and a NaN all give 0.
    const Case cases[] = {
        {1.0f, 2.0f, 127}, {2.0f, 2.0f, 255}, {0.0f, 0.0f, 0}, {5.0f, 0.0f, 0},
        {-1.0f, 2.0f, 0},  {9.0f, 2.0f, 255}, {nan, 2.0f, 0},  {1.0f, -4.0f, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PackFractionByte(c.part, c.whole), c.byte) << c.part << " of " << c.whole;
    }
}

TEST(SkillArithmetic, DrawsFollowTheProgramsGenerator)
{
    SeedRand15(99);
    std::vector<int> raw;
    for (int i = 0; i < 4; ++i)
    {
        raw.push_back(Rand15());
    }
    // Seeding again with the same number replays the four raw draws, so each helper's result can
    // be worked out from the draw it must have used.
    SeedRand15(99);
    for (int value : raw)
    {
        EXPECT_FLOAT_EQ(RandomFraction(), float(value) / 32768.0f);
    }
    SeedRand15(99);
    for (int value : raw)
    {
        // For 12 choices the divisor is 32767 / 12 + 1 = 2731, and the largest draw gives 32767 /
        // 2731 = 11, so the index never reaches the count.
        EXPECT_EQ(RandomIndex(12), value / (32767 / 12 + 1));
    }
    EXPECT_EQ(RandomIndex(0), 0);
}

TEST_F(SkillRules, ARenewedEffectNeverEndsSooner)
{
    struct Case
    {
        const char* what;
        float duration;
        float elapsed;
        float renewal;
        float expected;
    };
    // The new end is elapsed plus renewal, taken only if it is later: 1.5 + 1.0 = 2.5 replaces
    // 2.0, but 1.0 + 1.0 = 2.0 leaves 5.0 alone. A duration of -1 means no end and must stay.
    const Case cases[] = {
        {"longer from now", 2.0f, 1.5f, 1.0f, 2.5f},
        {"shorter than what is left", 5.0f, 1.0f, 1.0f, 5.0f},
        {"without end", -1.0f, 3.0f, 1.0f, -1.0f},
        {"after its end", 2.0f, 2.1f, 0.5f, 2.6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* effect = new Effect("Marked", mExecutor, nullptr);
        effect->mDuration = c.duration;
        effect->mElapsed = c.elapsed;
        mExecutor->AddEffect(effect);
        effect->Release();
        // Marked as finished so that the check below proves a renewal also revives an effect that
        // had already run out.
        effect->mFinished = true;
        // The lower-case name is deliberate: the lookup must find "Marked" whatever the case.
        EXPECT_EQ(RenewExistingEffect(mExecutor, "marked", nullptr, c.renewal), effect);
        EXPECT_FLOAT_EQ(effect->mDuration, c.expected);
        EXPECT_FALSE(effect->mFinished);
        // Without this the next case's lookup could return the effect of the case before.
        mExecutor->RemoveEffect(effect);
    }
    EXPECT_EQ(RenewExistingEffect(mExecutor, "Marked", nullptr, 1.0f), nullptr);
}

namespace
{
// An effect that a creature keeps only while it has strength; its first
// update (when it is added) records the strength it saw.
class StrengthEffect : public Effect
{
public:
    StrengthEffect(Creature* creature, Action* source) : Effect("Strength", creature, source) {}
    bool Update(float dt) override
    {
        // A negative value stands for "not updated yet", so only the first update is recorded and
        // later changes of strength leave it as it was.
        if (mStrengthSeen < 0.0f)
        {
            mStrengthSeen = mStrength;
        }
        return mStrength > 0.0f && Effect::Update(dt);
    }
    float mStrength = 0.0f;
    float mStrengthSeen = -1.0f;
};
} // namespace

TEST_F(SkillRules, AGivenEffectIsExtendedWhenCarriedAndAddedWholeOrNotAtAllOtherwise)
{
    const unsigned before = mExecutor->mEffects.Size();
    // Added first, changed after: a new effect without strength is turned
    // away, and nothing is left to change.
    EXPECT_EQ(FindOrAddEffect<StrengthEffect>(mExecutor, "Strength", nullptr, mAction), nullptr);
    EXPECT_EQ(mExecutor->GetEffect("Strength", nullptr), nullptr);

    // Changed before it is added: its first update sees the strength.
    auto* given = AddOrExtendEffect<StrengthEffect>(mExecutor, "Strength", nullptr, mAction,
                                                    [](StrengthEffect& effect) { effect.mStrength += 2.0f; });
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(mExecutor->GetEffect("Strength", nullptr), given);
    EXPECT_FLOAT_EQ(given->mStrengthSeen, 2.0f);
    EXPECT_EQ(given->mSource.Get(), mAction);

    // Carried: the same effect, changed again, and no second one.
    EXPECT_EQ(AddOrExtendEffect<StrengthEffect>(mExecutor, "Strength", nullptr, nullptr,
                                                [](StrengthEffect& effect) { effect.mStrength += 3.0f; }),
              given);
    EXPECT_FLOAT_EQ(given->mStrength, 5.0f);
    // The carried effect came from mAction, yet a lookup with a null source finds it: null matches
    // whatever source the effect has.
    EXPECT_EQ(FindOrAddEffect<StrengthEffect>(mExecutor, "Strength", nullptr, nullptr), given);
    EXPECT_EQ(mExecutor->mEffects.Size(), before + 1);

    // A lookup by source finds only that source's effect.
    auto* other = new RuleAttack();
    // The carried effect has another source, so it is not a match; a new one is made, the empty
    // change leaves its strength at 0, and its first update turns it away.
    EXPECT_EQ(AddOrExtendEffect<StrengthEffect>(mExecutor, "Strength", other, other, [](StrengthEffect&) {}), nullptr)
        << "a new one without strength";
    other->Release();
    mExecutor->RemoveEffect(given);
}

TEST_F(SkillRules, MeleeSkillsNeedAFirstWeaponThatIsNotABow)
{
    struct Case
    {
        const char* what;
        int first;
        bool usable;
    };
    // The first weapon's type decides, and -1 stands for an empty hand. A shield counts as usable,
    // so the rule excludes bows rather than asking for a blade.
    const Case cases[] = {
        {"no weapon", -1, false},
        {"a bow", WEAPON_RANGED, false},
        {"a sword", WEAPON_MELEE, true},
        {"a shield", WEAPON_SHIELD, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* fighter = AddCreature(Vector3(4, 0, -4));
        if (c.first >= 0)
        {
            GiveWeapon(fighter, c.first);
        }
        EXPECT_EQ(IsUsableWithMeleeWeapon(mAction, fighter), c.usable);
    }
}

TEST_F(SkillRules, ToggledSkillsCannotBeUsedWhileTheyPlay)
{
    ActionTarget self;
    self.mKind = TARGET_SELF;
    self.mCreature = mExecutor;
    EXPECT_FALSE(IsPlayingOn(mAction, mExecutor));
    EXPECT_TRUE(IsUsableWhenNotPlaying(mAction, mExecutor));
    mAction->mTargetKind = TARGET_SELF;
    ASSERT_TRUE(mExecutor->UseAction(mAction, self, -1));
    EXPECT_TRUE(IsPlayingOn(mAction, mExecutor));
    EXPECT_FALSE(IsUsableWhenNotPlaying(mAction, mExecutor));
}

TEST_F(SkillRules, ArcingAttacksReachOnlyWhatLiesAheadWithinTheirRange)
{
    // The executor faces +z (yaw 0); its reach is the range less 2.
    mExecutor->SetRotation(0.0f);
    mAction->mRange = 7.0f;
    const float reach = GetArcRange(mAction);
    EXPECT_FLOAT_EQ(reach, 5.0f);
    struct Case
    {
        const char* what;
        Vector3 offset;
        bool inRange;
    };
    // The pair 5.4 and 5.6 brackets the reach of 5 plus the target's radius. Sideways, 0.2 over 3
    // is about 0.07 and passes, while 0.5 over 3 is about 0.17 and fails. On the executor's own
    // spot there is no direction to compare.
    const Case cases[] = {
        {"straight ahead", Vector3(0, 0, 3), true},
        {"ahead, touching by its radius", Vector3(0, 0, 5.4f), true},
        {"ahead, beyond its radius", Vector3(0, 0, 5.6f), false},
        {"behind", Vector3(0, 0, -3), false},
        {"beside", Vector3(3, 0, 0), false},
        {"slightly off the facing", Vector3(0.2f, 0, 3), true},
        {"off the facing by more than a tenth", Vector3(0.5f, 0, 3), false},
        {"on the executor's spot", Vector3(0, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Creature* target = AddCreature(mExecutor->mPosition + c.offset, "Dark");
        ActionTarget at;
        at.mKind = TARGET_ENEMY;
        at.mCreature = target;
        EXPECT_EQ(IsInArcRange(mAction, at, reach), c.inRange);
        // Clears the area in front of the executor for the next case.
        target->SetPosition(Vector3(1, 0, -1));
    }
}

TEST_F(SkillRules, AnIdlePetIsLeftAlone)
{
    Creature* pet = AddCreature(Vector3(4, 0, -4));
    EXPECT_FALSE(IsIdlePet(pet));
    // Nothing but the AI name changes between the two checks, so the name alone makes this
    // creature an idle pet.
    pet->mAi = StringDuplicate("prowlerPET");
    EXPECT_TRUE(IsIdlePet(pet));
    EXPECT_FALSE(IsIdlePet(mExecutor));
}

TEST_F(SkillRules, ACopiedRangeQuerySurvivesANestedOne)
{
    AddCreature(Vector3(20, 0, -20), "Dark");
    AddCreature(Vector3(21, 0, -20), "Dark");
    const auto near = CopyCreaturesInRange(mWorld, Sphere(Vector3(20.5f, 0, -20), 2.0f), nullptr);
    ASSERT_EQ(near.size(), 2u);
    // The world reuses its own list for the next query.
    mWorld.GetCreaturesInRange(Sphere(mExecutor->mPosition, 1.0f), nullptr);
    // The second query finds the executor at z -10, so a result that still pointed into the
    // world's list would show up here as a wrong z.
    for (Creature* creature : near)
    {
        EXPECT_NEAR(creature->mPosition.z, -20.0f, 1e-5f);
    }
}

TEST_F(SkillRules, LevelsBeyondTwentyAreIgnored)
{
    std::string levels;
    for (int i = 1; i <= 23; ++i)
    {
        levels += "<level healthBonus=\"" + std::to_string(i) + "\"/>";
    }
    Skill* skill = Learn(mExecutor, "Constitution", levels, 23);
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->mLevelCount, kMaxSkillLevels);
    EXPECT_EQ(skill->mLevel, kMaxSkillLevels);
    // Each level's bonus equals its number, so 20 shows that level 20 is in force, neither level
    // 23 nor a sum over the levels.
    EXPECT_FLOAT_EQ(mExecutor->mBonuses.healthFixed, 20.0f);
}
