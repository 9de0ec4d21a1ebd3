#pragma once

// The tutorial's own content: system/tutorialSettings.xml (its steps, the
// places of everything it brings in, its relic), the texts of its box, and
// data/objects/pillarOfLight_01.cmp, the marker it puts over what the
// player should look at. makeModes writes them with the other modes'
// content; the level itself is levels/tutorial/ of makeLevel.

#include "tools/content/contentFiles.h"

#include <string>
#include <utility>
#include <vector>

namespace ContentTutorial
{
std::string SettingsXml();
// Language id and English text of every text the tutorial shows.
std::vector<std::pair<std::string, std::string>> Texts();
std::string PillarObject();

std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentTutorial
