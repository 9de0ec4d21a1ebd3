#pragma once

#include "tools/content/contentFiles.h"

#include <functional>
#include <vector>

// Checks a content tool's set: made twice it gives the same files, written
// into a scratch game folder they read back as made, and every one of them
// equals the file committed under game/ (a changed generator needs its
// output committed). Each failure names the file and the tool.
void ExpectSameTwiceAndCommitted(const std::function<std::vector<ContentFiles::OutputFile>()>& make, const char* tool);
