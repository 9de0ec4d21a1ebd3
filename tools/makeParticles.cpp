// makeParticles <game folder>: makes the game's particle effects (their
// textures, the meshes of the mesh particles and the particle-system files)
// in the game folder. Everything comes from code and fixed seeds, so running
// it again gives the same bytes; see tools/README.md.

#include "tools/particleSet.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: makeParticles <game folder>\n");
        return 2;
    }
    std::string error;
    if (!ContentParticles::WriteAll(argv[1], error))
    {
        fprintf(stderr, "makeParticles: %s\n", error.c_str());
        return 1;
    }
    printf("wrote the particle effects into %s\n", argv[1]);
    return 0;
}
