#pragma once

// The animation scripts a class's skills play, as the class content tools
// write them: one file per script under the class's folder, and the lines of
// the class's skeleton file that name them.

#include "tools/content/contentFiles.h"

#include <string>
#include <vector>

namespace ContentClassScripts
{
// One event of a script: time, type, name and any further attributes.
struct Event
{
    const char* time;
    const char* type;
    const char* name;
    const char* extra;
};

// One script: what it shows, whether it runs until it is stopped, and its
// events.
struct Script
{
    const char* name;
    const char* comment;
    bool lasting;
    std::vector<Event> events;
};

// The script's file, saying which tool made it.
std::string ScriptText(const char* tool, const Script& script);
// The skeleton file's script-map entries, one per script of the folder.
std::string ScriptMapLines(const char* folder, const std::vector<Script>& scripts);
std::vector<const char*> Names(const std::vector<Script>& scripts);
// Every script's file under the folder.
void AddScriptFiles(std::vector<ContentFiles::OutputFile>& all, const char* folder, const char* tool,
                    const std::vector<Script>& scripts);
} // namespace ContentClassScripts
