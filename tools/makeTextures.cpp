// makeTextures <game folder>: paints the game's own textures (the system
// textures, the terrain's material atlas with its specular and bump maps, and
// the water ripples) into the game folder. The pictures come from fixed
// seeds, so running it again gives the same bytes; see tools/README.md.

#include "tools/textureSet.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: makeTextures <game folder>\n");
        return 2;
    }
    std::string error;
    if (!ContentTextures::WriteAll(argv[1], error))
    {
        fprintf(stderr, "makeTextures: %s\n", error.c_str());
        return 1;
    }
    printf("wrote the textures into %s\n", argv[1]);
    return 0;
}
