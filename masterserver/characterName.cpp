/*
 * Rules out null, empty, overlong and blank-edged names first, then checks the rest in one pass.
 */
#include "masterserver/characterName.h"

#include <cstring>

namespace
{
// ASCII only, whatever the locale: a name becomes a file name.
bool IsLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

bool IsValidCharacterName(const char* name)
{
    if (name == nullptr)
        return false;
    const size_t length = std::strlen(name);
    if (length == 0 || length > kMaxCharacterNameLength || name[0] == ' ' || name[length - 1] == ' ')
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        // A blank passes unless another follows. The last character is no blank by now, so name[i
        // + 1] stays inside the text.
        if (name[i] == ' ' ? name[i + 1] == ' ' : !IsLetterOrDigit(name[i]))
            return false;
    }
    return true;
}
