// makeCreatures <game folder>: writes the humanoid creatures' skeleton,
// animations, body meshes and textures and the weapon meshes and texture
// (tools/creatureSet.h lists them) into the game folder.

#include "tools/creatureSet.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: makeCreatures <game folder>\n");
        return 2;
    }
    std::string error;
    if (!ContentCreatures::WriteAll(argv[1], error))
    {
        std::fprintf(stderr, "makeCreatures: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
