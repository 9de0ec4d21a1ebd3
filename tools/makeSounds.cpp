// makeSounds <game folder>: synthesises the game's own sounds and music
// (combat, creatures, spells, objects, ambient loops, interface signals and
// the music) into data/audio/ of the game folder. Every sound comes
// from fixed seeds, so running it again gives the same bytes; see
// tools/README.md.

#include "tools/soundSet.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: makeSounds <game folder>\n");
        return 2;
    }
    std::string error;
    if (!ContentSounds::WriteAll(argv[1], error))
    {
        std::fprintf(stderr, "makeSounds: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %zu sounds into %s\n", ContentSounds::Recipes().size(), argv[1]);
    return 0;
}
