#pragma once

// The game modes' own content: the settings of Deathmatch and Domination
// (with the four gods' blessings), the texts the modes send the players and
// the animation scripts they play on the fighters. makeModes writes
// system/deathmatchSettings.xml, system/dominationSettings.xml,
// system/languages/en_modes.xml and data/animationScripts/modes/*.xml, and
// the tutorial's settings and marker (tools/content/tutorialSet.h); the
// creatures find the scripts through
// data/creatures/commonAnimationScriptMap.xml. The tests make them again to
// check that the shipped files are current.

#include "tools/content/contentFiles.h"

#include <string>
#include <vector>

namespace ContentModes
{
// The scripts' names, as the modes play them, and each one's file.
std::vector<const char*> ScriptNames();
std::string ScriptPath(const char* name);

std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentModes
