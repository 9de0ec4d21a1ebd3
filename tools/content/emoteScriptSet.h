#pragma once

// The gestures a player may ask its creature to make: a wave, a point and a
// cheer. makeEmotes writes data/animationScripts/emotes/*.xml; every
// humanoid skeleton's script map names them (ScriptMapLines, written by the
// makers of those skeletons), and the server plays them on a client's
// request. Beasts have none: they lack the arms to make them. They move the humanoid
// rig with the animations it already has and add a little light, so every
// class makes them alike. The tests make them again to check that the
// shipped files are current.

#include "tools/content/contentFiles.h"

#include <string>
#include <vector>

namespace ContentEmotes
{
// The scripts' names, as the clients ask for them, and each one's file.
std::vector<const char*> ScriptNames();
std::string ScriptPath(const char* name);

// The script map's entries of the gestures, one line each.
std::string ScriptMapLines();

std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentEmotes
