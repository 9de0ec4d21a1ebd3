// makeEditor <game folder>: the level editor's brush stamps, the pictures of
// its windows and its camera's settings.

#include "tools/content/contentFiles.h"
#include "tools/content/editorSet.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeEditor", "the level editor's content", ContentEditor::MakeAll);
}
