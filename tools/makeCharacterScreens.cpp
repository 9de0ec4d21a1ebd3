// makeCharacterScreens <game folder>: the playable classes with their builds
// and the credits list.

#include "tools/content/characterScreensSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeCharacterScreens", "the character screens' texts",
                                        ContentCharacterScreens::MakeAll);
}
