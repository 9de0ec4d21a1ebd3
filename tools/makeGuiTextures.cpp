// makeGuiTextures <game folder>: paints the interface sheet
// system/textures/window.dds into the game folder.

#include "tools/content/contentFiles.h"
#include "tools/content/interfaceSheet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeGuiTextures", "system/textures/window.dds",
                                        ContentInterface::MakeAll);
}
