#pragma once

// The bots a game server fills its teams with: data/bots.xml, one "bot"
// element per bot with its class, identity, experience, rating, name and
// skills. makeBots writes it; the tests make it again to check that the
// shipped file is current.

#include "tools/content/contentFiles.h"

#include <vector>

namespace ContentBots
{
using ContentFiles::OutputFile;

std::vector<OutputFile> MakeAll();
} // namespace ContentBots
