// makeLevel <game folder>: makes the shipped levels levels/vale/,
// levels/crossing/, levels/shrines/, the waiting rooms levels/lobby/ and
// levels/lounge/, the tutorial's levels/tutorial/ and the three practice levels (their terrain, walkability image, map,
// world.xml and music.xml) and the RelicConquest settings of the shrines into the game folder. The levels come from
// code and fixed seeds, so running it again gives the same bytes; see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/levelSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeLevel",
                                        "levels/vale, crossing, shrines, lobby, lounge, tutorial, the practice levels "
                                        "and system/relicConquestSettings.xml",
                                        ContentLevel::MakeAll);
}
