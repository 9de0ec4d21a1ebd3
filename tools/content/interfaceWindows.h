#pragma once

// The in-game windows' own files, made from code: the table of hints the
// HUD shows once each, system/tutorialPopups.xml (headline and content are
// language keys of en.xml), and the two looks of a tab's label,
// system/tabActive.xml and system/tabInactive.xml, drawn from cells of the
// HUD sheet.

#include "tools/content/contentFiles.h"

#include <vector>

namespace ContentInterfaceWindows
{
std::vector<ContentFiles::OutputFile> MakeAll();
} // namespace ContentInterfaceWindows
