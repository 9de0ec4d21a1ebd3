#pragma once

// The characters of the offline account: localCharacters/<name>.xml, one of
// each class, so that a fresh game folder can be played without a master
// server. makeLocalCharacters writes them; the tests make them again to
// check that the shipped files are current.

#include "tools/content/contentFiles.h"

#include <vector>

namespace ContentLocalCharacters
{
using ContentFiles::OutputFile;

std::vector<OutputFile> MakeAll();
} // namespace ContentLocalCharacters
