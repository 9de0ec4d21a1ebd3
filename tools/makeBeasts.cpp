// makeBeasts <game folder>: makes the four-legged creatures and the traps
// (skeletons, animations, skinned meshes and their textures) into the game
// folder. Everything comes from fixed numbers and seeds, so running it again
// gives the same bytes; see tools/README.md.

#include "tools/beastSet.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: makeBeasts <game folder>\n");
        return 2;
    }
    std::string error;
    if (!ContentBeasts::WriteAll(argv[1], error))
    {
        fprintf(stderr, "makeBeasts: %s\n", error.c_str());
        return 1;
    }
    printf("wrote the beasts and traps into %s\n", argv[1]);
    return 0;
}
