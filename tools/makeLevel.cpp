// makeLevel <game folder>: makes the shipped level levels/vale/ (its terrain,
// walkability image, world.xml and music.xml) into the game folder. The
// level comes from code and fixed seeds, so running it again gives the same
// bytes; see tools/README.md.

#include "tools/contentFiles.h"
#include "tools/levelSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeLevel", "levels/vale", ContentLevel::MakeAll);
}
