// makeProwler <game folder>: makes the animation scripts of the Prowler's
// skills (data/animationScripts/prowler/*.xml); see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/prowlerSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeProwler", "the Prowler's skill scripts",
                                        ContentProwler::MakeAll);
}
