/*
 * Turns a fixed table of classes and a fixed credits text into the contents of two XML files.
 * MakeAll is the way in: it calls PlayableClassesText, which walks the table from Classes in order
 * and writes each class with its skill list first and its builds after. The text is joined by hand
 * and nothing is escaped, so names and ids must hold no quotes, angle brackets or ampersands. The
 * table is never changed once built, so the same text comes out on each call.
 */
#include "tools/content/characterScreensSet.h"

#include <string>

namespace
{
// One line of a build: a skill or an attribute and the level it is raised to. Both kinds share
// this type and are written as the same element, so only the id tells Wisdom from Heal.
struct BuildSkill
{
    const char* mId;
    int mLevel;
};

// A ready-made choice of levels. At a point per level the Healer spends 4 + 3 + 3 + 2 = 12 on
// skills and 4 + 2 = 6 on attributes, which is the whole allowance, so raising one level means
// lowering another of the same kind.
struct Build
{
    const char* mName;
    std::vector<BuildSkill> mSkills;
};

// A class with its skills and its builds. Each skill a build raises is also in mSkills, while the
// attributes are not; no code checks this, so keep the two in step when editing the table.
struct PlayableClass
{
    const char* mName;
    std::vector<const char*> mSkills;
    std::vector<Build> mBuilds;
};

// A build spends at most the twelve skill points and six attribute points a
// new character has, so that the master server can grant it as it stands.
// Attributes come last: the create screen starts them a little lower.
const std::vector<PlayableClass>& Classes()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid. The pointers inside lead to string literals, which live as long.
    static const std::vector<PlayableClass> classes = {
        {"Templar",
         {"Heal", "BlessedStrike", "Bash", "DivineShield", "Cure", "AngelicArc", "AngelicArmor", "Heroism"},
         {{"Healer",
           {{"Heal", 4}, {"Cure", 3}, {"DivineShield", 3}, {"AngelicArmor", 2}, {"Wisdom", 4}, {"Constitution", 2}}},
          {"Crusader",
           {{"BlessedStrike", 4}, {"Bash", 3}, {"Heal", 3}, {"Heroism", 2}, {"Strength", 3}, {"Constitution", 3}}}}},
        {"Reaver",
         {"FocusAttack", "Gash", "Flurry", "Whirlwind", "BoneArmor", "Sprint", "TelekineticPush", "Thorns"},
         {{"Berserker",
           {{"FocusAttack", 4}, {"Flurry", 3}, {"Whirlwind", 3}, {"Sprint", 2}, {"Strength", 4}, {"Constitution", 2}}},
          {"Guardian",
           {{"BoneArmor", 4},
            {"Gash", 3},
            {"Thorns", 3},
            {"TelekineticPush", 2},
            {"Constitution", 4},
            {"Strength", 2}}}}},
        {"Witch",
         {"NaturesWrath", "ChannelLife", "ChannelMana", "CursedEarth", "PlagueOfWeakness", "SoulTrap", "Displace",
          "EtherealForm"},
         {{"Destroyer",
           {{"NaturesWrath", 4},
            {"CursedEarth", 3},
            {"SoulTrap", 3},
            {"Displace", 2},
            {"Wisdom", 4},
            {"Constitution", 2}}},
          {"Mender",
           {{"ChannelLife", 4},
            {"ChannelMana", 3},
            {"PlagueOfWeakness", 3},
            {"EtherealForm", 2},
            {"Wisdom", 3},
            {"Constitution", 3}}}}},
        {"Shadowblade",
         {"BackStab", "DaggerStrike", "PoisonedStrike", "ShadowStep", "ShadowMeld", "Hamstring", "Dodge",
          "NervePoison"},
         {{"Assassin",
           {{"BackStab", 4},
            {"ShadowStep", 3},
            {"ShadowMeld", 3},
            {"NervePoison", 2},
            {"Strength", 4},
            {"Constitution", 2}}},
          {"Duelist",
           {{"DaggerStrike", 4},
            {"PoisonedStrike", 3},
            {"Hamstring", 3},
            {"Dodge", 2},
            {"Strength", 3},
            {"Constitution", 3}}}}},
        {"Seeker",
         {"Taunt", "Bullrush", "ArmorBreaker", "BrutalCombination", "Bombard", "FragMine", "MithralJaws",
          "BerserkerFury"},
         {{"Bulwark",
           {{"Taunt", 4},
            {"Bullrush", 3},
            {"ArmorBreaker", 3},
            {"BerserkerFury", 2},
            {"Constitution", 4},
            {"Strength", 2}}},
          {"Sapper",
           {{"Bombard", 4},
            {"FragMine", 3},
            {"MithralJaws", 3},
            {"BrutalCombination", 2},
            {"Strength", 3},
            {"Constitution", 3}}}}},
        {"Prowler",
         {"AimedShot", "Multishot", "SuppressiveFire", "Entangle", "CallCompanion", "Prowl", "Scout", "Shriek"},
         {{"Marksman",
           {{"AimedShot", 4},
            {"Multishot", 3},
            {"SuppressiveFire", 3},
            {"Prowl", 2},
            {"Strength", 4},
            {"Constitution", 2}}},
          {"Beastmaster",
           {{"CallCompanion", 4},
            {"Entangle", 3},
            {"Shriek", 3},
            {"Scout", 2},
            {"Constitution", 3},
            {"Strength", 3}}}}},
    };
    return classes;
}

std::string PlayableClassesText()
{
    // The whole file is gathered in one string; the order of the table is the order of the
    // elements.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<playableClasses>\n";
    for (const PlayableClass& playable : Classes())
    {
        text += "  <class name=\"" + std::string(playable.mName) + "\">\n    <skills>\n";
        for (const char* skill : playable.mSkills)
            text += "      <skill id=\"" + std::string(skill) + "\" />\n";
        text += "    </skills>\n";
        for (const Build& build : playable.mBuilds)
        {
            text += "    <build name=\"" + std::string(build.mName) + "\">\n";
            // Attributes go through this loop too: the entry Wisdom with 4 gives a skill element
            // with id "Wisdom" and level "4".
            for (const BuildSkill& skill : build.mSkills)
                text += "      <skill id=\"" + std::string(skill.mId) + "\" level=\"" + std::to_string(skill.mLevel) +
                        "\" />\n";
            text += "    </build>\n";
        }
        text += "  </class>\n";
    }
    return text + "</playableClasses>\n";
}

// Only this project's own team: the category names are language keys.
std::string CreditsText()
{
    // Neighbouring literals join into one string, so each line needs its own line break at the
    // end.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<credits>\n"
           "  <company name=\"Mirelune\">\n"
           "    <category name=\"credits.design\">\n"
           "      <person>The Mirelune team</person>\n"
           "    </category>\n"
           "    <category name=\"credits.programming\">\n"
           "      <person>The Mirelune engineers</person>\n"
           "    </category>\n"
           "    <category name=\"credits.content\">\n"
           "      <person>Made by the Mirelune content tools</person>\n"
           "    </category>\n"
           "    <category name=\"credits.thanks\">\n"
           "      <person>Everyone who plays</person>\n"
           "    </category>\n"
           "  </company>\n"
           "</credits>\n";
}
} // namespace

namespace ContentCharacterScreens
{
std::vector<ContentFiles::OutputFile> MakeAll()
{
    // The paths are relative, and nothing is written to disk here: the caller gets names and
    // bytes.
    return {{"system/playableClasses.xml", ContentFiles::TextBytes(PlayableClassesText())},
            {"system/credits.xml", ContentFiles::TextBytes(CreditsText())}};
}
} // namespace ContentCharacterScreens
