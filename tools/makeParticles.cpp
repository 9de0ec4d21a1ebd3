// makeParticles <game folder>: makes the game's particle effects (their
// textures, the meshes of the mesh particles and the particle-system files)
// in the game folder. Everything comes from code and fixed seeds, so running
// it again gives the same bytes; see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/particleSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeParticles", "the particle effects", ContentParticles::MakeAll);
}
