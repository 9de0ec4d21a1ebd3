#pragma once

#include "tools/content/contentFiles.h"

#include <vector>

// The Templar's own content: the animation scripts its skills play
// (data/animationScripts/templar/) and its skeleton file, the one-handed
// humanoid skeleton whose script map names them
// (data/creatures/humanoid/skeleton_templar.xml).
namespace ContentTemplar
{
// Every script name the Templar's skills and their effects play.
std::vector<const char*> ScriptNames();

std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentTemplar
