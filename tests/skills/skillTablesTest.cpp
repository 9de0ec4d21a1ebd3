/*
 * Holds the skill tables of the content maker against the code that reads them and the files in
 * the shipped folder. The MakeSkills tests work on the tables in memory: names, tooltip values and
 * the direction in which values grow. The ShippedSkills tests point the storage at the shipped
 * folder, create each table's skill, load its level file and then the skill itself, and compare
 * the outcome with the key lists below. Those lists are written by hand and independent of the
 * tables, so a key added to or dropped from a skill has to be changed here too. Warnings and
 * errors logged on the way are collected and fail the tests that check for them.
 */
#include "tools/content/skillTables.h"

#include "app/application.h"
#include "app/language.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/icon.h"
#include "creatures/skill.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/window.h"
#include "platform/storage/storage.h"
#include "skills/skillLevels.h"
#include "support/committedContent.h"
#include "support/testPaths.h"
#include "util/log.h"
#include "util/string.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The keys each skill's code reads from every level, besides the seven
// common ones of the skills that give an action.
const std::map<std::string, std::string> kOwnKeys = {
    {"Constitution", "healthBonus healthRegenerationBonus"},
    {"Endurance", "staminaBonus"},
    {"Strength", "staminaBonus staminaRegenerationBonus"},
    {"Wisdom", "manaBonus manaRegenerationBonus"},
    {"Dodge", "percentChance staminaCost cooldown"},
    {"Thorns", "fixedDamageReturned percentDamageReturned"},
    {"ShadowImp", "percentBlindChance blindDuration"},
    {"EmptyCharacterSlot", ""},
    {"CripplingShot", "duration percentSlow fireTime"},
    {"AngelicArc", "percentDamagePerTarget percentArmorPenetration seraphimBladeDamageBonus "
                   "seraphimBladePercentAttackSpeedBonus seraphimBladePercentArmorNegation "
                   "seraphimBladePercentManaCostAmplification seraphimBladeMaxNumberOfUses "
                   "seraphimBladeNumberOfExtraUses"},
    {"BlessedStrike", "damageBonus damageBonusPerRemainingUse percentSplashDamage splashRange minDamage"},
    {"Bash", "knockBackDistance damageBonus stunDuration seraphimBladeDamageBonus "
             "seraphimBladePercentAttackSpeedBonus seraphimBladePercentArmorNegation "
             "seraphimBladePercentManaCostAmplification seraphimBladeMaxNumberOfUses seraphimBladeNumberOfExtraUses"},
    {"Cure", "numberOfEffectsToCure immunityDuration"},
    {"DivineShield", "health duration"},
    {"Heal", "instantEffect overTimeDuration overTimeEffect percentSelfHeal"},
    {"Revive", "percentHealthAfterRevive percentManaAfterRevive percentStaminaAfterRevive invulnerabilityDuration"},
    {"AngelicArmor", "percentDamageGivenAsArmorBonus maxArmorBonus armorBonus duration percentOfActiveEffectForSelf"},
    {"Heroism", "percentDamageGivenAsAttackSpeedBonus percentDamageGivenAsMovementSpeedBonus maxMovementSpeedBonus "
                "maxAttackSpeedBonus movementSpeedBonus attackSpeedBonus duration percentOfActiveEffectForSelf"},
    {"InspiredResurgance", "staminaRegenerationBonus manaRegenerationBonus percentDamageGivenAsMana "
                           "percentDamageGivenAsStamina duration percentOfActiveEffectForSelf"},
    {"Gash", "damageBonus bleedDamagePerSecond bleedDuration"},
    {"FocusAttack", "damageBonus bleedChance bleedDamagePerSecond bleedDamageOnMove bleedDuration "
                    "incapacitatedDamageBonus"},
    {"BoneBlades", "numberOfUses damage attackSpeed bleedStart bleedIncreasePerAttack bleedMax bleedDuration"},
    {"Flurry", "attackSpeed damageBonus movementSpeedPenalty additionalDamageBonusPerAttack dazeStart "
               "dazeIncreasePerAttack dazeDuration numberOfAttacks"},
    {"Whirlwind", "attackSpeedBonus percentDamageBonus movementSpeedPenalty rotationTime duration pullRange "
                  "pullStrength damageReductionChance percentDamageReduction dazedEffect dazedDuration"},
    {"BoneArmor", "armorBonus percentAttackSpeedBonus percentMovementSpeedBonus percentAttackRatingBonus "
                  "percentDefenceRatingBonus damageFixed damagePercent duration armorHealth explosionRange "
                  "explosionMinDamage explosionMaxDamage"},
    {"Metabolism", "percentDamageGivenToHealth attackSpeedBonus movementSpeedBonus duration"},
    {"Sprint", "movementSpeedBonus duration staminaDrainOnMove minDamageBonusTime maxDamageBonusTime minDamageBonus "
               "maxDamageBonus"},
    {"TelekineticHold", "initialDamage damageInterval damagePerInterval duration"},
    {"TelekineticPush", "minDamage maxDamage knockDownDuration knockDownRange"},
    {"CallCompanion", "attackRange attacksPerSecond dazeEffectPerHit dazeEffectMax dazeDuration health"},
    {"Sacrifice", "damage knockdownDuration flightTime damageBonusPerPetHealth bleedDamageBonusPerPetHealth "
                  "bleedDamagePerSecond bleedDuration dazedEffect dazedDuration"},
    {"Shriek", "shriekRange minManaDamage maxManaDamage flightTime shriekTime returnTime manaDamageBonusPerPetHealth "
               "minSilencedDuration maxSilencedDuration"},
    {"AimedShot", "damage percentArmorPenetration knockbackDistance knockdownDurationWhenDazed flightTime"},
    {"Entangle", "slowDuration knockdownDuration flightTime"},
    {"Multishot", "minPercentDamage maxPercentDamage minKnockbackDistance maxKnockbackDistance knockdownRange "
                  "knockdownDuration minEffectRange maxEffectRange angle maxTargets"},
    {"SuppressiveFire", "numberOfVolleys interval timeBeforeFirstHit targetAreaRadius slowDuration slowPercent "
                        "damage"},
    {"Prowl", "attackRange attackSpeedBonus manaCostPerShot staminaCostPerShot damageBonus knockbackDistance "
              "movementSpeedPenalty"},
    {"Scout", "movementSpeedBonus"},
    {"Reinvigorate", "duration staminaRegenerationBonus healthRegenerationBonus"},
    {"ChannelLife", "amountStolen percentGiven areaOfEffect areaPercent duration"},
    {"ChannelMana", "amountStolen percentGiven areaOfEffect areaPercent staminaDrain duration"},
    {"CursedEarth", "percentChanceToEnsnare damagePerSecond ensnareDuration ensnareInterval ensnareRange duration"},
    {"NaturesWrath", "lightningBoltDelay damage duration radius stunDuration splashRange splashDamage"},
    {"Displace", ""},
    {"EtherealForm", "movementSpeedBonus physicalDamageReduction elementalDamageReduction magicDamageBoost "
                     "poisonDamageBoost manaCostReduction stunResistancePercent stunResistanceCount duration"},
    {"ManaVoid", "convertedToDamage maxDamage damagePerRegeneratedMana damagePerManaOnAction duration"},
    {"PlagueOfWeakness", "percentDamageReduction percentDamageSensitivity percentChanceToSpread spreadingRange "
                         "duration castingRange damagePerSecond"},
    {"NetherGate", "transportAreaRadius duration enterTime postTerminationDuration dazedMovementSpeedPenaltyPercent "
                   "dazedAttackSpeedPenaltyPercent dazedDuration exitPercentDamageReduction "
                   "exitPercentDamageSensitivity exitDuration manaDrain riftDuration riftSize"},
    {"SoulTrap", "damagePerSecondAndMeter percentMovementSpeedBonusPerMeter duration maxTargets"},
    {"ArmorBreaker", "damageBonus armorReductionDuration armorReductionPercent"},
    {"KneecapBuster", "damageBonus slowDuration slowPercent"},
    {"BrutalCombination", "damageBonus shieldDamage attackDelay"},
    {"Bullrush", "brushDamage maxMovementSpeedRange duration"},
    {"BerserkerFury", "attackSpeedBonus attackSpeedBonusIncreasePerAttack maxAttackSpeedBonus damageBonus "
                      "damageBonusIncreasePerAttack maxDamageBonus damageSensitivity "
                      "damageSensitivityIncreasePerAttack maxDamageSensitivity movementSpeedBonus "
                      "movementSpeedBonusIncreasePerAttack maxMovementSpeedBonus duration durationIncreasePerAttack"},
    {"Taunt", "percentMovementSpeedPenalty targetPercentMovementSpeedBonus shieldBlockChanceBonus "
              "shieldDamageAbsorbBonus duration"},
    {"Bombard", "numberOfProjectiles projectileSpeed minTravelTime targetAreaRadius interval playHitSecondsBefore "
                "minDamage minDamageRange minDazeEffect minDazeDuration maxDamage maxDamageRange maxDazeEffect "
                "maxDazeDuration"},
    {"StickyBomb", "damage triggerDelay"},
    {"FragMine", "maximumNumberOfMines minDamage minDamageRange maxDamage maxDamageRange triggerRange triggerDelay"},
    {"MithralJaws", "maximumNumberOfJaws damageOnSnap damageOnBreak triggerRange heldDuration heldBreakableDuration"},
    {"BackStab", "damageBonusAngle damageBonus percentArmorPenetration"},
    {"DaggerStrike", "damage damageTime percentDamageBonusFromBehind fullDamageAngle"},
    {"Hamstring", "damageBonus hamstringDuration hamstringPercentSlow hamstringDamageOnMove stunDuration"},
    {"PoisonedStrike", "damageBonus duration percentDamage percentSensitivityBoost"},
    {"NervePoison", "damageBonus percentSlow percentDamage percentAttackSpeedSlow duration"},
    {"ParalyzingPoison", "damageBonus paralyzeInterval numberOfParalyzations staminaDrainPerInterval"},
    {"ShadowMeld", "movementSpeed exitDamageBonus exitDamageBonusDuration percentArmorPenetrationBonus "
                   "percentDamageSensitivity duration"},
    {"ShadowStep", "invisibleTime"},
    {"CounterBlow", "damage percentDamageReduction moveAngle duration"},
    {"VeilOfDarkness", "veilRadius veilMissChance veilSlowPercentage veilDuration veilLingerDuration"},
};

// The skills without an action read none of the common keys.
const std::set<std::string> kPassives = {"Constitution", "Endurance", "Strength", "Wisdom", "Dodge", "Thorns"};

// Every skill that gives an action must have all seven in its table, even one with no keys of its
// own, such as Displace.
const char* const kCommonKeys[] = {"castingTime", "cooldown", "manaCost",     "staminaCost",
                                   "range",       "minRange", "executionTime"};

// The skills whose class is part of the program; the others are read by the
// skill base until theirs arrives.
const std::set<std::string> kBuilt = {
    "Constitution",
    "Endurance",
    "Strength",
    "Wisdom",
    "Dodge",
    "Thorns",
    "ShadowImp",
    "EmptyCharacterSlot",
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
    "Displace",
    "ChannelLife",
    "ChannelMana",
    "EtherealForm",
    "ManaVoid",
    "PlagueOfWeakness",
    "SoulTrap",
    "CursedEarth",
    "NaturesWrath",
    "NetherGate",
};

// Splits at any run of white space, so an empty text gives no words. The key lists above are
// joined from several literals and need a space at each seam, or two keys would merge into one
// unknown word.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
    {
        words.push_back(word);
    }
    return words;
}

// The log calls a plain function that gets nothing but the line, so the list it fills has to be
// reached through a global. It is null while no ShippedSkills test runs.
std::vector<std::string>* gComplaints = nullptr;

void CollectComplaints(const char* line)
{
    // Matches the words anywhere in the line, so it does not depend on how the log lays out its
    // prefix. Lines of other kinds are dropped.
    if (gComplaints != nullptr && (std::strstr(line, "WARNING") != nullptr || std::strstr(line, "ERROR") != nullptr))
    {
        gComplaints->push_back(line);
    }
}

// The shipped game folder as the storage root, the log's complaints
// collected, and both put back at the end.
class ShippedSkills : public testing::Test
{
protected:
    // Changes three pieces of program-wide state: the storage root, the log sink and the loaded
    // language. The old root and sink are kept first, since TearDown can only put back what was
    // saved here.
    void SetUp() override
    {
        mRoot = GetStorage()->GetRoot();
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        mSink = GetLogSink();
        // The list is in place before the sink is switched, so no complaint is lost between the
        // two steps.
        gComplaints = &mComplaints;
        SetLogSink(CollectComplaints);
        // Drops texts that an earlier test may have loaded from another root, so that translations
        // come from the shipped folder.
        Language::Unload();
    }
    // Puts the old sink back before clearing the pointer, which must not outlive the fixture
    // because the list it points to is a member. The language is unloaded again so that later
    // tests do not see the shipped texts.
    void TearDown() override
    {
        SetLogSink(mSink);
        gComplaints = nullptr;
        Language::Unload();
        GetStorage()->SetRoot(mRoot.c_str());
    }

    std::string mRoot;
    LogSink mSink = nullptr;
    std::vector<std::string> mComplaints;
};
} // namespace

TEST(MakeSkills, MakesTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    // Hands over the maker itself instead of its output, so that the helper can run it more than
    // once and compare the results.
    ExpectSameTwiceAndCommitted(ContentSkills::MakeAll, "makeSkills");
}

TEST(MakeSkills, EverySkillOfTheCatalogueHasOneTable)
{
    std::set<std::string> names;
    for (const ContentSkills::SkillTable& table : ContentSkills::Tables())
    {
        // The insert reports false for a name already in the set, which is how a second table for
        // one skill is caught.
        EXPECT_TRUE(names.insert(table.mName).second) << table.mName << " twice";
        EXPECT_NE(GetSkillClassName(table.mName), nullptr) << table.mName << " is no skill of the catalogue";
        // The tests below fetch the keys with at(), which throws for an unknown name; a table
        // without an entry is reported here by name instead.
        EXPECT_EQ(kOwnKeys.count(table.mName), 1u) << table.mName;
    }
    // The loop would also pass with tables left out, so the total is pinned. It has to change
    // whenever a skill joins or leaves the catalogue.
    EXPECT_EQ(names.size(), 69u);
}

TEST(MakeSkills, EveryValueATooltipShowsIsInItsTable)
{
    for (const ContentSkills::SkillTable& table : ContentSkills::Tables())
    {
        const std::string text = table.mDescription;
        // A tooltip encloses each value it shows in a pair of percent signs. The search goes on
        // after the closing sign, because at is moved to close below; otherwise that sign would be
        // taken as the opening of the next value. A lone percent sign in the text therefore counts
        // as unclosed.
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
        {
            const size_t close = text.find('%', at + 1);
            // Has to stop the test: the length of the field is computed from close and would make
            // no sense without a closing sign.
            ASSERT_NE(close, std::string::npos) << table.mName << ": an unclosed value in its tooltip";
            const std::string field = text.substr(at + 1, close - at - 1);
            // Two characters come before the key, so a shorter field has no key, and the + 2 below
            // relies on this check.
            ASSERT_GT(field.size(), 2u) << table.mName;
            EXPECT_TRUE(field[0] == 'p' || field[0] == 'i') << table.mName << ": " << field;
            std::string value;
            // Only whether the table knows the key matters; the value that comes back is not
            // looked at.
            EXPECT_TRUE(ContentSkills::GetValue(table, field.c_str() + 2, 1, value))
                << table.mName << " shows " << field << ", which its table lacks";
            at = close;
        }
    }
}

TEST_F(ShippedSkills, EveryTableLoadsWithTwentyLevelsAndEveryKeyItsSkillReads)
{
    World world(World::kClient);
    for (const ContentSkills::SkillTable& table : ContentSkills::Tables())
    {
        SCOPED_TRACE(table.mName);
        auto* owner = new Creature(&world);
        world.AddObject(owner);
        // Gives up the test's own reference once the world holds the creature; owner stays usable
        // for as long as it is in that world.
        owner->Release();
        // A skill missing from kBuilt is read by the plain base class, which is enough to check
        // its file, since the keys are looked up in the file and not in the skill's members.
        Skill* skill = kBuilt.count(table.mName) != 0 ? CreateSkill(table.mName) : new Skill();
        ASSERT_NE(skill, nullptr);
        // The plain base does not know which skill it stands for, so it gets its name here, before
        // anything is loaded. The text is duplicated because the skill needs a copy of its own,
        // not the table's.
        if (skill->mName == nullptr)
        {
            skill->mName = StringDuplicate(table.mName);
        }
        owner->mSkills.Add(skill);
        const std::string path = ContentSkills::TablePath(table);
        // The file must be read first: Load then sets the skill to one of the levels found in it.
        ASSERT_TRUE(skill->LoadLevelFile(path.c_str())) << path;
        // Asks for the highest level, so the two checks below show both that the file holds all
        // the levels and that the top one can be reached.
        skill->Load(owner, ContentSkills::kLevels);
        EXPECT_EQ(skill->mLevelCount, ContentSkills::kLevels);
        EXPECT_EQ(skill->mLevel, ContentSkills::kLevels);

        std::vector<std::string> keys = Words(kOwnKeys.at(table.mName));
        // Passive skills give no action and read none of the common keys, so demanding those would
        // fail correct tables.
        if (kPassives.count(table.mName) == 0)
        {
            keys.insert(keys.end(), std::begin(kCommonKeys), std::end(kCommonKeys));
        }
        const SkillLevelFile* levels = skill->GetLevelFile();
        for (int i = 0; i < levels->GetLevelCount(); ++i)
        {
            for (const std::string& key : keys)
            {
                // Checks every level and not just the first, because a key missing from a single
                // level would show only once a player reached it. The index starts at 0 while
                // levels are counted from 1, hence i + 1 in the message.
                EXPECT_TRUE(levels->GetLevel(i)->AttributeExists(key.c_str())) << key << " missing at level " << i + 1;
            }
        }
        // The texts the skill window shows.
        for (const char* suffix : {".name", ".tinyDescription", ".shortDescription"})
        {
            const std::string id = std::string(table.mName) + suffix;
            // A text that cannot be found comes back as its own id, so getting the id back means
            // it is missing from the language files.
            EXPECT_STRNE(Language::Translate(id.c_str()), id.c_str()) << id;
        }
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(mComplaints.empty()) << mComplaints.front();
}

// The table of level keys of each skill reads, from every shipped level,
// exactly what its code read key by key: only keys the skill reads, each once,
// into its own member, as a number or a whole number.
TEST_F(ShippedSkills, EveryTableOfLevelKeysReadsTheShippedLevelsAsTheKeysSay)
{
    // They read the keys they are made with, not a table.
    const std::set<std::string> attributeSkills = {"Constitution", "Endurance", "Strength", "Wisdom"};
    World world(World::kClient);
    for (const ContentSkills::SkillTable& table : ContentSkills::Tables())
    {
        SCOPED_TRACE(table.mName);
        // No creature takes this skill over, so the test owns it and frees it at the end of each
        // round.
        std::unique_ptr<Skill> skill(CreateSkill(table.mName));
        ASSERT_NE(skill, nullptr);
        const auto* keyed = dynamic_cast<const KeyedSkillBase*>(skill.get());
        // A skill that is not keyed has no table to visit. Only the four attribute skills may be
        // like that; any other one ending up here is reported, so a skill cannot drop out of this
        // test unnoticed.
        if (keyed == nullptr)
        {
            EXPECT_EQ(attributeSkills.count(table.mName), 1u) << "reads its levels without a table";
            continue;
        }
        const std::string path = ContentSkills::TablePath(table);
        ASSERT_TRUE(skill->LoadLevelFile(path.c_str())) << path;
        // No creature and level 0 are enough, since the test compares the values stored for each
        // level and not what they do to an owner.
        skill->Load(nullptr, 0);
        const std::vector<std::string> ownKeys = Words(kOwnKeys.at(table.mName));
        const SkillLevelFile* levels = skill->GetLevelFile();
        ASSERT_EQ(levels->GetLevelCount(), ContentSkills::kLevels);
        for (int i = 0; i < levels->GetLevelCount(); ++i)
        {
            XMLNode* element = levels->GetLevel(i);
            // Starts empty for every level: a key comes back once per level, and only a repeat
            // within the same level is an error.
            std::set<std::string> seen;
            // The skill calls the lambda for each entry of its table with the key, whether it is a
            // whole number, and the value it stored for this level. The same key is then read
            // straight from the level's element and compared.
            keyed->VisitLevelValues(i,
                                    [&](const char* key, bool whole, double value)
                                    {
                                        SCOPED_TRACE(key);
                                        EXPECT_TRUE(seen.insert(key).second) << "twice in the table";
                                        // Only the skill's own keys are accepted, so a common key
                                        // such as cooldown in the skill's table fails as well.
                                        EXPECT_NE(std::find(ownKeys.begin(), ownKeys.end(), key), ownKeys.end())
                                            << "not a key of the skill";
                                        EXPECT_TRUE(element->AttributeExists(key)) << "missing at level " << i + 1;
                                        // The file's value must be read the way the table declares
                                        // it. A key such as 0.4 declared as whole would lose its
                                        // fraction on both sides, so the flag picks the matching
                                        // reader and does not judge the choice.
                                        const double expected = whole ? double(element->GetAttributeInt(key))
                                                                      : double(element->GetAttributeFloat(key));
                                        // An exact comparison works because both sides take the
                                        // same route from text to number. A float widened to
                                        // double is not the nearest double to 0.4, but it is the
                                        // same on both sides.
                                        EXPECT_EQ(value, expected) << "at level " << i + 1;
                                    });
        }
    }
    EXPECT_TRUE(mComplaints.empty()) << mComplaints.front();
}

// Every action a skill gives shows an icon the shipped folder holds, the
// actions drawn from the shared sheet and those with a picture of their own.
TEST_F(ShippedSkills, EveryActionsIconLoadsFromTheShippedFolder)
{
    // Loading a texture needs a graphics device, and the device needs a window, so a small one is
    // made just for this test.
    Window* window = CreateProgramWindow("icons", 0, 0, 32, 32, true);
    ASSERT_NE(window, nullptr);
    auto device = std::make_unique<Device3D>(window, true);
    Device3D* savedDevice = gApplication.mDevice;
    // GetIcon takes no device, so the test's device is made the application's before any skill is
    // loaded. The one that was there is kept and put back at the end.
    gApplication.mDevice = device.get();
    World world(World::kClient);
    int actions = 0;
    for (const ContentSkills::SkillTable& table : ContentSkills::Tables())
    {
        SCOPED_TRACE(table.mName);
        auto* owner = new Creature(&world);
        world.AddObject(owner);
        owner->Release();
        Skill* skill = CreateSkill(table.mName);
        ASSERT_NE(skill, nullptr);
        owner->mSkills.Add(skill);
        ASSERT_TRUE(skill->LoadLevelFile(ContentSkills::TablePath(table).c_str()));
        // Level 1 is enough, because the test wants the actions a skill gives and not the values
        // of its levels.
        skill->Load(owner, 1);
        // Skills without an action leave this list empty and pass without a check.
        for (Action* action : owner->mSkillActions)
        {
            ++actions;
            Icon* icon = action->GetIcon();
            ASSERT_NE(icon, nullptr) << action->GetName();
            // An icon can exist although its picture did not load, so the texture is checked
            // separately, and the device's last error is added to explain a failure.
            EXPECT_NE(icon->mTexture, nullptr) << action->GetName() << ": " << device->GetLastError();
        }
        world.RemoveObject(owner);
    }
    // If no skill gave an action, every loop above would pass without having checked a single
    // icon.
    EXPECT_GT(actions, 0);
    // The order matters: the global must stop pointing at the device before it is destroyed, and
    // the device must go before the window it was made on.
    gApplication.mDevice = savedDevice;
    device.reset();
    DestroyProgramWindow(window);
}

namespace
{
// Keys whose value is better for the skill's user the smaller it is: times to
// wait (casting, cooldowns, intervals, delays, flights), seconds between
// swings or a swing-time factor, costs paid along the way, and what the user
// suffers while the skill runs.
const std::set<std::string> kSmallerIsStronger = {
    "castingTime", "cooldown", "attackSpeed", "attackDelay", "interval", "ensnareInterval", "paralyzeInterval",
    "lightningBoltDelay", "triggerDelay", "enterTime", "flightTime", "returnTime", "shriekTime", "rotationTime",
    "fireTime", "minDamageBonusTime", "maxDamageBonusTime", "manaCostPerShot", "staminaCostPerShot",
    "staminaDrainOnMove", "manaDrain", "movementSpeedPenalty", "percentMovementSpeedPenalty", "damageSensitivity",
    "damageSensitivityIncreasePerAttack", "maxDamageSensitivity", "magicDamageBoost", "poisonDamageBoost",
    // Negative: the farther a trapped soul pulls, the slower it gets.
    "percentMovementSpeedBonusPerMeter"};
// Keys that may move either way as the skill grows: what a use costs, and the
// distance over which a charge reaches its top speed.
const std::set<std::string> kEitherWay = {"manaCost", "staminaCost", "maxMovementSpeedRange"};
// Keys whose sense depends on the skill: on whom the value falls.
const std::map<std::string, std::set<std::string>> kSmallerIsStrongerFor = {
    // The shadow meld's user takes more damage while unseen.
    {"ShadowMeld", {"percentDamageSensitivity"}},
};

// A value at the two ends of its growth. What lies between them is not kept, as the direction
// follows from the ends alone.
struct Ramp
{
    std::string key;
    double first;
    double last;
};

// The keys of a table whose value changes with the level.
std::vector<Ramp> Ramps(const ContentSkills::SkillTable& table)
{
    std::vector<Ramp> ramps;
    for (const std::string& pair : Words(table.mValues))
    {
        // A changing value is written key=first:last. A word without a colon holds the same value
        // at every level, so it has no direction to check and is passed over.
        const size_t equals = pair.find('=');
        const size_t colon = pair.find(':');
        if (equals == std::string::npos || colon == std::string::npos)
            continue;
        std::string first = pair.substr(equals + 1, colon - equals - 1);
        // A leading # is a mark and not part of the number, and std::stod would throw on it. In
        // damage=#10:48 the text between the signs is #10, which leaves 10 as the first value and
        // 48 as the last.
        if (!first.empty() && first[0] == '#')
            first.erase(0, 1);
        // std::stod throws when it finds no number at all, so a malformed pair ends the test with
        // an exception instead of being skipped.
        ramps.push_back({pair.substr(0, equals), std::stod(first), std::stod(pair.substr(colon + 1))});
    }
    return ramps;
}
} // namespace

// Every value that changes with the level changes the way a stronger skill
// needs: a higher level never makes a swing slower, a wait longer or a
// penalty heavier, nor a damage, duration, range or chance smaller.
TEST(MakeSkills, EveryValueMovesWithTheLevelInTheDirectionItsMeaningGives)
{
    for (const ContentSkills::SkillTable& table : ContentSkills::Tables())
    {
        // Looked up once per skill, because the same key can have opposite senses:
        // percentDamageSensitivity must not grow for ShadowMeld, whose user suffers it, but must
        // not shrink for PlagueOfWeakness.
        const auto own = kSmallerIsStrongerFor.find(table.mName);
        for (const Ramp& ramp : Ramps(table))
        {
            // Costs may rise with a stronger skill or fall as a reward, so neither direction would
            // be wrong.
            if (kEitherWay.count(ramp.key) != 0)
                continue;
            // The general list is asked first, then the skill's own exceptions. Most skills have
            // none, so the iterator is compared with end() before it is used. A key in none of the
            // lists counts as better when larger, which is what a newly added key gets by default.
            const bool smaller = kSmallerIsStronger.count(ramp.key) != 0 ||
                                 (own != kSmallerIsStrongerFor.end() && own->second.count(ramp.key) != 0);
            // Equal ends pass either way. The comparison keeps the sign, so a negative bonus going
            // from -0.01 to -0.05 counts as getting smaller, which is why such a key belongs in
            // the smaller list.
            if (smaller)
                EXPECT_LE(ramp.last, ramp.first) << table.mName << " " << ramp.key << " grows with the level";
            else
                EXPECT_GE(ramp.last, ramp.first) << table.mName << " " << ramp.key << " shrinks with the level";
        }
    }
}
