#include "creatures/action.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "creatures/skill.h"
#include "masterserver/characterSummary.h"
#include "platform/storage/storage.h"
#include "server/characterApplication.h"
#include "shippedGameFolder.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The shipped class files and the skills each lists.
struct ClassFile
{
    const char* className;
    std::vector<const char*> skills;
};

const ClassFile kClasses[] = {
    {"Templar",
     {"AngelicArc", "Bash", "BlessedStrike", "Cure", "DivineShield", "Heal", "Revive", "AngelicArmor", "Heroism",
      "InspiredResurgance"}},
    {"Reaver",
     {"Gash", "FocusAttack", "BoneBlades", "Flurry", "Whirlwind", "BoneArmor", "Metabolism", "Sprint",
      "TelekineticHold", "TelekineticPush"}},
    {"Seeker",
     {"ArmorBreaker", "KneecapBuster", "BrutalCombination", "Bullrush", "BerserkerFury", "Bombard", "StickyBomb",
      "Taunt", "FragMine", "MithralJaws"}},
    {"Shadowblade",
     {"BackStab", "DaggerStrike", "Hamstring", "PoisonedStrike", "NervePoison", "ParalyzingPoison", "ShadowMeld",
      "ShadowStep", "CounterBlow", "VeilOfDarkness", "Dodge"}},
    {"Witch",
     {"ChannelLife", "NaturesWrath", "ChannelMana", "ManaVoid", "SoulTrap", "CursedEarth", "EtherealForm",
      "PlagueOfWeakness", "Displace", "NetherGate"}},
    {"Prowler",
     {"CallCompanion", "Sacrifice", "Shriek", "AimedShot", "Entangle", "Multishot", "SuppressiveFire", "Prowl", "Scout",
      "Reinvigorate"}},
};

class CharacterSkills : public testing::Test
{
protected:
    void SetUp() override { MakeShippedGameFolder(); }
    void TearDown() override
    {
        for (Creature* creature : mCreatures)
        {
            mWorld.RemoveObject(creature);
        }
        GetStorage()->SetRoot("");
    }

    Creature* LoadClass(const char* className)
    {
        Creature* creature = new Creature(&mWorld);
        const std::string file = std::string("data/creatures/") + className + ".xml";
        if (!creature->Load(file.c_str()))
        {
            creature->Release();
            return nullptr;
        }
        mWorld.AddObject(creature);
        creature->Release();
        mCreatures.push_back(creature);
        return creature;
    }

    // The creature's skills with their levels, in its own order.
    static std::vector<std::pair<std::string, int>> Levels(Creature* creature)
    {
        std::vector<std::pair<std::string, int>> levels;
        for (Skill* skill : creature->mSkills)
            levels.emplace_back(skill->GetName(), skill->mLevel);
        return levels;
    }

    // The skills whose actions a player can pick, in the creature's order
    // (the plain attack and interacting left out).
    static std::vector<std::string> Usable(Creature* creature)
    {
        std::vector<std::string> names;
        for (Action* action : creature->mOwnActions)
        {
            const std::string name = action->GetName();
            if (name != "Attack" && name != "Interact")
                names.push_back(action->mSkill != nullptr ? action->mSkill->GetName() : name);
        }
        return names;
    }

    World mWorld{World::kServer};
    std::vector<Creature*> mCreatures;
};

// A file of the repository's game folder outside data/ and system/.
std::string ReadShipped(const char* path)
{
    std::ifstream in(std::filesystem::path(MIRELUNE_TEST_GAME_DIR) / path);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

// A class file lists every skill of its class, none learned: a creature made
// from it alone has no skill to use, whatever the class.
TEST_F(CharacterSkills, AClassFileAloneGivesNoSkillToUse)
{
    const LogWatch log;
    for (const ClassFile& c : kClasses)
    {
        Creature* creature = LoadClass(c.className);
        ASSERT_NE(creature, nullptr) << c.className;
        std::vector<std::pair<std::string, int>> expected;
        for (const char* skill : c.skills)
            expected.emplace_back(skill, 0);
        EXPECT_EQ(Levels(creature), expected) << c.className;
        EXPECT_TRUE(Usable(creature).empty()) << c.className;
    }
    const std::string text = log.NewText();
    EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

// The shipped Witch Elsbeth plays the two skills she chose at the level she
// bought them, and nothing else of her class; a level bought later shows.
TEST_F(CharacterSkills, TheRecordDecidesWhichSkillsAreUsedAndAtWhichLevel)
{
    CharacterSummary elsbeth;
    ASSERT_TRUE(elsbeth.Parse(ReadShipped("localCharacters/elsbeth.xml").c_str()));
    ASSERT_STREQ(elsbeth.mClassName.GetText(), "Witch");
    Creature* witch = LoadClass("Witch");
    ASSERT_NE(witch, nullptr);
    ApplyCharacterToCreature(elsbeth, witch);
    for (const auto& [name, level] : Levels(witch))
    {
        const bool chosen = name == "ChannelLife" || name == "CursedEarth";
        EXPECT_EQ(level, chosen ? 1 : 0) << name;
    }
    EXPECT_EQ(Usable(witch), (std::vector<std::string>{"ChannelLife", "CursedEarth"}));

    // Levels bought since, one skill sold (level 0) and a new one learned.
    CharacterSummary later;
    ASSERT_TRUE(later.Parse("<character name=\"Elsbeth\" className=\"Witch\">"
                            "<skill id=\"ChannelLife\" level=\"4\" quickslot=\"0\"/>"
                            "<skill id=\"CursedEarth\" level=\"0\" quickslot=\"1\"/>"
                            "<skill id=\"Displace\" level=\"2\" quickslot=\"2\"/></character>"));
    ApplyCharacterToCreature(later, witch);
    for (const auto& [name, level] : Levels(witch))
        EXPECT_EQ(level, name == "ChannelLife" ? 4 : name == "Displace" ? 2 : 0) << name;
    EXPECT_EQ(Usable(witch), (std::vector<std::string>{"ChannelLife", "Displace"}));
    EXPECT_EQ(witch->GetAction("ChannelLife")->mSkill->mLevel, 4);
}

// The usable skills stand in the order of the record's quick slots, not in
// that of the class file or of the record's elements; equal numbers keep the
// record's order and a negative number comes last, as the character screens
// sort them.
TEST_F(CharacterSkills, UsableSkillsTakeTheOrderOfTheQuickSlots)
{
    CharacterSummary summary;
    ASSERT_TRUE(summary.Parse("<character name=\"Aldric\" className=\"Templar\">"
                              "<skill id=\"Heal\" level=\"2\" quickslot=\"3\"/>"
                              "<skill id=\"Bash\" level=\"1\" quickslot=\"-1\"/>"
                              "<skill id=\"Cure\" level=\"1\" quickslot=\"1\"/>"
                              "<skill id=\"BlessedStrike\" level=\"3\" quickslot=\"0\"/>"
                              "<skill id=\"Revive\" level=\"1\" quickslot=\"1\"/>"
                              "<skill id=\"Strength\" level=\"2\" quickslot=\"0\"/></character>"));
    Creature* templar = LoadClass("Templar");
    ASSERT_NE(templar, nullptr);
    ApplyCharacterToCreature(summary, templar);
    const std::vector<std::string> order{"BlessedStrike", "Cure", "Revive", "Heal", "Bash"};
    EXPECT_EQ(Usable(templar), order);
    // A second pass (the character changed on the server) keeps the order.
    ApplyCharacterToCreature(summary, templar);
    EXPECT_EQ(Usable(templar), order);
}

// A bot of the shipped bot list plays the skills its entry names and none of
// the others of its class.
TEST_F(CharacterSkills, BotsPlayOnlyTheSkillsOfTheirEntry)
{
    XMLDocument bots;
    ASSERT_TRUE(bots.Load("data/bots.xml"));
    XMLNodeList* entries = bots.GetChildren("bot");
    ASSERT_NE(entries, nullptr);
    ASSERT_GT(entries->Length(), 0);
    for (int i = 0; i < entries->Length(); ++i)
    {
        XMLNode* entry = entries->Get(i);
        CharacterSummary summary;
        summary.FromXml(entry);
        Creature* bot = LoadClass(entry->GetAttribute("className"));
        ASSERT_NE(bot, nullptr) << entry->GetAttribute("className");
        ApplyCharacterToCreature(summary, bot);
        std::vector<std::string> named;
        for (CharacterSkillEntry* skill : summary.mSkills)
            named.push_back(skill->mId);
        EXPECT_EQ(Usable(bot), named) << entry->GetAttribute("name");
    }
}

// The free slot's stand-in figure names the skill that marks it as one.
TEST_F(CharacterSkills, TheFreeSlotFigureCarriesItsMark)
{
    Creature* figure = LoadClass("emptyCharacterSlot");
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(Levels(figure), (std::vector<std::pair<std::string, int>>{{"EmptyCharacterSlot", 1}}));
    EXPECT_NE(figure->GetEffect("EmptyCharacterSlot", nullptr), nullptr);
    EXPECT_TRUE(Usable(figure).empty());
}
