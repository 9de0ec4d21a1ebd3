/*
 * Pins down the factories that turn a name into an action, an effect or a skill. The two name
 * lists fix the rows and their order, and the tests then build the rows by name and look at class,
 * name and reference count. Names that must build nothing are tried as well, since the factories
 * differ in how strictly they match: actions ignore case, effects do not. Effects need a creature
 * to sit on, which the fixture supplies from a client world; actions and skills are made from the
 * name alone.
 */
#include "creatures/creature.h"
#include "creatures/dazedEffect.h"
#include "creatures/effect.h"
#include "creatures/skill.h"
#include "skills/bleedEffect.h"
#include "skills/burningEffect.h"
#include "skills/cripplingShot.h"
#include "skills/invulnerableEffect.h"
#include "skills/namedEffect.h"
#include "skills/prowler/entangleEffect.h"
#include "skills/prowler/reinvigorateEffect.h"
#include "skills/prowler/silencedEffect.h"
#include "skills/prowler/suppressedEffect.h"
#include "skills/reaver/sprint.h"
#include "skills/reaver/telekineticHold.h"
#include "skills/secondaryPoisonEffect.h"
#include "skills/seeker/armorBreaker.h"
#include "skills/seeker/berserkerFury.h"
#include "skills/seeker/kneecapBuster.h"
#include "skills/seeker/mithralJaws.h"
#include "skills/seeker/stickyBomb.h"
#include "skills/seeker/taunt.h"
#include "skills/shadowImp.h"
#include "skills/shadowblade/hamstringEffect.h"
#include "skills/shadowblade/nervePoison.h"
#include "skills/shadowblade/paralyzingPoison.h"
#include "skills/shadowblade/poisonedStrike.h"
#include "skills/shadowblade/shadowMeld.h"
#include "skills/shadowblade/veilOfDarkness.h"
#include "skills/skillFactories.h"
#include "skills/slowedByEarthquakeEffect.h"
#include "skills/stunEffect.h"
#include "skills/templar/angelicArmor.h"
#include "skills/templar/cure.h"
#include "skills/templar/divineShield.h"
#include "skills/templar/heal.h"
#include "skills/templar/heroism.h"
#include "skills/templar/inspiredResurgance.h"
#include "skills/templar/seraphimBlade.h"
#include "skills/witch/ensnareEffect.h"
#include "skills/witch/manaVoid.h"
#include "skills/witch/netherGate.h"
#include "skills/witch/plagueOfWeakness.h"
#include "skills/witch/soulTrap.h"
#include "util/string.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// The names the two factories answer to, in the order they are tried.
const std::vector<std::string> kActionNames = {"AimedShot",
                                               "AngelicArc",
                                               "AngelicArmor",
                                               "Prowl",
                                               "ArmorBreaker",
                                               "BackStab",
                                               "Bash",
                                               "BerserkerFury",
                                               "BlessedStrike",
                                               "Bombard",
                                               "BoneArmor",
                                               "BoneBlades",
                                               "BrutalCombination",
                                               "Bullrush",
                                               "ChannelLife",
                                               "ChannelMana",
                                               "CripplingShot",
                                               "Cure",
                                               "CursedEarth",
                                               "CounterBlow",
                                               "Displace",
                                               "DivineShield",
                                               "DaggerStrike",
                                               "Entangle",
                                               "EtherealForm",
                                               "Flurry",
                                               "FocusAttack",
                                               "FragMine",
                                               "Gash",
                                               "Hamstring",
                                               "Heal",
                                               "Heroism",
                                               "InspiredResurgance",
                                               "Sacrifice",
                                               "Shriek",
                                               "KneecapBuster",
                                               "NaturesWrath",
                                               "NetherGate",
                                               "NervePoison",
                                               "ManaVoid",
                                               "Metabolism",
                                               "MithralJaws",
                                               "Multishot",
                                               "ParalyzingPoison",
                                               "PlagueOfWeakness",
                                               "PoisonedStrike",
                                               "Reinvigorate",
                                               "Revive",
                                               "Scout",
                                               "ShadowMeld",
                                               "ShadowStep",
                                               "SoulTrap",
                                               "Sprint",
                                               "StickyBomb",
                                               "CallCompanion",
                                               "SuppressiveFire",
                                               "Taunt",
                                               "TelekineticHold",
                                               "TelekineticPush",
                                               "VeilOfDarkness",
                                               "Whirlwind"};

// These are keys of their own and not always the action's name: the action EtherealForm goes with
// EtheralForm here, ArmorBreaker with ArmorBreak and PlagueOfWeakness with Plague. Neither factory
// answers to the other's spelling in these three cases, so correcting a spelling here breaks the
// lookup.
const std::vector<std::string> kEffectNames = {"AngelicArmor",
                                               "Prowl",
                                               "ArmorBreak",
                                               "BerserkerFury",
                                               "Bleed",
                                               "BoneArmor",
                                               "BoneBlades",
                                               "Burning",
                                               "Cure",
                                               "Dazed",
                                               "DivineShield",
                                               "Ensnare",
                                               "Entangle",
                                               "EtheralForm",
                                               "EarthRelic",
                                               "Heal",
                                               "ShockRelic",
                                               "SummoningRelic",
                                               "SympathyRelic",
                                               "FireRelic",
                                               "Hamstring",
                                               "Heroism",
                                               "InspiredResurgance",
                                               "Invulnerable",
                                               "KneecapBuster",
                                               "Knockdown",
                                               "ManaVoid",
                                               "Metabolism",
                                               "MithralJaws",
                                               "NervePoison",
                                               "NetherGateExit",
                                               "NetherRift",
                                               "Plague",
                                               "SlowedByEarthquake",
                                               "SecondaryPoison",
                                               "ParalyzingPoison",
                                               "Poison",
                                               "Reinvigorate",
                                               "Scout",
                                               "SeraphimBlade",
                                               "ShadowImp",
                                               "ShadowMeld",
                                               "Silenced",
                                               "SoulTrap",
                                               "Sprint",
                                               "SprintDamageBonus",
                                               "StealthAdvantage",
                                               "StickyBomb",
                                               "Stun",
                                               "Taunt",
                                               "CallCompanion",
                                               "Suppressed",
                                               "Taunted",
                                               "TelekineticHold",
                                               "VeilOfDarkness"};

// A creature of a client world: the effects the factory builds for it do
// nothing to it (a client only shows them), so each row can be looked at
// alone.
class Factories : public testing::Test
{
protected:
    void SetUp() override
    {
        // A new creature starts with one reference, held by the test. The world takes its own in
        // AddObject, so after the Release below the world alone keeps the creature alive, and
        // mCreature is a plain pointer that is good for as long as mWorld stands.
        mCreature = new Creature(&mWorld);
        mWorld.AddObject(mCreature);
        mCreature->Release();
    }

    World mWorld{World::kClient};
    Creature* mCreature = nullptr;
};

// One row of the table in EveryBuiltEffectRowMakesItsClass: the key to build from, a test for the
// class that must come out, and the value mEndsOnDeath must have right after building.
struct BuiltEffect
{
    const char* name;
    std::function<bool(Effect*)> isClass;
    bool endsOnDeath;
};

// Wraps a class into a check that can be stored in a table, as a type itself cannot be. The
// dynamic_cast also accepts classes derived from T, so a row passes if the effect is a T or
// something more special. A null effect gives false.
template <class T> std::function<bool(Effect*)> Is()
{
    return [](Effect* effect) { return dynamic_cast<T*>(effect) != nullptr; };
}
} // namespace

TEST_F(Factories, ListEveryNameInOrder)
{
    // The sizes are asserted and not just expected, because the loop below runs to the factory's
    // count and indexes the list with it: one row more in the factory would read past the end of
    // kActionNames.
    ASSERT_EQ(GetActionRowCount(), int(kActionNames.size()));
    for (int i = 0; i < GetActionRowCount(); ++i)
    {
        // The right side is a std::string, so the characters are compared and not two pointers.
        // The row number in the message shows where the order first goes wrong; a row inserted in
        // the middle makes each row after it fail too.
        EXPECT_EQ(GetActionRowName(i), kActionNames[size_t(i)]) << "action row " << i;
    }
    // The same guard for the effects: a different count stops the test before kEffectNames is
    // indexed.
    ASSERT_EQ(GetEffectRowCount(), int(kEffectNames.size()));
    for (int i = 0; i < GetEffectRowCount(); ++i)
    {
        EXPECT_EQ(GetEffectRowName(i), kEffectNames[size_t(i)]) << "effect row " << i;
    }
}

TEST_F(Factories, ActionsAreFoundWithoutRegardToCase)
{
    // The same name in three casings, which must all reach the same row.
    for (const char* name : {"CripplingShot", "crippLINGshot", "cripplingshot"})
    {
        SCOPED_TRACE(name);
        Action* action = CreateAction(name);
        // Covers two failures at once, since the cast of a null action is null as well: no row
        // found, or a row that builds another class.
        ASSERT_NE(dynamic_cast<CripplingShotAction*>(action), nullptr);
        // The action carries its own spelling, not the one asked for: "crippLINGshot" still yields
        // "CripplingShot". Skills do the opposite and keep the name they were given.
        EXPECT_STREQ(action->GetName(), "CripplingShot");
        EXPECT_TRUE(action->IsA("Attack"));
        // The factory hands over exactly one reference, which belongs to the caller; the Release
        // below gives it back.
        EXPECT_EQ(action->GetNumReferences(), 1u);
        action->Release();
    }
    // The attribute, the effect's spelling of the ethereal form, prefixes and
    // strangers build nothing; the rows of the classes still to come answer
    // none as well until their class exists.
    for (const char* name : {"Agility", "aGILITY", "EtheralForm", "Crippling", "CripplingShots", "", "Push"})
    {
        EXPECT_EQ(CreateAction(name), nullptr) << name;
    }
    // A null name is a valid question with the answer null, so callers may pass on a missing name
    // unchecked.
    EXPECT_EQ(CreateAction(nullptr), nullptr);
    // The actions of the classes built so far; the others answer none until
    // their class comes. One name a line, grouped by class.
    const std::set<std::string> builtActions = {
        "CripplingShot",
        // The Templar's.
        "AngelicArc",
        "AngelicArmor",
        "Bash",
        "BlessedStrike",
        "Cure",
        "DivineShield",
        "Heal",
        "Heroism",
        "InspiredResurgance",
        "Revive",
        // The Witch's.
        "ChannelLife",
        "ChannelMana",
        "CursedEarth",
        "Displace",
        "EtherealForm",
        "ManaVoid",
        "NaturesWrath",
        "NetherGate",
        "PlagueOfWeakness",
        "SoulTrap",
        // The Reaver's.
        "Gash",
        "FocusAttack",
        "BoneBlades",
        "Flurry",
        "Whirlwind",
        "BoneArmor",
        "Metabolism",
        "Sprint",
        "TelekineticHold",
        "TelekineticPush",
        // The Prowler's.
        "CallCompanion",
        "Sacrifice",
        "Shriek",
        "Prowl",
        "Scout",
        "Reinvigorate",
        "AimedShot",
        "Entangle",
        "Multishot",
        "SuppressiveFire",
        // The Shadowblade's.
        "BackStab",
        "DaggerStrike",
        "Hamstring",
        "NervePoison",
        "ParalyzingPoison",
        "PoisonedStrike",
        "ShadowMeld",
        "ShadowStep",
        "CounterBlow",
        "VeilOfDarkness",
        // The Seeker's.
        "ArmorBreaker",
        "BerserkerFury",
        "Bombard",
        "BrutalCombination",
        "Bullrush",
        "FragMine",
        "KneecapBuster",
        "MithralJaws",
        "StickyBomb",
        "Taunt",
    };
    // Goes through the full list of rows and not through the set, so a row is checked in either
    // case: a name in builtActions must build, one outside it must not. Giving a row its class
    // therefore means adding its name to the set, or the second branch fails.
    for (const std::string& name : kActionNames)
    {
        if (builtActions.count(name) != 0)
        {
            Action* action = CreateAction(name.c_str());
            // Has to stop the test, as the next check calls GetName on the action.
            ASSERT_NE(action, nullptr) << name;
            // The key is found without regard to case; some actions spell
            // their own name differently ("BackStab" makes "Backstab").
            EXPECT_TRUE(String::TextEqualsNoCase(name.c_str(), action->GetName())) << name;
            action->Release();
        }
        else
        {
            EXPECT_EQ(CreateAction(name.c_str()), nullptr) << name << " has no class yet";
        }
    }
}

// Checks the table row by row, then makes sure that the names it leaves out build nothing. The two
// halves together cover kEffectNames, so a new effect class needs a row here.
TEST_F(Factories, EveryBuiltEffectRowMakesItsClass)
{
    // The order of the rows does not matter, as each is looked up by name. Seven of them outlast
    // the death of their creature: the five relics, Sprint and StickyBomb. Note that Sprint and
    // SprintDamageBonus differ in this.
    const BuiltEffect built[] = {
        {"Prowl", Is<NamedEffect>(), true},
        {"Bleed", Is<BleedEffect>(), true},
        {"BoneArmor", Is<NamedEffect>(), true},
        {"BoneBlades", Is<NamedEffect>(), true},
        {"Burning", Is<BurningEffect>(), true},
        {"Dazed", Is<DazedEffect>(), true},
        {"EtheralForm", Is<NamedEffect>(), true},
        {"EarthRelic", Is<NamedEffect>(), false},
        {"ShockRelic", Is<NamedEffect>(), false},
        {"SummoningRelic", Is<NamedEffect>(), false},
        {"SympathyRelic", Is<NamedEffect>(), false},
        {"FireRelic", Is<NamedEffect>(), false},
        {"Invulnerable", Is<InvulnerableEffect>(), true},
        {"Knockdown", Is<KnockdownEffect>(), true},
        {"Metabolism", Is<NamedEffect>(), true},
        {"NetherRift", Is<NamedEffect>(), true},
        {"SlowedByEarthquake", Is<SlowedByEarthquakeEffect>(), true},
        {"SecondaryPoison", Is<SecondaryPoisonEffect>(), true},
        {"Scout", Is<NamedEffect>(), true},
        {"ShadowImp", Is<ShadowImpEffect>(), true},
        {"ShadowMeld", Is<NamedEffect>(), true},
        {"Sprint", Is<NamedEffect>(), false},
        {"Stun", Is<StunEffect>(), true},
        {"CallCompanion", Is<NamedEffect>(), true},
        {"AngelicArmor", Is<AngelicArmorEffect>(), true},
        {"Cure", Is<CureEffect>(), true},
        {"DivineShield", Is<DivineShieldEffect>(), true},
        {"Heal", Is<HealEffect>(), true},
        {"Heroism", Is<HeroismEffect>(), true},
        {"InspiredResurgance", Is<InspiredResurganceEffect>(), true},
        {"SeraphimBlade", Is<SeraphimBladeEffect>(), true},
        {"Ensnare", Is<EnsnareEffect>(), true},
        {"ManaVoid", Is<ManaVoidEffect>(), true},
        {"Plague", Is<PlagueEffect>(), true},
        {"SoulTrap", Is<SoulTrapEffect>(), true},
        {"NetherGateExit", Is<NetherGateExitEffect>(), true},
        {"TelekineticHold", Is<TelekineticHoldEffect>(), true},
        {"SprintDamageBonus", Is<SprintDamageBonusEffect>(), true},
        {"Silenced", Is<SilencedEffect>(), true},
        {"Reinvigorate", Is<ReinvigorateEffect>(), true},
        {"Entangle", Is<EntangleEffect>(), true},
        {"Suppressed", Is<SuppressedEffect>(), true},
        {"Hamstring", Is<HamstringEffect>(), true},
        {"NervePoison", Is<NervePoisonEffect>(), true},
        {"ParalyzingPoison", Is<ParalyzingPoisonEffect>(), true},
        {"Poison", Is<PoisonEffect>(), true},
        {"StealthAdvantage", Is<StealthAdvantageEffect>(), true},
        {"VeilOfDarkness", Is<VeilOfDarknessEffect>(), true},
        {"ArmorBreak", Is<ArmorBreakEffect>(), true},
        {"BerserkerFury", Is<BerserkerFuryEffect>(), true},
        {"KneecapBuster", Is<KneecapBusterEffect>(), true},
        {"MithralJaws", Is<MithralJawsEffect>(), true},
        {"StickyBomb", Is<StickyBombEffect>(), false},
        {"Taunt", Is<TauntEffect>(), true},
        {"Taunted", Is<TauntedEffect>(), true},
    };
    // Collects the names that were tried, for the second loop to tell which rows of kEffectNames
    // are still left.
    std::set<std::string> builtNames;
    for (const BuiltEffect& row : built)
    {
        // Puts the row's name into each failure message of this pass, since the checks below do
        // not print it themselves.
        SCOPED_TRACE(row.name);
        builtNames.insert(row.name);
        Effect* effect = CreateEffect(row.name, mCreature);
        // Stops at the first row that builds nothing, because the checks that follow reach through
        // the pointer.
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(row.isClass(effect));
        // Unlike an action, an effect must bear exactly the key it was built from. For the rows
        // that share NamedEffect this name is also what tells them apart, the class being the
        // same.
        EXPECT_STREQ(effect->GetName(), row.name);
        EXPECT_EQ(effect->mEndsOnDeath, row.endsOnDeath);
        // The factory is told only the name and the creature that bears the effect, so there is no
        // source at this point.
        EXPECT_EQ(effect->mSource.Get(), nullptr);
        EXPECT_EQ(effect->mCreature.Get(), mCreature);
        EXPECT_EQ(effect->GetNumReferences(), 1u);
        // A client's copy only shows the effect: it raises no counter and
        // attaches no modifier, even once updated.
        EXPECT_TRUE(effect->Update(0.033f));
        // The creature is shared by all rows and never reset, so a counter that one effect raised
        // would make the rows after it fail as well. When several rows fail here, look at the
        // first one.
        EXPECT_EQ(mCreature->mIncapacitated + mCreature->mImmobilized + mCreature->mBleeding + mCreature->mInvulnerable,
                  0);
        EXPECT_EQ(mCreature->mBonusModifiers.Size(), 0u);
        // Drops the only reference, so the effect is gone before the next row is built.
        effect->Release();
    }
    for (const std::string& name : kEffectNames)
    {
        if (builtNames.count(name) == 0)
        {
            EXPECT_EQ(CreateEffect(name.c_str(), mCreature), nullptr) << name << " has no class yet";
        }
    }
}

// Effects are matched letter by letter, where CreateAction would take "stun" for "Stun" if it had
// such a row. Code that asks for an effect must therefore use the spelling of kEffectNames.
TEST_F(Factories, EffectNamesMatchExactly)
{
    // The first six vary "Stun": other case, one letter more, one letter less, a trailing space,
    // and nothing at all. Among the rest are names known elsewhere: EtherealForm, ArmorBreaker and
    // PlagueOfWeakness are actions, and EmptyCharacterSlot is a skill.
    for (const char* name : {"stun", "STUN", "Stunx", "Stu", "Stun ", "", "Push", "Earthquake", "EmptyCharacterSlot",
                             "EtherealForm", "ArmorBreaker", "PlagueOfWeakness"})
    {
        // The quotes make the trailing space and the empty name visible in a failure message.
        EXPECT_EQ(CreateEffect(name, mCreature), nullptr) << '"' << name << '"';
    }
    EXPECT_EQ(CreateEffect(nullptr, mCreature), nullptr);
}

TEST_F(Factories, SkillsOfThePassivesAndTheCripplingShotAreMade)
{
    // "endurance" is in lower case on purpose of the name check below: it must be found, and must
    // come back as "endurance" and not in a spelling of the factory's own.
    for (const char* name : {"Constitution", "endurance", "Strength", "Wisdom", "Dodge", "Thorns", "ShadowImp",
                             "EmptyCharacterSlot", "CripplingShot"})
    {
        Skill* skill = CreateSkill(name);
        ASSERT_NE(skill, nullptr) << name;
        // The name is kept as given: its texts are looked up by it.
        EXPECT_STREQ(skill->GetName(), name);
        // A skill is not counted by references here as actions and effects are: the caller owns it
        // outright and deletes it.
        delete skill;
    }
    // Agility builds neither a skill nor an action; ActionsAreFoundWithoutRegardToCase holds the
    // other half of this.
    EXPECT_EQ(CreateSkill("Agility"), nullptr);
    EXPECT_EQ(CreateSkill("Toughness"), nullptr);
}
