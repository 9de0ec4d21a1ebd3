#pragma once

#include <filesystem>

// Makes an empty game folder for the running test (game_<test name> in the
// process's scratch folder), with the given subfolder inside it, and makes it
// the storage root. Returns its path.
std::filesystem::path MakeScratchGameFolder(const char* subfolder);
