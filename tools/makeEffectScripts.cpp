// makeEffectScripts <game folder>: makes the scripts of the hindrances any
// fighter can suffer (data/animationScripts/effects/*.xml); see
// tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/effectScriptSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeEffectScripts", "the hindrances' scripts",
                                        ContentEffectScripts::MakeAll);
}
