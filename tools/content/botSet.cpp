#include "tools/content/botSet.h"

#include <string>

namespace ContentBots
{
namespace
{
struct BotClass
{
    const char* className;
    // Identities are the class's base plus the bot's number, so that no two
    // bots of the file share one.
    int idBase;
    // The class's skills a bot may learn, strongest first; a bot learns the
    // first few of them, more the more experienced it is. They fill its
    // quick slots in this order.
    const char* skills[9];
};

// Every class a bot may play; the pet class has no bot.
const BotClass kClasses[] = {
    {"Templar",
     1000,
     {"BlessedStrike", "Heal", "DivineShield", "Bash", "AngelicArc", "Cure", "Heroism", "AngelicArmor", "Revive"}},
    {"Reaver",
     2000,
     {"Gash", "Flurry", "Sprint", "FocusAttack", "Whirlwind", "BoneArmor", "Metabolism", "TelekineticHold",
      "BoneBlades"}},
    {"Seeker",
     3000,
     {"Bullrush", "Taunt", "Bombard", "ArmorBreaker", "KneecapBuster", "StickyBomb", "BerserkerFury", "FragMine",
      "BrutalCombination"}},
    {"Shadowblade",
     4000,
     {"BackStab", "DaggerStrike", "ShadowStep", "Hamstring", "PoisonedStrike", "NervePoison", "ShadowMeld",
      "CounterBlow", "ParalyzingPoison"}},
    {"Witch",
     5000,
     {"ChannelLife", "CursedEarth", "Displace", "PlagueOfWeakness", "NaturesWrath", "ManaVoid", "SoulTrap",
      "EtherealForm", "ChannelMana"}},
};

// Name syllables: each bot's name is made of two, picked by its number.
const char* const kFirst[] = {"Ar", "Bel", "Cor", "Dru", "El", "Fen", "Gal", "Hal"};
const char* const kSecond[] = {"wyn", "dor", "isse", "mar", "ric", "ava", "eth", "oth"};

// A novice, a veteran and a master of each class, so that the experience
// and rating ranges of a game find some.
struct Level
{
    int experience;
    int rating;
    int skillLevel;
    int skillCount;
};
const Level kLevels[] = {{200, 900, 1, 3}, {2500, 1200, 3, 6}, {9000, 1600, 5, 9}};
} // namespace

std::vector<OutputFile> MakeAll()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<!-- The bots that fill the teams of a hosted game. -->\n"
                      "<bots>\n";
    int number = 0;
    for (const BotClass& botClass : kClasses)
    {
        for (int level = 0; level < 3; ++level)
        {
            const Level& values = kLevels[level];
            const std::string name = std::string(kFirst[number % 8]) + kSecond[(number * 3 + number / 8 + 1) % 8];
            xml += "\t<bot className=\"" + std::string(botClass.className) + "\" id=\"" +
                   std::to_string(botClass.idBase + level + 1) + "\" name=\"" + name + "\" guildShortName=\"BOT\"" +
                   " experience=\"" + std::to_string(values.experience) + "\" rating=\"" +
                   std::to_string(values.rating) + "\">\n";
            for (int skill = 0; skill < values.skillCount; ++skill)
            {
                xml += "\t\t<skill id=\"" + std::string(botClass.skills[skill]) + "\" level=\"" +
                       std::to_string(values.skillLevel) + "\" quickslot=\"" + std::to_string(skill) + "\" />\n";
            }
            xml += "\t</bot>\n";
            ++number;
        }
    }
    xml += "</bots>\n";
    return {OutputFile{"data/bots.xml", ContentFiles::TextBytes(xml)}};
}
} // namespace ContentBots
