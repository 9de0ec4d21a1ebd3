/*
 * Builds the content from one table, Scripts(): a row for each animation script, holding its name,
 * a sentence of description, a flag and its timed events. MakeAll turns the table into the script
 * files and also into the script map inside the skeleton file, and ScriptNames hands out the names
 * of the same rows, so a row added or renamed reaches all three together. The table is built
 * afresh on each call and no state is kept between calls. The results are returned in memory;
 * nothing is written to disk here.
 */
#include "tools/content/templarContent.h"

#include "tools/content/classScripts.h"
#include "tools/content/emoteScriptSet.h"
#include "tools/content/humanoidRig.h"

#include <string>

namespace ContentTemplar
{
namespace
{
// Both MakeAll and SkeletonText pass this folder on, the one to place the script files and the
// other to refer to them in the map. Two separate strings could drift apart and leave the map
// pointing at the wrong place.
constexpr const char* kScriptFolder = "data/animationScripts/templar/";

using ContentClassScripts::Event;
using ContentClassScripts::Script;

// The rows of Scripts() share these effects, so changing a path alters several skills at once:
// kGlow alone serves six rows, from SeraphimBlade to InspiredResurganceEffect.
const char* const kLight = "data/particles/cast_light.xml";
const char* const kGlow = "data/particles/aura_glow.xml";
const char* const kHeal = "data/particles/heal.xml";
const char* const kImpact = "data/particles/impact_light.xml";
const char* const kSparks = "data/particles/spark_hit.xml";
const char* const kRune = "data/particles/ground_rune.xml";

// An event row reads time, kind, what to play and extra attributes. The extra text brings its own
// leading space and quotes, as allowStop and playAt show. Times are text too, and the rows are not
// all in time order: AngelicArmor lists 0, 0.3 and then 0 again. Events that belong together carry
// equal times, like the swing and the impact of BlessedStrike at 0.3.
std::vector<Script> Scripts()
{
    // The flag is true on rows described as lasting, such as an aura or a long prayer, and false
    // on single blows, casts and flashes.
    return {
        {"AngelicArc",
         "A wide sweep of the sword that leaves an arc of light.",
         false,
         {{"0", "animation", "attack1h", " allowStop=\"true\""},
          {"0.15", "particleSystem", kLight, ""},
          {"0.2", "sound", "swing", ""}}},
        {"SeraphimBlade",
         "Light gathers round the Templar's off hand while the blade holds charges.",
         true,
         {{"0", "particleSystem", kGlow, ""}}},
        {"BlessedStrike",
         "A single holy blow: the sword lights up and strikes home.",
         false,
         {{"0", "animation", "attack1h", " allowStop=\"true\""},
          {"0", "particleSystem", kLight, ""},
          {"0.3", "sound", "swing", ""},
          {"0.3", "particleSystem", kImpact, " playAt=\"target\""}}},
        {"Bash",
         "A shove with the shield that rings on the target.",
         false,
         {{"0", "animation", "attack1h", " allowStop=\"true\""},
          {"0.25", "particleSystem", kSparks, " playAt=\"target\""},
          {"0.25", "sound", "hitMetal", ""}}},
        {"Cure",
         "Hands lifted over the ally to be cured.",
         false,
         {{"0", "animation", "cast", " allowStop=\"true\""}, {"0.3", "sound", "cast", ""}}},
        {"Cured", "A flash of light lifts what ailed the creature.", false, {{"0", "particleSystem", kLight, ""}}},
        {"CureEffect",
         "A faint glow while the creature shakes off new ailments.",
         true,
         {{"0", "particleSystem", kGlow, ""}}},
        {"DivineShield",
         "Hands lifted to raise a shield of light.",
         false,
         {{"0", "animation", "cast", " allowStop=\"true\""}, {"0.3", "sound", "cast", ""}}},
        {"DivineShieldEffect",
         "The shield of light round the creature while it lasts.",
         true,
         {{"0", "particleSystem", kGlow, ""}}},
        {"Heal",
         "Hands lifted towards the one to be healed.",
         false,
         {{"0", "animation", "cast", " allowStop=\"true\""},
          {"0.3", "sound", "cast", ""},
          {"0.3", "particleSystem", kLight, ""}}},
        {"Healed", "Green light rising round the healed creature.", false, {{"0", "particleSystem", kHeal, ""}}},
        {"Revive",
         "A long prayer over a fallen ally, the ground glowing round it.",
         true,
         {{"0", "animation", "cast", " allowStop=\"true\""},
          {"0", "particleSystem", kRune, " playAt=\"target\""},
          {"0.3", "sound", "cast", ""}}},
        {"Revived",
         "Light pours into the creature as it rises.",
         false,
         {{"0", "particleSystem", kHeal, ""}, {"0", "particleSystem", kLight, ""}}},
        {"AngelicArmor",
         "The Templar raises the aura of armor.",
         true,
         {{"0", "animation", "cast", " allowStop=\"true\""},
          {"0.3", "sound", "cast", ""},
          {"0", "particleSystem", kRune, ""}}},
        {"AngelicArmorEffect", "The aura's armor glowing on the creature.", true, {{"0", "particleSystem", kGlow, ""}}},
        {"AngelicArmorBoost",
         "The armor flares up as the Templar's blows feed it.",
         false,
         {{"0", "particleSystem", kSparks, ""}}},
        {"Heroism",
         "The Templar raises the aura of speed.",
         true,
         {{"0", "animation", "cast", " allowStop=\"true\""},
          {"0.3", "sound", "cast", ""},
          {"0", "particleSystem", kRune, ""}}},
        {"HeroismEffect", "The aura's speed glowing on the creature.", true, {{"0", "particleSystem", kGlow, ""}}},
        {"HeroismBoost",
         "The speed flares up as the Templar's blows feed it.",
         false,
         {{"0", "particleSystem", kLight, ""}}},
        {"InspiredResurgance",
         "The Templar raises the aura of renewal.",
         true,
         {{"0", "animation", "cast", " allowStop=\"true\""},
          {"0.3", "sound", "cast", ""},
          {"0", "particleSystem", kRune, ""}}},
        {"InspiredResurganceEffect",
         "The aura's renewal glowing on the creature.",
         true,
         {{"0", "particleSystem", kGlow, ""}}},
        {"InspiredResurganceBoost",
         "Mana and stamina pour in as the Templar's blows feed the aura.",
         false,
         {{"0", "particleSystem", kHeal, ""}}},
    };
}

// The one-handed humanoid skeleton with the Templar's scripts in its map.
std::string SkeletonText()
{
    // The text is put together strictly from top to bottom, since later pieces sit inside elements
    // opened by earlier ones. XML forbids two hyphens in a row within a comment, so keep them out
    // of this heading.
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<!-- Made by makeTemplarContent: the one-handed humanoid skeleton with the Templar's skill "
                       "scripts. -->\n<skeletonFile>\n";
    text += HumanoidRig::SkeletonAndAnimationLines();
    // The same variation goes under both unarmed and default, so the one-handed attack is named in
    // either case.
    const std::string attack = "<variation animationScript=\"data/animationScripts/humanoid/attack1h.xml\"/>";
    text += "  <animationScriptMap>\n    <Attack>\n      <unarmed>" + attack + "</unarmed>\n      <default>" + attack +
            "</default>\n    </Attack>\n";
    // The script and emote lines must come after the Attack block and before the return, which
    // adds the closing tags of the map.
    text += ContentClassScripts::ScriptMapLines(kScriptFolder, Scripts());
    text += ContentEmotes::ScriptMapLines();
    return text + "  </animationScriptMap>\n</skeletonFile>\n";
}
} // namespace

std::vector<const char*> ScriptNames()
{
    // The list passed in is a temporary, so the returned pointers stay good only while they lead
    // to the string literals in Scripts() and not into the list itself.
    return ContentClassScripts::Names(Scripts());
}

std::vector<ContentFiles::OutputFile> MakeAll()
{
    std::vector<ContentFiles::OutputFile> all;
    ContentClassScripts::AddScriptFiles(all, kScriptFolder, "makeTemplarContent", Scripts());
    // The skeleton lies outside the script folder, hence the full path, and follows the scripts in
    // the returned list.
    all.push_back({"data/creatures/humanoid/skeleton_templar.xml", ContentFiles::TextBytes(SkeletonText())});
    return all;
}
} // namespace ContentTemplar
