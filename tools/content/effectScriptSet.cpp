#include "tools/content/effectScriptSet.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace ContentEffectScripts
{
namespace
{
using ContentFiles::OutputFile;
using ContentFiles::TextBytes;

std::string Particles(double time, const char* file, const char* extra = "")
{
    char line[200];
    snprintf(line, sizeof(line), "\t<event time=\"%g\" type=\"particleSystem\" name=\"data/particles/%s\"%s/>\n", time,
             file, extra);
    return line;
}

// A one-shot particle effect again and again while the hindrance lasts: the
// script runs until its effect stops it, so the bursts stop with it. No
// particle system of ours burns or bleeds on its own while following its
// creature, hence the repeats.
std::string Every(double first, double step, double last, const char* file)
{
    std::string events;
    for (int i = 0; first + i * step <= last + 1e-6; ++i)
        events += Particles(first + i * step, file);
    return events;
}

struct Script
{
    const char* mName;
    const char* mWhat;
    // True for a script that lasts until its effect stops it.
    bool mLasting;
    std::string mEvents;
};

// Every creature gets them, beasts and traps too, so they show particles
// only: no animation that a beast or a trap lacks.
std::vector<Script> Scripts()
{
    return {
        {"Stunned", "Stunned: a jolt, and sparks fly round the head until it passes.", true,
         Particles(0, "impact_light.xml") + Every(0, 0.6, 6.0, "spark_hit.xml")},
        {"DazedEffect", "Dazed: a blow of dark, and now and then a spark while the head clears.", true,
         Particles(0, "impact_dark.xml") + Every(0.9, 0.9, 6.3, "spark_hit.xml")},
        {"KnockdownEffect", "Knocked down: a blow, and dust where the creature hits the ground.", true,
         Particles(0, "impact_light.xml") + Particles(0.3, "footstep_dust.xml") + Particles(0.5, "rock_debris.xml")},
        {"Burning", "Burning: sparks and embers keep flying from the creature while it burns.", true,
         Particles(0, "impact_light.xml") + Every(0, 0.4, 8.0, "spark_hit.xml")},
        {"BleedEffect", "Bleeding: blood runs from the wound while it is open.", true,
         Every(0, 0.8, 12.0, "blood_hit.xml")},
        {"BleedOnAction", "A bleeding creature acts and the wound gushes.", false, Particles(0, "blood_hit.xml")},
        {"Crippled", "A crippling shot: a dark blow at the legs.", false,
         Particles(0, "impact_dark.xml") + Particles(0.1, "footstep_dust.xml")},
        {"Dodge", "A blow dodged: dust kicked up by the side-step.", false, Particles(0, "footstep_dust.xml")},
        // Brushed aside by a charging Seeker, and the spasms of a paralysing
        // poison, on any creature (the Seeker and the Shadowblade have their
        // own, with a flinch).
        {"BullrushBrush", "Brushed aside by a charge: sparks and dust.", false,
         Particles(0, "spark_hit.xml") + Particles(0, "footstep_dust.xml")},
        {"ParalyzingPoisonSpasm", "A spasm of the paralysing poison: a dark jolt.", false,
         Particles(0, "impact_dark.xml") + Particles(0, "spark_hit.xml")},
        // The marks of a move click, laid where the game input aims the
        // script (the clicked point) rather than at the creature's feet.
        {"WalkTo", "A move click: a gold ring closing in on the point the creature was sent to.", false,
         Particles(0, "walk_marker.xml", " playAt=\"target\"")},
        {"InvalidWalkTo", "A move click on ground the creature cannot reach: a red ring there.", false,
         Particles(0, "walk_invalid.xml", " playAt=\"target\"")},
    };
}

std::string ScriptText(const Script& script)
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Made by makeEffectScripts. ") + script.mWhat +
           " -->\n<animationScript" + (script.mLasting ? " loop=\"0\"" : "") + ">\n" + script.mEvents +
           "</animationScript>\n";
}
} // namespace

std::string ScriptPath(const char* name)
{
    std::string file = name;
    file[0] = char(std::tolower(static_cast<unsigned char>(file[0])));
    return "data/animationScripts/effects/" + file + ".xml";
}

std::vector<const char*> ScriptNames()
{
    std::vector<const char*> names;
    for (const Script& script : Scripts())
        names.push_back(script.mName);
    return names;
}

std::vector<OutputFile> MakeAll()
{
    std::vector<OutputFile> files;
    for (const Script& script : Scripts())
        files.push_back({ScriptPath(script.mName), TextBytes(ScriptText(script))});
    return files;
}
} // namespace ContentEffectScripts
