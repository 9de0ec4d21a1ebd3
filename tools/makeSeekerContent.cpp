// makeSeekerContent <game folder>: writes the animation scripts of the
// Seeker's skills (data/animationScripts/seeker/) and the Seeker's skeleton
// file with their script map (data/creatures/humanoid/skeleton_seeker.xml);
// see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/seekerContent.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeSeekerContent", "Seeker skill scripts",
                                        ContentSeeker::MakeAll);
}
