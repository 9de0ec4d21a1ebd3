/*
 * Turns one table of gestures into script files, a list of names and the map entries that point at
 * those files. ScriptNames, ScriptMapLines and MakeAll each rebuild the table through Scripts, so
 * a new row reaches all three, and no state is kept between calls. Files and map entries both take
 * their paths from ScriptPath, which keeps them in agreement.
 */
#include "tools/content/emoteScriptSet.h"

#include <cctype>
#include <string>

namespace ContentEmotes
{
namespace
{
using ContentFiles::OutputFile;
using ContentFiles::TextBytes;

struct Script
{
    // Becomes a file name in ScriptPath and an XML element name in ScriptMapLines, so it can hold
    // no space and cannot start with a digit.
    const char* mName;
    // Pasted unescaped into an XML comment, so it must not contain a double hyphen.
    const char* mWhat;
    const char* mEvents;
};

// The animation events stop when the creature moves, so a gesture never
// holds a player back.
std::vector<Script> Scripts()
{
    return {
        {"Wave", "A greeting: both hands come up and out, and a spark of light goes with them.",
         "\t<event time=\"0\" type=\"animation\" name=\"cast\" allowStop=\"true\"/>\n"
         "\t<event time=\"0.35\" type=\"particleSystem\" name=\"data/particles/spark_hit.xml\"/>\n"},
        {"Point", "Look there: the arm goes out straight ahead, a spark at its end.",
         "\t<event time=\"0\" type=\"animation\" name=\"shoot\" allowStop=\"true\"/>\n"
         "\t<event time=\"0.4\" type=\"particleSystem\" name=\"data/particles/spark_hit.xml\"/>\n"},
        {"Cheer", "A cheer: both arms thrown up over the head as light rains down.",
         "\t<event time=\"0\" type=\"animation\" name=\"attack2h\" allowStop=\"true\"/>\n"
         "\t<event time=\"0.3\" type=\"particleSystem\" name=\"data/particles/cast_light.xml\"/>\n"
         "\t<event time=\"0.5\" type=\"particleSystem\" name=\"data/particles/heal.xml\"/>\n"},
    };
}

std::string ScriptText(const Script& script)
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Made by makeEmotes. ") + script.mWhat +
           " -->\n<animationScript>\n" + script.mEvents + "</animationScript>\n";
}
} // namespace

std::string ScriptPath(const char* name)
{
    std::string file = name;
    // Wave becomes data/animationScripts/emotes/wave.xml. Without the cast, a negative char would
    // be undefined behaviour in tolower.
    file[0] = char(std::tolower(static_cast<unsigned char>(file[0])));
    return "data/animationScripts/emotes/" + file + ".xml";
}

std::vector<const char*> ScriptNames()
{
    // These pointers outlive the temporary table because they point at string literals; text owned
    // by a row would dangle.
    std::vector<const char*> names;
    for (const Script& script : Scripts())
        names.push_back(script.mName);
    return names;
}

std::string ScriptMapLines()
{
    std::string text;
    for (const Script& script : Scripts())
        text += std::string("    <") + script.mName + "><default><variation animationScript=\"" +
                ScriptPath(script.mName) + "\"/></default></" + script.mName + ">\n";
    return text;
}

std::vector<OutputFile> MakeAll()
{
    std::vector<OutputFile> files;
    for (const Script& script : Scripts())
        files.push_back({ScriptPath(script.mName), TextBytes(ScriptText(script))});
    return files;
}
} // namespace ContentEmotes
