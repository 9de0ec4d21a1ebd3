// makeBeasts <game folder>: makes the four-legged creatures and the traps
// (skeletons, animations, skinned meshes and their textures) into the game
// folder. Everything comes from fixed numbers and seeds, so running it again
// gives the same bytes; see tools/README.md.

#include "tools/content/beastSet.h"
#include "tools/content/contentFiles.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeBeasts", "the beasts and traps", ContentBeasts::MakeAll);
}
