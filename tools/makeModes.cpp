// makeModes <game folder>: makes the game modes' settings, texts and
// flourishes (system/deathmatchSettings.xml, system/dominationSettings.xml,
// system/languages/en_modes.xml, data/animationScripts/modes/*.xml) and the
// tutorial's settings and marker (system/tutorialSettings.xml,
// data/objects/pillarOfLight_01.cmp); see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/modeSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeModes", "the game modes' settings, texts and scripts",
                                        ContentModes::MakeAll);
}
