// makeLevel <game folder>: makes the shipped level levels/vale/ (its terrain,
// walkability image, world.xml and music.xml) into the game folder. The
// level comes from code and fixed seeds, so running it again gives the same
// bytes; see tools/README.md.

#include "tools/levelSet.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: makeLevel <game folder>\n");
        return 2;
    }
    const std::vector<ContentObjects::OutputFile> files = ContentLevel::MakeAll();
    std::string error;
    if (!ContentObjects::WriteFiles(argv[1], files, error))
    {
        fprintf(stderr, "makeLevel: %s\n", error.c_str());
        return 1;
    }
    printf("wrote levels/vale into %s\n", argv[1]);
    return 0;
}
