#pragma once

// The game modes' own content: the settings of Deathmatch and Domination
// (with the four gods' blessings) and the texts the modes send the players.
// makeModes writes system/deathmatchSettings.xml,
// system/dominationSettings.xml and system/languages/en_modes.xml; the tests
// make them again to check that the shipped files are current.

#include "tools/content/contentFiles.h"

#include <vector>

namespace ContentModes
{
std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentModes
