#pragma once

// The level objects of the game, made from code: their textures (painted
// from fixed seeds), their meshes (built with the mesh builder) and their
// object files. makeObjects writes them into the game folder; the tests make
// them again to check that the shipped files are current.

#include "tools/content/contentFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ContentObjects
{
using ContentFiles::OutputFile;

// Files of other engineers' shares that the objects use (fire, smoke and
// their sounds): an object names them only once they are shipped, so that
// no object file names a file that is not there.
struct SharedFiles
{
    bool mTorchFire = false;    // data/particles/torch_fire.xml
    bool mChimneySmoke = false; // data/particles/chimney_smoke.xml
    bool mLeafFall = false;     // data/particles/leaf_fall.xml
    bool mFireLoop = false;     // data/audio/ambient/fire_loop.ogg
    bool mWindLoop = false;     // data/audio/ambient/wind_loop.ogg
    bool mWaterLoop = false;    // data/audio/ambient/water_loop.ogg
    bool mBirds = false;        // data/audio/ambient/birds_1.ogg
};

// Every file of the objects: textures, meshes and object files, in a fixed
// order. False with the reason when a mesh does not encode.
bool MakeAll(const SharedFiles& shared, std::vector<OutputFile>& files, std::string& error);

// The shared files that are shipped now: update this when one lands (the
// reference walk of the tests fails while an object names a file that is
// not there, and the reproducibility test while the committed objects are
// older than this).
constexpr SharedFiles kShippedSharedFiles{.mTorchFire = true,
                                          .mChimneySmoke = true,
                                          .mLeafFall = true,
                                          .mFireLoop = true,
                                          .mWindLoop = true,
                                          .mWaterLoop = true,
                                          .mBirds = true};

// Which shared files a game folder holds (makeObjects reports the ones that
// are there but not used yet).
SharedFiles FindSharedFiles(const std::filesystem::path& gameFolder);

// The benchmarks write the objects and the level with this name.
bool WriteFiles(const std::filesystem::path& gameFolder, const std::vector<OutputFile>& files, std::string& error);
} // namespace ContentObjects
