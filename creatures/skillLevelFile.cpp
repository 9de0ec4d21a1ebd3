#include "creatures/skillLevelFile.h"

#include "platform/storage/storage.h"

#include <mutex>
#include <string>

namespace
{
struct HeldFile
{
    std::string mPath;
    unsigned mHash;
    std::weak_ptr<const SkillLevelFile> mFile;
};

// The files some skill still holds. A file nobody holds is read again on the
// next load, so that a changed file is seen once its old readers are gone.
std::mutex gHeldLock;
std::vector<HeldFile> gHeld;

std::shared_ptr<const SkillLevelFile> FindHeld(const char* path, unsigned hash)
{
    for (auto it = gHeld.begin(); it != gHeld.end();)
    {
        std::shared_ptr<const SkillLevelFile> file = it->mFile.lock();
        if (file == nullptr)
        {
            it = gHeld.erase(it);
            continue;
        }
        if (it->mHash == hash && FileNameCompare(path, it->mPath.c_str()))
            return file;
        ++it;
    }
    return nullptr;
}
} // namespace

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
    const unsigned hash = FileNameTo32BitHash(path);
    {
        std::lock_guard<std::mutex> hold(gHeldLock);
        if (std::shared_ptr<const SkillLevelFile> file = FindHeld(path, hash))
            return file;
    }
    // Parsed outside the lock: threads loading other files do not wait.
    std::shared_ptr<SkillLevelFile> parsed(new SkillLevelFile);
    if (!parsed->mDocument.Load(path))
        return nullptr;
    parsed->TakeLevels();
    std::lock_guard<std::mutex> hold(gHeldLock);
    // Another thread may have read the same file meanwhile: its copy stays
    // the only one.
    if (std::shared_ptr<const SkillLevelFile> file = FindHeld(path, hash))
        return file;
    gHeld.push_back(HeldFile{path, hash, parsed});
    return parsed;
}

std::shared_ptr<const SkillLevelFile> SkillLevelFile::FromText(const char* text)
{
    std::shared_ptr<SkillLevelFile> parsed(new SkillLevelFile);
    if (!parsed->mDocument.ParseText(text))
        return nullptr;
    parsed->TakeLevels();
    return parsed;
}
