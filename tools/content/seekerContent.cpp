/*
 * Generates what the game needs to animate the Seeker's skills: the animation scripts listed in
 * Scripts() and a humanoid skeleton file whose script map names them. The list is built anew on
 * each call, and the map, the script files and ScriptNames() all start from it, so a script added
 * there reaches all three. The skeleton text is joined in order: the shared humanoid lines, then
 * one map with the basic attacks, the class scripts and the emotes.
 */
#include "tools/content/seekerContent.h"

#include "tools/content/classScripts.h"
#include "tools/content/emoteScriptSet.h"
#include "tools/content/humanoidRig.h"

#include <string>

namespace ContentSeeker
{
namespace
{
// Given both to ScriptMapLines and to AddScriptFiles, so that the map points to the folder the
// files go to. The closing slash is part of the value.
constexpr const char* kScriptFolder = "data/animationScripts/seeker/";

using ContentClassScripts::Event;
using ContentClassScripts::Script;

// Particle files that the scripts below share. The explosion is not among them: StickyBombDetonate
// and BombardHit each spell out its path, so a new path has to be changed in both.
const char* const kSparks = "data/particles/spark_hit.xml";
const char* const kBlood = "data/particles/blood_hit.xml";
const char* const kDust = "data/particles/footstep_dust.xml";
const char* const kDebris = "data/particles/rock_debris.xml";
const char* const kDark = "data/particles/cast_dark.xml";
const char* const kImpact = "data/particles/impact_dark.xml";

// An entry holds a name, a description, a flag and the events; an event holds its time, its kind,
// what it plays and extra attribute text. That last text brings its own leading space, as the one
// with allowStop does, and is empty when there is nothing to add.
std::vector<Script> Scripts()
{
    // Events stand in order of time within a script, and several may share a moment, as the three
    // at 0 in BombardHit do. BrutalCombination puts two blows in one script: the shove at 0 with
    // its sound at 0.1, the blade at 0.4 with its sound at 0.5. The 0.4 is also the skill's
    // attackDelay at level 1 in skillTables.cpp.
    return {
        {"ArmorBreaker",
         "A heavy overhead blow that bites through armor.",
         false,
         {{"0", "animation", "attack2h", " allowStop=\"true\""},
          {"0.2", "sound", "swing", ""},
          {"0.3", "particleSystem", kSparks, " playAt=\"target\""}}},
        {"ArmorBreakEffect",
         "Sparks off the cracked armor while it stays weakened.",
         true,
         {{"0", "particleSystem", kSparks, ""}}},
        {"KneecapBuster",
         "A low sweep at the legs.",
         false,
         {{"0", "animation", "attack1h", " allowStop=\"true\""},
          {"0.2", "sound", "swing", ""},
          {"0.3", "particleSystem", kBlood, " playAt=\"target\""}}},
        {"KneecapBusterEffect", "The hurt leg drags in the dust.", true, {{"0", "particleSystem", kDust, ""}}},
        {"BrutalCombination",
         "A shield shove, then a swing of the blade.",
         false,
         {{"0", "animation", "attack1h", " allowStop=\"true\""},
          {"0.1", "sound", "hitMetal", ""},
          {"0.4", "animation", "attack2h", " allowStop=\"true\""},
          {"0.5", "sound", "swing", ""}}},
        {"BullrushMove",
         "The charge: a headlong run that throws up dust.",
         true,
         {{"0", "animation", "run", ""}, {"0", "particleSystem", kDust, ""}}},
        {"BullrushHit",
         "The charge crashes into its target.",
         false,
         {{"0", "animation", "attack2h", " allowStop=\"true\""},
          {"0", "sound", "hitMetal", ""},
          {"0", "particleSystem", kDebris, " playAt=\"target\""}}},
        {"BullrushBrush", "Thrown aside by a passing charge.", false, {{"0", "animation", "hit", ""}}},
        {"BerserkerFury",
         "A roar that starts the fury.",
         false,
         {{"0", "animation", "cast", " allowStop=\"true\""}, {"0.2", "sound", "cast", ""}}},
        {"BerserkerFuryEffect",
         "Red rage round the Seeker while the fury lasts.",
         true,
         {{"0", "particleSystem", kDark, ""}}},
        {"Taunt",
         "A shout and a rattle of the shield.",
         false,
         {{"0", "animation", "cast", " allowStop=\"true\""}, {"0.2", "sound", "hitMetal", ""}}},
        {"StickyBomb",
         "An underarm throw of the bomb.",
         false,
         {{"0", "animation", "cast", " allowStop=\"true\""}, {"0.2", "sound", "swing", ""}}},
        {"StickyBombEffect", "The fuse fizzes on the bomb's bearer.", true, {{"0", "particleSystem", kSparks, ""}}},
        {"StickyBombDetonate",
         "The bomb bursts.",
         false,
         {{"0", "particleSystem", "data/particles/explosion.xml", ""}, {"0", "sound", "hitMetal", ""}}},
        {"Bombard",
         "The Seeker plants its feet and readies the barrage.",
         false,
         {{"0", "animation", "cast", " allowStop=\"true\""}, {"0.3", "sound", "cast", ""}}},
        {"BombardIdle",
         "Rooted while the barrage lasts: dust at the Seeker's feet.",
         true,
         {{"0", "animation", "idle", ""}, {"0", "particleSystem", kDust, ""}}},
        {"BombardFire",
         "One shell leaves for its point.",
         false,
         {{"0", "animation", "shoot", " allowStop=\"true\""}, {"0", "sound", "swing", ""}}},
        {"BombardHit",
         "A shell bursts on its point.",
         false,
         {{"0", "particleSystem", "data/particles/explosion.xml", " playAt=\"target\""},
          {"0", "particleSystem", kDebris, " playAt=\"target\""},
          {"0", "sound", "hitMetal", ""}}},
        {"FragMine",
         "The Seeker kneels and buries a mine.",
         false,
         {{"0", "animation", "cast", " allowStop=\"true\""}, {"0.5", "particleSystem", kDust, " playAt=\"target\""}}},
        {"MithralJaws",
         "The Seeker kneels and sets the jaws.",
         false,
         {{"0", "animation", "cast", " allowStop=\"true\""}, {"0.6", "sound", "hitMetal", ""}}},
        {"MithralJawsEffect", "Caught: blood round the jaws' teeth.", true, {{"0", "particleSystem", kBlood, ""}}},
        {"MithralJawsBreak",
         "Torn free of the jaws: blood and dust where the teeth let go.",
         false,
         {{"0", "particleSystem", kBlood, ""}, {"0", "particleSystem", kDust, ""}}},
        {"TauntedEffect",
         "The taunted creature burns to go for its taunter.",
         true,
         {{"0", "particleSystem", kImpact, ""}}},
    };
}

// The humanoid skeleton with the Seeker's scripts in its map. The Seeker
// swings its blade; the bow of its second weapon set still shoots through
// "AttackProjectile".
std::string SkeletonText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<!-- Made by makeSeekerContent: the blade-and-bow humanoid skeleton with the Seeker's skill "
                       "scripts. -->\n<skeletonFile>\n";
    text += HumanoidRig::SkeletonAndAnimationLines();
    // A std::string and not a bare literal, because the joins below begin with a literal and two
    // literals cannot be added.
    const std::string scripts = "data/animationScripts/humanoid/";
    // Opens the map that the return statement closes, so further map lines must be added between
    // the two. The unarmed and default entries name the same script, so Attack swings alike for
    // both.
    text += "  <animationScriptMap>\n    <Attack>\n      <unarmed><variation animationScript=\"" + scripts +
            "attack1h.xml\"/></unarmed>\n      <default><variation animationScript=\"" + scripts +
            "attack1h.xml\"/></default>\n    </Attack>\n    <AttackProjectile><default><variation animationScript=\"" +
            scripts + "attackProjectile.xml\"/></default></AttackProjectile>\n";
    text += ContentClassScripts::ScriptMapLines(kScriptFolder, Scripts());
    text += ContentEmotes::ScriptMapLines();
    return text + "  </animationScriptMap>\n</skeletonFile>\n";
}
} // namespace

std::vector<const char*> ScriptNames()
{
    // The list is gone once this returns, so the names must point to text that outlives it, as
    // string literals do.
    return ContentClassScripts::Names(Scripts());
}

std::vector<ContentFiles::OutputFile> MakeAll()
{
    std::vector<ContentFiles::OutputFile> all;
    ContentClassScripts::AddScriptFiles(all, kScriptFolder, "makeSeekerContent", Scripts());
    // Must be the skeleton file the Seeker's creature uses, since only this one gets the Seeker's
    // map lines here.
    all.push_back({"data/creatures/humanoid/skeleton_seeker.xml", ContentFiles::TextBytes(SkeletonText())});
    return all;
}
} // namespace ContentSeeker
