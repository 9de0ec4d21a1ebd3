#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The files of a level as the editor makes and saves them.

// Writes a level file so that a crash never leaves it half written: the
// bytes go to a temporary file beside it, which then replaces the file in
// one rename. False, with a log line, when any step fails; the old file is
// then untouched.
bool WriteLevelFileSafely(const char* path, const void* bytes, size_t length);

// What the new-level window asks for, checked: a name of letters, digits,
// blanks, '_' and '-' (at most kMaxNewLevelName characters, not starting or
// ending with a blank) that no level has yet, and sizes of 256 to 2048 world
// units in steps of 16 for both axes.
struct NewLevelRequest
{
    static constexpr unsigned kMaxNewLevelName = 18;
    static constexpr int kMinSize = 256;
    static constexpr int kMaxSize = 2048;

    std::string mName;
    uint32_t mPatchesX = 0;
    uint32_t mPatchesZ = 0;
    // The text the window shows when the request is refused.
    std::string mError;

    // Reads the three inputs' texts; false with mError set when refused.
    bool Check(const char* name, const char* sizeX, const char* sizeZ);
};

bool IsValidNewLevelName(const char* name);
// Whether levels/<name> exists already (as a folder or a file).
bool LevelExists(const char* name);

// The bytes of a flat height map of the older layout: every height 0,
// material 0 and colour index 255 (1036 + 400 bytes a patch).
void BuildNewHeightMap(uint32_t patchesX, uint32_t patchesZ, std::string& bytes);
// Makes levels/<name>/ with the flat height map and a world.xml of a
// daylight sky without water and nothing placed yet.
// False, with a log line, when the folder or a file cannot be written.
bool CreateNewLevel(const char* name, uint32_t patchesX, uint32_t patchesZ);
