// makeTextures <game folder>: paints the game's own textures (the system
// textures, the terrain's material atlas with its specular and bump maps, and
// the water ripples) into the game folder. The pictures come from fixed
// seeds, so running it again gives the same bytes; see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/textureSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeTextures", "the textures", ContentTextures::MakeFiles);
}
