#pragma once

#include "tools/content/contentFiles.h"

#include <vector>

// The Shadowblade's own content: the animation scripts its skills play
// (data/animationScripts/shadowblade/) and its skeleton file, the one-handed
// humanoid skeleton whose script map names them
// (data/creatures/humanoid/skeleton_shadowblade.xml).
namespace ContentShadowblade
{
// Every script name the Shadowblade's skills and their effects play.
std::vector<const char*> ScriptNames();

std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentShadowblade
