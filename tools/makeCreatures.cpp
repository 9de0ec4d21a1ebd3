// makeCreatures <game folder>: writes the humanoid creatures' skeleton,
// animations, body meshes and textures and the weapon meshes and texture
// (tools/creatureSet.h lists them) into the game folder.

#include "tools/contentFiles.h"
#include "tools/creatureSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeCreatures", "the humanoid creatures and weapons",
                                        ContentCreatures::MakeAll);
}
