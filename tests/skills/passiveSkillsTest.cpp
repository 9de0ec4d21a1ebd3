/*
 * Checks skills that work without being cast: attribute bonuses, dodging, returned damage and two
 * that put a lasting effect on their creature. A skill is learned from levels given as XML, and
 * the test then changes the level, delivers a prepared attack or lets ticks pass. The fixture sets
 * an attacker beside a defender and keeps the attacks it prepares until the test ends. Expected
 * numbers follow from the level's attributes and from a fixed blow of 30 damage.
 */
#include "support/skillHarness.h"

#include "creatures/attack.h"
#include "skills/attributeSkills.h"
#include "skills/dodge.h"
#include "skills/emptyCharacterSlot.h"
#include "skills/shadowImp.h"
#include "skills/thorns.h"
#include "skills/thornsActionModifier.h"

#include <string>

namespace
{
class PassiveSkills : public SkillHarness
{
protected:
    void SetUp() override
    {
        SkillHarness::SetUp();
        mDefender = AddCreature(Vector3(10, 0, -10), "Light");
        mAttacker = AddCreature(Vector3(10, 0, -8), "Dark");
        mAttacker->SetRotation(3.1415927f);
    }

    // A blow of the attacker's named attack on the defender, landing whole.
    Attack* Swing(const char* name, float range = 0.0f)
    {
        auto* attack = new Attack(name);
        attack->mExecutor = mAttacker;
        attack->mTarget.mKind = TARGET_ENEMY;
        attack->mTarget.mCreature = mDefender;
        attack->mRange = range;
        attack->mHitFactor = 1.0f;
        // The three tens add up to the 30 damage that the health checks count on, as in 500 - 30 =
        // 470.
        attack->mDamage.mPhysical = Vector3(10, 10, 10);
        // The smart pointer takes its own reference and Release gives up the one from creation, so
        // mAttacks keeps the attack alive and the returned pointer stays good until TearDown.
        mAttacks.emplace_back(attack);
        attack->Release();
        return attack;
    }

    void TearDown() override
    {
        // Left alone, the vector would live until the fixture's destructor, which runs after the
        // harness has been torn down, and the attacks point to creatures of that harness.
        mAttacks.clear();
        SkillHarness::TearDown();
    }

    Creature* mDefender = nullptr;
    Creature* mAttacker = nullptr;
    std::vector<SmartPointer<Attack>> mAttacks;
};
} // namespace

TEST_F(PassiveSkills, AttributeSkillsAddTheirLevelToTheFixedBonuses)
{
    struct Case
    {
        const char* skill;
        const char* levels;
        // Pointers to members choose which bonuses a case reads; the second is null for a skill
        // that gives one bonus.
        float AttributeBonuses::*first;
        float AttributeBonuses::*second;
    };
    const Case cases[] = {
        {"Constitution",
         R"(<level healthBonus="10" healthRegenerationBonus="1"/><level healthBonus="20" healthRegenerationBonus="2"/>)",
         &AttributeBonuses::healthFixed, &AttributeBonuses::healthRegenerationFixed},
        {"Endurance", R"(<level staminaBonus="10"/><level staminaBonus="20"/>)", &AttributeBonuses::staminaFixed,
         nullptr},
        {"Strength",
         R"(<level staminaBonus="10" staminaRegenerationBonus="1"/><level staminaBonus="20" staminaRegenerationBonus="2"/>)",
         &AttributeBonuses::staminaFixed, &AttributeBonuses::staminaRegenerationFixed},
        {"Wisdom",
         R"(<level manaBonus="10" manaRegenerationBonus="1"/><level manaBonus="20" manaRegenerationBonus="2"/>)",
         &AttributeBonuses::manaFixed, &AttributeBonuses::manaRegenerationFixed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.skill);
        // A fresh creature for each skill, so the modifier count below belongs to that skill
        // alone.
        Creature* learner = AddCreature(Vector3(4, 0, -4));
        Skill* skill = Learn(learner, c.skill, c.levels, 2);
        ASSERT_NE(skill, nullptr);
        // Level 2 stands in place of level 1 and is not added to it: 20, not 10 + 20 = 30.
        EXPECT_FLOAT_EQ(learner->mBonuses.*c.first, 20.0f);
        if (c.second != nullptr)
        {
            EXPECT_FLOAT_EQ(learner->mBonuses.*c.second, 2.0f);
        }
        // A lower level keeps the one modifier; its values count from the
        // next recalculation.
        skill->SetLevel(1);
        EXPECT_EQ(learner->mBonusModifiers.Size(), 1u);
        learner->RecalculateAttributes();
        EXPECT_FLOAT_EQ(learner->mBonuses.*c.first, 10.0f);
        skill->SetLevel(0);
        // Level 0 takes the modifier off, and the bonus is gone without a recalculation being
        // asked for here, unlike the step from level 2 to 1.
        EXPECT_EQ(learner->mBonusModifiers.Size(), 0u);
        EXPECT_FLOAT_EQ(learner->mBonuses.*c.first, 0.0f);
    }
}

TEST_F(PassiveSkills, StrengthAndEnduranceBothRaiseStamina)
{
    Learn(mDefender, "Strength", R"(<level staminaBonus="15"/>)", 1);
    Learn(mDefender, "Endurance", R"(<level staminaBonus="25"/>)", 1);
    EXPECT_FLOAT_EQ(mDefender->mBonuses.staminaFixed, 40.0f);
    // Each skill brings its own modifier and the two add up: 15 + 25 = 40 on top of the creature's
    // own 200.
    EXPECT_FLOAT_EQ(mDefender->mStamina.maximum, 240.0f);
}

TEST_F(PassiveSkills, DodgeTurnsOnlyPlainBlowsIntoMisses)
{
    MakePlayer(mDefender);
    struct Case
    {
        const char* what;
        const char* attack;
        float chance;
        float cooldown;
        float stamina;
        bool dodges;
    };
    // A dodge needs more stamina than it costs, so 20 against a cost of 20 is not enough. The
    // attack's name decides what may be dodged, and letter case does not matter: "attack" is
    // treated like "Attack", while "Bash" lands.
    const Case cases[] = {
        {"a sure dodge", "Attack", 1.0f, 0.0f, 200.0f, true},
        {"no chance", "Attack", 0.0f, 0.0f, 200.0f, false},
        {"stamina just at the cost", "Attack", 1.0f, 0.0f, 20.0f, false},
        {"a weapon skill", "Bash", 1.0f, 0.0f, 200.0f, false},
        {"the basic attack in any case", "attack", 1.0f, 0.0f, 200.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Skill* dodge = Learn(mDefender, "Dodge",
                             "<level percentChance=\"" + std::to_string(c.chance) +
                                 "\" staminaCost=\"20\" cooldown=\"" + std::to_string(c.cooldown) + "\"/>",
                             1);
        ASSERT_NE(dodge, nullptr);
        mDefender->mStamina.current = c.stamina;
        mDefender->mHealth.current = 500.0f;
        // Messages from earlier cases are still counted, so the text of this blow is measured as a
        // difference.
        const size_t textsBefore = MessagesOf(PACKET_COMBAT_TEXT).size();
        Tick();
        DeliverAttack(Swing(c.attack), mDefender);
        Record();
        EXPECT_EQ(mDefender->mHealth.current == 500.0f, c.dodges);
        // The cost is paid for a dodge that happens, 200 - 20 = 180, and a blow that lands leaves
        // the stamina alone.
        EXPECT_FLOAT_EQ(mDefender->mStamina.current, c.dodges ? c.stamina - 20.0f : c.stamina);
        EXPECT_EQ(MessagesOf(PACKET_COMBAT_TEXT).size() - textsBefore, c.dodges ? 1u : 0u);
        // Level 0 withdraws the skill before it is unlisted and deleted, so the next case meets
        // one Dodge with its own chance.
        dodge->SetLevel(0);
        mDefender->mSkills.Remove(dodge);
        delete dodge;
    }
}

TEST_F(PassiveSkills, DodgeWaitsForItsCooldown)
{
    Learn(mDefender, "Dodge", R"(<level percentChance="1" staminaCost="5" cooldown="1"/>)", 1);
    // Forty ticks make 1.32 s, longer than the cooldown, so the first blow meets a Dodge that is
    // ready.
    Tick(40);
    std::vector<bool> dodged;
    for (int blow = 0; blow < 3; ++blow)
    {
        const float health = mDefender->mHealth.current;
        DeliverAttack(Swing("Attack"), mDefender);
        dodged.push_back(mDefender->mHealth.current == health);
        // Half a second between blows: the second falls inside the cooldown.
        Tick(16);
    }
    // The blows fall at about 0, 0.53 and 1.06 s. The first starts the cooldown of 1 s, and the
    // third comes just after its end.
    EXPECT_EQ(dodged, (std::vector<bool>{true, false, true}));
}

TEST_F(PassiveSkills, ThornsReturnOnlyCloseWeaponBlows)
{
    struct Case
    {
        const char* what;
        int weapon;
        float range;
        int kind;
        float returned;
    };
    const Case cases[] = {
        // 30 after a defence of armor 0: a fifth of it plus 5.
        {"a sword blow", WEAPON_MELEE, 0.0f, DAMAGE_WEAPON, 11.0f},
        {"a bow shot", WEAPON_RANGED, 0.0f, DAMAGE_WEAPON, 0.0f},
        {"a long reach", WEAPON_MELEE, 6.0f, DAMAGE_WEAPON, 0.0f},
        {"damage over time", WEAPON_MELEE, 0.0f, DAMAGE_PURE, 0.0f},
    };
    Learn(mDefender, "Thorns", R"(<level fixedDamageReturned="5" percentDamageReturned="0.2"/>)", 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GiveWeapon(mAttacker, c.weapon);
        mAttacker->mHealth.current = 500.0f;
        mDefender->mHealth.current = 500.0f;
        Attack* attack = Swing("Attack", c.range);
        attack->mDamage.mKind = c.kind;
        DeliverAttack(attack, mDefender);
        // Returning damage does not soften the blow: the defender loses the full 30 in each case.
        EXPECT_FLOAT_EQ(mDefender->mHealth.current, 470.0f);
        // For the sword this is 30 * 0.2 + 5 = 11. One failed condition is enough to return
        // nothing at all, not even the fixed 5.
        EXPECT_NEAR(500.0f - mAttacker->mHealth.current, c.returned, 1e-3f);
    }
}

TEST_F(PassiveSkills, TheImpFadesWhenItsLifetimeRunsOut)
{
    Creature* imp = AddCreature(Vector3(4, 0, -4), "Dark");
    Learn(imp, "ShadowImp", R"(<level percentBlindChance="0.1" blindDuration="1"/>)", 1);
    Effect* look = imp->GetEffect("ShadowImp", nullptr);
    ASSERT_NE(look, nullptr);
    Tick(3);
    // The same pointer shows that the effect stayed on and was not replaced by a new one.
    EXPECT_EQ(imp->GetEffect("ShadowImp", nullptr), look);
    // Six ticks of 0.033 s leave 1.2 - 0.198 = 1.002 s, just above one second, and the seventh
    // leaves 0.969 s.
    imp->mRemovalCountdown = 1.2f;
    Tick(6);
    EXPECT_EQ(imp->GetEffect("ShadowImp", nullptr), look);
    // Below one second left: the look ends in that update.
    Tick(1);
    EXPECT_EQ(imp->GetEffect("ShadowImp", nullptr), nullptr);
}

TEST_F(PassiveSkills, AnEmptySlotIsMarkedOnceAndKeepsItsMark)
{
    Creature* standIn = AddCreature(Vector3(4, 0, -4), nullptr);
    Skill* skill = Learn(standIn, "EmptyCharacterSlot", "<level/>", 1);
    ASSERT_NE(skill, nullptr);
    Effect* mark = standIn->GetEffect("EmptyCharacterSlot", nullptr);
    ASSERT_NE(mark, nullptr);
    // Going down to level 0 leaves the mark in place, and coming back to level 1 adds no second
    // one.
    skill->SetLevel(0);
    skill->SetLevel(1);
    Tick(3);
    EXPECT_EQ(standIn->mEffects.Size(), 1u);
    EXPECT_EQ(standIn->GetEffect("EmptyCharacterSlot", nullptr), mark);
}
