// makeEmotes <game folder>: makes the gestures a player may ask its creature
// to make (data/animationScripts/emotes/*.xml); see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/emoteScriptSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeEmotes", "the players' gestures", ContentEmotes::MakeAll);
}
