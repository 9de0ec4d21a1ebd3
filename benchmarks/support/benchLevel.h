#pragma once

// A generated level for the benchmarks that load one.

#include <cstdint>

// Writes levels/<name> into the current folder: a height map of patches x
// patches terrain patches, a walkability image of its size and a world.xml
// placing the given number of one small object, written to objectFile (a
// path in the same folder).
void MakeBenchLevel(const char* name, uint32_t patches, int objects, const char* objectFile);
