// makeBots <game folder>: makes data/bots.xml, the bots a game server fills
// its teams with. Made from code alone, so running it again gives the same
// bytes; see tools/README.md.

#include "tools/content/botSet.h"
#include "tools/content/contentFiles.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeBots", "the bot descriptions", ContentBots::MakeAll);
}
