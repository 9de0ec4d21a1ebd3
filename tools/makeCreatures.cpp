// makeCreatures <game folder>: writes the humanoid creatures' skeleton,
// animations, body meshes and textures and the weapon meshes and texture
// (tools/content/creatureSet.h lists them) into the game folder.

#include "tools/content/contentFiles.h"
#include "tools/content/creatureSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeCreatures", "the humanoid creatures and weapons",
                                        ContentCreatures::MakeAll);
}
