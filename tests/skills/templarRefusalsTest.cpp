/*
 * Tries the ways in which a Templar's skills are turned down or cut short: a missing cost,
 * silence, a cooldown, a target out of reach or of the wrong kind, and a stun that breaks a cast
 * or is itself resisted. The fixture sets up one armed Templar, and each test teaches it skills
 * from the text that Level builds. Some checks put a question to the action directly; others start
 * it with UseAction and run ticks until it has played out.
 */
#include "support/skillHarness.h"

#include "creatures/action.h"
#include "creatures/attributeBonuses.h"
#include "creatures/bonusModifier.h"
#include "creatures/effect.h"
#include "skills/skillFactories.h"

#include <string>

namespace
{
// Every stun is shrugged off.
class StunProof : public BonusModifier
{
public:
    StunProof() : BonusModifier("StunProof") {}
    // Adds to the running total instead of setting it, so what other modifiers contribute is kept.
    void Apply(Creature*, AttributeBonuses* bonuses) override { bonuses->stunResistance += 1.0f; }
};

class TemplarRefusals : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mTemplar = AddCreature(Vector3(16, 0, -6), "Light");
        GiveWeapon(mTemplar, WEAPON_MELEE);
        // Half a turn makes the Templar face towards negative z, which is why the tests put a
        // target in front by lowering its z.
        mTemplar->SetRotation(3.1415927f);
        mTemplar->RecalculateAttributes();
    }

    // Teaches level 1 and recalculates before the lookup. The result is whatever GetAction finds,
    // so callers test it for null before using it.
    Action* LearnAction(const char* name, const std::string& level)
    {
        Learn(mTemplar, name, level, 1);
        mTemplar->RecalculateAttributes();
        return mTemplar->GetAction(name);
    }

    Creature* mTemplar = nullptr;
};

// costs is pasted in as raw attribute text, so it must be well formed by itself; an empty string
// gives a level without any cost key.
std::string Level(const char* costs)
{
    // Every key any of the skills reads, so that each one does something.
    return std::string("<level castingTime=\"0.5\" cooldown=\"5\" range=\"6\" ") + costs +
           R"( percentDamagePerTarget="1" seraphimBladeMaxNumberOfUses="3" seraphimBladeNumberOfExtraUses="1")"
           R"( knockBackDistance="1" stunDuration="1" numberOfEffectsToCure="1" health="10" duration="2")"
           R"( instantEffect="10" percentHealthAfterRevive="0.5" armorBonus="1" maxArmorBonus="1"/>)";
}
} // namespace

TEST_F(TemplarRefusals, NoSkillStartsWithoutItsCostOrWhileSilencedOrCoolingDown)
{
    struct Case
    {
        const char* name;
        const char* costs;
    };
    const Case cases[] = {
        {"AngelicArc", R"(manaCost="50")"},    {"Bash", R"(staminaCost="50")"},
        {"BlessedStrike", R"(manaCost="50")"}, {"Cure", R"(manaCost="50")"},
        {"DivineShield", R"(manaCost="50")"},  {"Heal", R"(manaCost="50")"},
        {"Revive", R"(manaCost="50")"},        {"AngelicArmor", R"(manaCost="50")"},
        {"Heroism", R"(manaCost="50")"},       {"InspiredResurgance", R"(manaCost="50")"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Action* action = LearnAction(c.name, Level(c.costs));
        ASSERT_NE(action, nullptr);
        // The plain yes comes first. Without it, the refusals below could pass for a reason that
        // has nothing to do with them.
        EXPECT_TRUE(action->CanUse(mTemplar));
        // Both pools drop to 10, under the cost of 50, so the same lines serve Bash, which takes
        // stamina, and the skills that take mana.
        mTemplar->mMana.current = 10.0f;
        mTemplar->mStamina.current = 10.0f;
        EXPECT_FALSE(action->CanUse(mTemplar)) << "without its cost";
        mTemplar->mMana.current = 200.0f;
        mTemplar->mStamina.current = 200.0f;
        // The pools are full again, so a refusal now comes from these two alone. They are
        // counters: each raise needs its lowering, or the next skill in the loop would start out
        // blocked.
        ++mTemplar->mSilenced;
        ++mTemplar->mExhausted;
        EXPECT_FALSE(action->CanUse(mTemplar)) << "silenced and exhausted";
        --mTemplar->mSilenced;
        --mTemplar->mExhausted;
        action->mRemainingCooldown = 1.0f;
        EXPECT_FALSE(action->CanUse(mTemplar)) << "cooling down";
        action->mRemainingCooldown = 0.0f;
    }
}

// Level sets the range to 6. The arc therefore reaches 6 - 2 = 4 and the target's radius: 4 ahead
// is hit, 5 is not. The target 2 aside and 2 ahead is only about 2.8 away but is refused for its
// direction.
TEST_F(TemplarRefusals, BlowsReachOnlyWhatStandsCloseInFront)
{
    struct Case
    {
        const char* name;
        Vector3 offset;
        bool inRange;
    };
    // The arc reaches its range less 2 (with the target's radius); Bash and
    // the strike their range and the Templar's radius.
    const Case cases[] = {
        {"AngelicArc", Vector3(0, 0, -4.0f), true},     {"AngelicArc", Vector3(0, 0, -5.0f), false},
        {"AngelicArc", Vector3(2.0f, 0, -2.0f), false}, {"Bash", Vector3(0, 0, -1.5f), true},
        {"Bash", Vector3(0, 0, -8.0f), false},          {"BlessedStrike", Vector3(0, 0, -8.0f), false},
    };
    // One enemy serves all cases and is moved before each check, so the aim has to be built after
    // the move.
    Creature* enemy = AddCreature(Vector3(16, 0, -10), "Dark");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.offset.x) + ", " + std::to_string(c.offset.z));
        Action* action = LearnAction(c.name, Level(""));
        ASSERT_NE(action, nullptr);
        enemy->SetPosition(mTemplar->mPosition + c.offset);
        ActionTarget aim;
        aim.mKind = TARGET_ENEMY;
        aim.mCreature = enemy;
        aim.mPosition = enemy->mPosition;
        // An action's own test uses its executor's place and facing.
        EXPECT_EQ(action->IsInRange(aim), c.inRange);
    }
}

TEST_F(TemplarRefusals, FriendlyCastsRefuseWrongTargets)
{
    Action* heal = LearnAction("Heal", Level(""));
    Action* revive = LearnAction("Revive", Level(""));
    Creature* ally = AddCreature(Vector3(16, 0, -9), "Light");
    Creature* enemy = AddCreature(Vector3(18, 0, -9), "Dark");
    enemy->mState = STATE_DEAD;
    ActionTarget none;
    none.mKind = TARGET_FRIEND;
    // An aim of the friendly kind that names no creature has to be refused, not followed.
    EXPECT_FALSE(heal->IsValidTarget(none));
    EXPECT_FALSE(revive->IsValidTarget(none));
    ActionTarget aim;
    aim.mKind = TARGET_FRIEND;
    aim.mCreature = ally;
    // A living ally needs no revival; a dead enemy gets none.
    EXPECT_FALSE(revive->IsValidTarget(aim));
    aim.mCreature = enemy;
    EXPECT_FALSE(revive->IsValidTarget(aim));
}

TEST_F(TemplarRefusals, AStunInterruptsACastWhichThenGivesNothingAndRefunds)
{
    Creature* ally = AddCreature(Vector3(16, 0, -9), "Light");
    ally->mHealth.current = 100.0f;
    Action* heal = LearnAction("Heal", Level(R"(manaCost="40")"));
    ActionTarget aim;
    aim.mKind = TARGET_FRIEND;
    aim.mCreature = ally;
    ASSERT_TRUE(mTemplar->UseAction(heal, aim, -1));
    // The casting time is 0.5, and these ticks must not use it up: the stun has to land before the
    // heal does.
    Tick(3);
    auto* stun = CreateEffect("Stun", mTemplar);
    ASSERT_NE(stun, nullptr);
    stun->mDuration = 0.5f;
    mTemplar->AddEffect(stun);
    stun->Release();
    // Long enough for the stun and the rest of the casting to pass, so a heal that was merely
    // delayed would show in the ally's health.
    Tick(40);
    EXPECT_FALSE(mTemplar->HasPlayingAction("Heal"));
    EXPECT_FLOAT_EQ(ally->mHealth.current, 100.0f);
    // The cast took 40 of 200 mana and three quarters of that came back: 200 - 40 + 30 = 190.
    EXPECT_FLOAT_EQ(mTemplar->mMana.current, 190.0f);
    ExpectCountersAtZero();
}

TEST_F(TemplarRefusals, ABashOnAStunProofTargetStillPushesIt)
{
    Creature* enemy = AddCreature(Vector3(16, 0, -7), "Dark");
    auto* proof = new StunProof();
    enemy->AddBonusModifier(proof);
    // The enemy holds the modifier from here on, so the test gives up its own reference.
    proof->Release();
    Action* bash = LearnAction("Bash", Level(""));
    bash->mCastingTime = 0.0f;
    ActionTarget aim;
    aim.mKind = TARGET_ENEMY;
    aim.mCreature = enemy;
    const float before = enemy->mPosition.z;
    ASSERT_TRUE(mTemplar->UseAction(bash, aim, -1));
    Tick(40);
    EXPECT_LT(enemy->mHealth.current, 500.0f);
    EXPECT_EQ(enemy->GetEffect("Stun", nullptr), nullptr);
    EXPECT_EQ(enemy->mIncapacitated, 0);
    // The push goes away from the Templar, towards negative z. knockBackDistance is 1, and the
    // test asks for more than half of it.
    EXPECT_LT(enemy->mPosition.z, before - 0.5f);
}
