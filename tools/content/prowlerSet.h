#pragma once

// The Prowler's own content: the animation scripts its skills play on the
// Prowler, its companion and their victims. makeProwler writes
// data/animationScripts/prowler/*.xml; every creature finds the scripts
// through data/creatures/commonAnimationScriptMap.xml. The tests make them
// again to check that the shipped files are current.

#include "tools/content/contentFiles.h"

#include <string>
#include <vector>

namespace ContentProwler
{
// The scripts' names, as the skills play them, and each one's file: those
// every creature finds through the common map, or (humanoid) the stances'
// base scripts that the humanoid skeletons' maps name.
std::vector<const char*> ScriptNames(bool humanoid = false);
std::string ScriptPath(const char* name);

std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentProwler
