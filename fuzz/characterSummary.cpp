// Character records arrive from the master server ("serverGetCharacter") and
// from local character files: parsing any text must stay safe, and a failed
// parse must leave an empty summary.
#include "masterserver/characterSummary.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CharacterSummary summary;
    if (!summary.Parse(text.c_str()))
    {
        if (summary.mName.GetLength() != 0 || summary.mSkills.Size() != 0)
            std::abort();
        return 0;
    }
    for (unsigned i = 0; i < summary.mSkills.Size(); ++i)
        if (summary.mSkills[i]->mId == nullptr)
            std::abort();
    return 0;
}
