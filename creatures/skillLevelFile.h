#pragma once

#include "util/xmlDocument.h"

#include <memory>
#include <vector>

// The "level" elements of a skill file, parsed once. Every creature of a
// class has the same ten skills: their files are read from the store of the
// files still held, so that a match full of bots holds one parsed copy of
// each, not one per creature. Nothing reads a shared file but its level
// elements' attributes, so it is never changed once made and may be read by
// the client and the server threads at the same time.
class SkillLevelFile
{
public:
    // The file at path: the copy some skill still holds, or the file parsed
    // now; null when it is missing or does not parse.
    static std::shared_ptr<const SkillLevelFile> Load(const char* path);
    // A file of a text held by the caller alone (a test's or a fuzzer's
    // levels); null when the text does not parse.
    static std::shared_ptr<const SkillLevelFile> FromText(const char* text);

    SkillLevelFile(const SkillLevelFile&) = delete;
    SkillLevelFile& operator=(const SkillLevelFile&) = delete;

    int GetLevelCount() const { return int(mLevels.size()); }
    // The element of level index + 1, or null outside the file. Only its
    // attributes are to be read: asking a shared element for children
    // would change the document others read.
    XMLNode* GetLevel(int index) const
    {
        return index >= 0 && index < GetLevelCount() ? mLevels[size_t(index)] : nullptr;
    }

private:
    SkillLevelFile() = default;
    // Collects the level elements once, as nodes the document owns.
    void TakeLevels();

    XMLDocument mDocument;
    std::vector<XMLNode*> mLevels;
};
