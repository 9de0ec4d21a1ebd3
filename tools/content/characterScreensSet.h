#pragma once

// The texts behind the character screens: system/playableClasses.xml (the
// classes a player may create, each with its skills and ready-made builds)
// and system/credits.xml (the people who make this game).

#include "tools/content/contentFiles.h"

#include <vector>

namespace ContentCharacterScreens
{
std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentCharacterScreens
