/*
 * Builds a set of animation script files in memory from one constant table of short descriptions.
 * MakeAll turns each row into a path and the bytes of an XML text, while ScriptNames hands out the
 * same rows' names, split by whether they belong to humanoids only. Both read the same table, so a
 * row added there shows up in the files and in one of the two name lists without further work.
 * Nothing here changes state, so the functions can be called in any order and give the same result
 * each time.
 */
#include "tools/content/prowlerSet.h"

#include <cctype>
#include <string>

namespace ContentProwler
{
namespace
{
using ContentFiles::OutputFile;
using ContentFiles::TextBytes;

// Rows of kScripts fill these fields by position, so reordering them or inserting one means
// changing every row. The last field has a default, which lets most rows leave it out.
struct Script
{
    // ScriptPath lowers the first letter for the file, so two names that differ only in that
    // letter's case would share one path.
    const char* mName; // the script's name on every creature, and its file
    // Ends up inside an XML comment, unescaped, so it must not contain a double hyphen.
    const char* mWhat;
    // When true, the root element gets a loop attribute; when false, the attribute is left out
    // altogether.
    bool mLoops;
    // Ready-made XML copied as it stands into the root element. Each event carries its own tab and
    // closing newline, which keeps the end tag on a line of its own.
    const char* mEvents;
    // A base script of a stance: it plays the humanoid's cycles, so only the
    // humanoid skeletons' maps name it.
    bool mHumanoid = false;
};

// The scripts of one-off moments show particles only, since they are found
// through the map that beasts share as well: the companion and any victim can
// play them. The stances' base scripts keep the humanoid's cycles.
const Script kScripts[] = {
    {"CallCompanion", "A call to the companion: a rune at the Prowler's feet.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/ground_rune.xml\"/>\n"},
    {"Called", "The companion arrives in a puff of dust.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/footstep_dust.xml\"/>\n"},
    {"Dismissed", "The companion leaves in a puff of dust.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/footstep_dust.xml\"/>\n"},
    {"Sacrifice", "The Prowler sends the companion off.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/cast_dark.xml\"/>\n"},
    {"SacrificeProjectile", "The companion's leap strikes home.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/impact_dark.xml\"/>\n"},
    {"Shriek", "A piercing cry: a dark ring spreads.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/impact_dark.xml\"/>\n"},
    {"ShriekEffect", "Silenced: a dim glow for as long as it lasts.", true,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/aura_glow.xml\"/>\n"},
    {"AimedShot", "Drawing the heavy arrow.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/cast_light.xml\"/>\n"},
    {"AimedShotProjectile", "The heavy arrow strikes.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/spark_hit.xml\"/>\n"},
    {"Entangle", "Readying the net.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/cast_light.xml\"/>\n"},
    {"EntangleProjectile", "The net flies.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/leaf_fall.xml\"/>\n"},
    {"EntangleEffect", "Caught in the net: leaves cling while it lasts.", true,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/leaf_fall.xml\"/>\n"},
    {"Multishot", "A spread of arrows leaves the bow.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/spark_hit.xml\"/>\n"},
    {"MultishotHit", "An arrow of the spread strikes.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/blood_hit.xml\"/>\n"},
    {"SuppressiveFire", "Volleys rain on the area.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/rock_debris.xml\"/>\n"},
    {"SuppressiveFireIdle", "Crouched and firing, held in place.", true,
     "\t<event time=\"0\" type=\"cycle\" name=\"idle\"/>\n", true},
    {"SuppressedEffect", "Pinned down: dust kicked up around the feet.", true,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/footstep_dust.xml\"/>\n"},
    {"Prowl", "Taking the shooting stance.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/cast_dark.xml\"/>\n"},
    {"IdleProwl", "Standing in the shooting stance.", true, "\t<event time=\"0\" type=\"cycle\" name=\"idle\"/>\n",
     true},
    {"MoveProwl", "Stalking in the shooting stance.", true,
     "\t<event time=\"0\" type=\"cycle\" name=\"walk\"/>\n"
     "\t<event time=\"0.1\" type=\"sound\" name=\"footstep\" replayDelay=\"0.4\" range=\"16\"/>\n",
     true},
    {"Scout", "Setting off at a run.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/footstep_dust.xml\"/>\n"},
    {"ScoutEffect", "Travelling light: a faint glow while it lasts.", true,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/aura_glow.xml\"/>\n"},
    {"ScoutMove", "Running in the travelling stance.", true,
     "\t<event time=\"0\" type=\"cycle\" name=\"run\"/>\n"
     "\t<event time=\"0.1\" type=\"sound\" name=\"footstep\" replayDelay=\"0.2\" range=\"24\"/>\n",
     true},
    {"Reinvigorate", "Calling up fresh strength.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/cast_light.xml\"/>\n"},
    {"Reinvigorated", "Fresh strength arrives.", false,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/heal.xml\"/>\n"},
    {"ReinvigorateEffect", "Reinvigorated: a warm glow while it lasts.", true,
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/aura_glow.xml\"/>\n"},
};

// Starting from a std::string makes each + join text; two bare literals could not be added. For
// ScoutMove the root element gets the loop attribute, followed by the cycle event and the footstep
// event in the order the row gives them.
std::string ScriptText(const Script& script)
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Made by makeProwler. ") + script.mWhat +
           " -->\n<animationScript" + (script.mLoops ? " loop=\"0\"" : "") + ">\n" + script.mEvents +
           "</animationScript>\n";
}
} // namespace

// The name must not be null. CallCompanion becomes
// data/animationScripts/prowler/callCompanion.xml: only the first letter changes, and inner
// capitals stay.
std::string ScriptPath(const char* name)
{
    std::string file = name;
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast.
    file[0] = char(std::tolower(static_cast<unsigned char>(file[0])));
    return "data/animationScripts/prowler/" + file + ".xml";
}

// Passing true gives the four stance scripts, such as IdleProwl, and false gives all the others,
// so the two calls together cover the table with no overlap. Names keep the table's order.
std::vector<const char*> ScriptNames(bool humanoid)
{
    std::vector<const char*> names;
    for (const Script& script : kScripts)
    {
        if (script.mHumanoid == humanoid)
        {
            // The pointers refer to string literals, so they stay valid after the call and the
            // caller must not free them.
            names.push_back(script.mName);
        }
    }
    return names;
}

// One file per row, humanoid or not, in table order. Path and text come from the same row, so a
// name from ScriptNames passed to ScriptPath gives the path of a file made here.
std::vector<OutputFile> MakeAll()
{
    std::vector<OutputFile> files;
    for (const Script& script : kScripts)
    {
        files.push_back({ScriptPath(script.mName), TextBytes(ScriptText(script))});
    }
    return files;
}
} // namespace ContentProwler
