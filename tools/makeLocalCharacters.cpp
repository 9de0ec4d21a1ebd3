// makeLocalCharacters <game folder>: makes localCharacters/*.xml, the
// characters of the offline account. Made from code alone, so running it
// again gives the same bytes; see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/localCharacterSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeLocalCharacters", "the offline account's characters",
                                        ContentLocalCharacters::MakeAll);
}
