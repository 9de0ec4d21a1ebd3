/*
 * Generates the Shadowblade's animation scripts and the humanoid skeleton file whose script map
 * names them. Scripts() is the one source: MakeAll passes it to AddScriptFiles for the files and,
 * through SkeletonText, to ScriptMapLines for the map, while ScriptNames() draws the bare names
 * from it. The same folder constant goes to both calls, which keeps the map's paths and the files'
 * places together. The basic attack is not in the list; it comes from the common humanoid scripts.
 */
#include "tools/content/shadowbladeContent.h"

#include "tools/content/classScripts.h"
#include "tools/content/emoteScriptSet.h"
#include "tools/content/humanoidRig.h"

#include <string>

namespace ContentShadowblade
{
namespace
{
// Ends in a slash, like a prefix that a file name can follow directly.
constexpr const char* kScriptFolder = "data/animationScripts/shadowblade/";

using ContentClassScripts::Event;
using ContentClassScripts::Script;

const char* const kDark = "data/particles/cast_dark.xml";
const char* const kDarkHit = "data/particles/impact_dark.xml";
const char* const kBlood = "data/particles/blood_hit.xml";
const char* const kSparks = "data/particles/spark_hit.xml";
const char* const kRune = "data/particles/ground_rune.xml";
const char* const kGlow = "data/particles/aura_glow.xml";
const char* const kDust = "data/particles/footstep_dust.xml";

// The opening event of each dagger blow below, CounterBlowEffect included, so a change to its
// animation or its allowStop reaches them all at once.
const Event kStab = {"0", "animation", "attackDual", " allowStop=\"true\""};
// The same for the scripts that start with a gesture: ShadowMeld, ShadowStep, CounterBlow and
// VeilOfDarkness.
const Event kCast = {"0", "animation", "cast", " allowStop=\"true\""};

// Returns a fresh list by value, with kStab and kCast copied in, so a caller may change its list
// without touching what the next call gets.
std::vector<Script> Scripts()
{
    // The six weapon skills from Backstab to ParalyzingPoison share one timing: the stab at 0, the
    // swing sound at 0.2 and a particle on the target at 0.3. What tells them apart is the
    // particle: blood for Backstab and Hamstring, sparks for DaggerStrike, the dark impact for the
    // three poisons. DaggerStrike also has damageTime=0.3 in skillTables.cpp, the moment its
    // sparks appear. NervePoisonEffect8 is NervePoisonEffect with the dark particles added to the
    // glow.
    return {
        {"Backstab",
         "Both daggers driven into the victim's back.",
         false,
         {kStab, {"0.2", "sound", "swing", ""}, {"0.3", "particleSystem", kBlood, " playAt=\"target\""}}},
        {"DaggerStrike",
         "A quick stab of the right dagger.",
         false,
         {kStab, {"0.2", "sound", "swing", ""}, {"0.3", "particleSystem", kSparks, " playAt=\"target\""}}},
        {"Hamstring",
         "A low cut at the victim's legs.",
         false,
         {kStab, {"0.2", "sound", "swing", ""}, {"0.3", "particleSystem", kBlood, " playAt=\"target\""}}},
        {"HamstringEffect",
         "Blood trails the hamstrung creature as it walks.",
         true,
         {{"0", "particleSystem", kBlood, ""}}},
        {"PoisonedStrike",
         "A stab with a blade wet with poison.",
         false,
         {kStab, {"0.2", "sound", "swing", ""}, {"0.3", "particleSystem", kDarkHit, " playAt=\"target\""}}},
        {"Poisoned", "A sickly glow round the poisoned creature.", true, {{"0", "particleSystem", kGlow, ""}}},
        {"NervePoison",
         "A stab that carries a numbing poison.",
         false,
         {kStab, {"0.2", "sound", "swing", ""}, {"0.3", "particleSystem", kDarkHit, " playAt=\"target\""}}},
        {"NervePoisonEffect", "The numbing poison slowing the creature.", true, {{"0", "particleSystem", kGlow, ""}}},
        {"NervePoisonEffect8",
         "The numbing poison, strong enough to hurt at every effort.",
         true,
         {{"0", "particleSystem", kGlow, ""}, {"0", "particleSystem", kDark, ""}}},
        {"NervePoisonOnAction",
         "The poison bites as the creature exerts itself.",
         false,
         {{"0", "particleSystem", kDarkHit, ""}}},
        {"ParalyzingPoison",
         "A stab that carries a poison of spasms.",
         false,
         {kStab, {"0.2", "sound", "swing", ""}, {"0.3", "particleSystem", kDarkHit, " playAt=\"target\""}}},
        {"ParalyzingPoisonEffect",
         "The poison of spasms working in the creature.",
         true,
         {{"0", "particleSystem", kGlow, ""}}},
        {"ParalyzingPoisonSpasm",
         "The creature seizes up.",
         false,
         {{"0", "animation", "hit", " allowStop=\"true\""}, {"0", "particleSystem", kSparks, ""}}},
        {"ShadowMeld",
         "The Shadowblade gathers the shadows round itself.",
         true,
         {kCast, {"0", "particleSystem", kDark, ""}, {"0.2", "sound", "cast", ""}}},
        {"ShadowMeldOut", "The shadows fall away from the Shadowblade.", false, {{"0", "particleSystem", kDark, ""}}},
        {"ShadowStep",
         "A crouch into the shadows before the step.",
         false,
         {kCast, {"0", "particleSystem", kDark, ""}, {"0.1", "sound", "cast", ""}}},
        {"ShadowStepComplete",
         "Shadow and dust where the Shadowblade comes out.",
         false,
         {{"0", "particleSystem", kDark, ""}, {"0", "particleSystem", kDust, ""}}},
        {"CounterBlow",
         "The Shadowblade waits, daggers raised, for a blow to turn.",
         true,
         {kCast, {"0", "particleSystem", kGlow, ""}}},
        {"CounterBlowEffect",
         "A slip round the attacker and a stab in its back.",
         false,
         {kStab, {"0", "particleSystem", kDark, ""}, {"0.1", "sound", "hitMetal", ""}}},
        {"VeilOfDarkness", "Hands thrown out to call the darkness down.", false, {kCast, {"0.2", "sound", "cast", ""}}},
        {"VeilOfDarknessArea",
         "Darkness over the ground while the veil lasts.",
         true,
         {{"0", "particleSystem", kRune, " playAt=\"target\""}, {"0", "particleSystem", kDark, " playAt=\"target\""}}},
        {"VeilOfDarknessEffect",
         "The darkness clinging to a creature it found.",
         true,
         {{"0", "particleSystem", kDark, ""}}},
    };
}

// The two-dagger humanoid skeleton with the Shadowblade's scripts in its map.
std::string SkeletonText()
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!-- Made by makeShadowbladeContent: the two-dagger humanoid skeleton with the Shadowblade's skill "
        "scripts. -->\n<skeletonFile>\n";
    text += HumanoidRig::SkeletonAndAnimationLines();
    // Kept as one string because the unarmed and the default entry take the very same line; the
    // two cannot drift apart.
    const std::string attack = "<variation animationScript=\"data/animationScripts/humanoid/attackDual.xml\"/>";
    text += "  <animationScriptMap>\n    <Attack>\n      <unarmed>" + attack + "</unarmed>\n      <default>" + attack +
            "</default>\n    </Attack>\n";
    // The class scripts and the emotes have to be added while the animationScriptMap element is
    // still open; the return statement closes it and then the file.
    text += ContentClassScripts::ScriptMapLines(kScriptFolder, Scripts());
    text += ContentEmotes::ScriptMapLines();
    return text + "  </animationScriptMap>\n</skeletonFile>\n";
}
} // namespace

std::vector<const char*> ScriptNames()
{
    // Hands out plain pointers while the list itself ends with this call, which works for names
    // that are string literals.
    return ContentClassScripts::Names(Scripts());
}

std::vector<ContentFiles::OutputFile> MakeAll()
{
    std::vector<ContentFiles::OutputFile> all;
    ContentClassScripts::AddScriptFiles(all, kScriptFolder, "makeShadowbladeContent", Scripts());
    // Added after the scripts it refers to; both halves are made in the same run, so a renamed
    // script changes its file and its map line together.
    all.push_back({"data/creatures/humanoid/skeleton_shadowblade.xml", ContentFiles::TextBytes(SkeletonText())});
    return all;
}
} // namespace ContentShadowblade
