#pragma once

#include <filesystem>

// Makes an empty game folder for the running test (game_<test name> in the
// process's scratch folder), with the given subfolder inside it, and makes it
// the storage root. Returns its path.
std::filesystem::path MakeScratchGameFolder(const char* subfolder);
// A folder of the test's own (under the current one, named after the test
// with the prefix) that reads the shipped data, levels and system files and
// keeps its own empty localCharacters/, made the storage root. Characters a
// test makes never reach the shipped game folder.
std::filesystem::path MakeScratchFolderOverShippedGame(const char* prefix);
