// makeClientScreens <game folder>: the title picture, the publisher logos,
// the cursors, the loading bar, the hints, the game camera's settings and
// the preload list.

#include "tools/content/clientScreens.h"
#include "tools/content/contentFiles.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeClientScreens", "the client's screens",
                                        ContentClientScreens::MakeAll);
}
