// makeInterfaceWindows <game folder>: writes the hint table and the tab
// labels' frames of the in-game windows.

#include "tools/content/contentFiles.h"
#include "tools/content/interfaceWindows.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeInterfaceWindows",
                                        "system/tutorialPopups.xml, system/tabActive.xml and system/tabInactive.xml",
                                        ContentInterfaceWindows::MakeAll);
}
