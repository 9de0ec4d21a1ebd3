// makeTemplarContent <game folder>: writes the animation scripts of the
// Templar's skills (data/animationScripts/templar/) and the Templar's
// skeleton file with their script map
// (data/creatures/humanoid/skeleton_templar.xml); see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/templarContent.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeTemplarContent", "Templar skill scripts",
                                        ContentTemplar::MakeAll);
}
