#pragma once

// The scripts of the hindrances any fighter can suffer, whoever causes them:
// stuns, dazes, knock-downs, burning, bleeding, a crippled leg, a dodged
// blow, being brushed aside by a charge and a poison's spasms, and the marks
// a move click leaves on the ground. makeEffectScripts writes
// data/animationScripts/effects/*.xml; every creature finds them through data/creatures/commonAnimationScriptMap.xml (a
// beast's own map can give it its own). The tests make them again to check that the shipped files are current.

#include "tools/content/contentFiles.h"

#include <string>
#include <vector>

namespace ContentEffectScripts
{
// The scripts' names, as the effects play them, and each one's file.
std::vector<const char*> ScriptNames();
std::string ScriptPath(const char* name);

std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentEffectScripts
