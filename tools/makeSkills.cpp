// makeSkills <game folder>: writes the level table of every skill
// (data/skills/<class>/<skill>.xml, and data/skills/<attribute>.xml for the
// attribute skills) and the English skill texts
// (system/languages/en_skills.xml) from the one table of values in
// tools/content/skillTables.cpp; see tools/README.md.

#include "tools/content/contentFiles.h"
#include "tools/content/skillTables.h"

int main(int argc, char** argv)
{
    return ContentFiles::RunContentTool(argc, argv, "makeSkills", "skill tables and texts", ContentSkills::MakeAll);
}
