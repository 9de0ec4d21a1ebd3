/*
 * Parses skill files into lists of their level elements and shares each parsed file among those
 * who hold it; texts are parsed afresh and never enter the store.
 */
#include "creatures/skillLevelFile.h"

#include "creatures/sharedFileStore.h"

namespace
{
SharedFileStore<SkillLevelFile> gHeldFiles;
} // namespace

// Needs a parsed document, and must run before the object is shared as const.
void SkillLevelFile::TakeLevels()
{
    XMLNodeList* levels = mDocument.GetChildren("level");
    mLevels.reserve(size_t(levels->Length()));
    for (int i = 0; i < levels->Length(); ++i)
        mLevels.push_back(levels->Get(i));
}

std::shared_ptr<const SkillLevelFile> SkillLevelFile::Load(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    if (std::shared_ptr<const SkillLevelFile> held = gHeldFiles.Find(path))
        return held;
    std::shared_ptr<SkillLevelFile> parsed(new SkillLevelFile);
    if (!parsed->mDocument.Load(path))
        return nullptr;
    parsed->TakeLevels();
    // Two threads may both have missed and parsed the same file; Keep hands both the copy stored
    // first.
    return gHeldFiles.Keep(path, parsed);
}

std::shared_ptr<const SkillLevelFile> SkillLevelFile::FromText(const char* text)
{
    std::shared_ptr<SkillLevelFile> parsed(new SkillLevelFile);
    if (!parsed->mDocument.ParseText(text))
        return nullptr;
    parsed->TakeLevels();
    return parsed;
}
