#pragma once

#include "tools/content/contentFiles.h"

#include <vector>

// The Seeker's own content: the animation scripts its skills play
// (data/animationScripts/seeker/) and its skeleton file, the blade-and-bow
// humanoid skeleton whose script map names them
// (data/creatures/humanoid/skeleton_seeker.xml).
namespace ContentSeeker
{
// Every script name the Seeker's skills and their effects play.
std::vector<const char*> ScriptNames();

std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentSeeker
