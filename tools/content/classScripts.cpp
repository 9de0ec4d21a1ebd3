/*
 * Turns tables of scripts into XML files and into the skeleton file's lines that point at them.
 * All text is pasted in unescaped.
 */
#include "tools/content/classScripts.h"

namespace ContentClassScripts
{
std::string ScriptText(const char* tool, const Script& script)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Made by " + std::string(tool) + ": " +
                       script.comment + " -->\n<animationScript" + (script.lasting ? " loop=\"0\"" : "") + ">\n";
    for (const Event& event : script.events)
    {
        // The extra text follows the closing quote of the name directly, so it must be empty or
        // begin with a space.
        text += "\t<event time=\"" + std::string(event.time) + "\" type=\"" + event.type + "\" name=\"" + event.name +
                "\"" + event.extra + "/>\n";
    }
    return text + "</animationScript>\n";
}

std::string ScriptMapLines(const char* folder, const std::vector<Script>& scripts)
{
    std::string text;
    for (const Script& script : scripts)
    {
        // The name serves as both element name and file name, so it must be valid as both. The
        // folder must end in a slash, as in AddScriptFiles.
        text += "    <" + std::string(script.name) + "><default><variation animationScript=\"" + folder + script.name +
                ".xml\"/></default></" + script.name + ">\n";
    }
    return text;
}

// Copies the pointers and not the text, which must outlive the list.
std::vector<const char*> Names(const std::vector<Script>& scripts)
{
    std::vector<const char*> names;
    for (const Script& script : scripts)
    {
        names.push_back(script.name);
    }
    return names;
}

void AddScriptFiles(std::vector<ContentFiles::OutputFile>& all, const char* folder, const char* tool,
                    const std::vector<Script>& scripts)
{
    for (const Script& script : scripts)
    {
        all.push_back({std::string(folder) + script.name + ".xml", ContentFiles::TextBytes(ScriptText(tool, script))});
    }
}
} // namespace ContentClassScripts
