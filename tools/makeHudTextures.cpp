// makeHudTextures <game folder>: paints the HUD sheet
// system/textures/gameGUI.dds and writes the frame files drawn from it.

#include "tools/content/contentFiles.h"
#include "tools/content/hudSheet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeHudTextures",
                                        "system/textures/gameGUI.dds and the casting bar's and front-end box's frames",
                                        ContentHud::MakeAll);
}
