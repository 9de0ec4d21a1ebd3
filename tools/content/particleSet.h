#pragma once

// The game's particle effects, made from code: the textures they draw with,
// the small meshes of the mesh and morphing-mesh kinds, and the particle
// system files themselves, written from short descriptions below. Every
// output is a function of fixed seeds, so making them again gives the same
// bytes. makeParticles writes them into the game folder; the tests make them
// again to check that the shipped files are current.

#include "tools/content/contentFiles.h"

#include <vector>

namespace ContentParticles
{
using ContentFiles::OutputFile;

std::vector<OutputFile> MakeAll();
} // namespace ContentParticles
