// makeShadowbladeContent <game folder>: writes the animation scripts of the
// Shadowblade's skills (data/animationScripts/shadowblade/) and the Shadowblade's
// skeleton file with their script map
// (data/creatures/humanoid/skeleton_shadowblade.xml); see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/shadowbladeContent.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeShadowbladeContent", "Shadowblade skill scripts",
                                        ContentShadowblade::MakeAll);
}
