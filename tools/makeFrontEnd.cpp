// makeFrontEnd <game folder>: the front end's backdrop pictures and the
// frames of its top and bottom bars.

#include "tools/content/contentFiles.h"
#include "tools/content/frontEndSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeFrontEnd", "the front end's backdrop",
                                        ContentFrontEnd::MakeAll);
}
