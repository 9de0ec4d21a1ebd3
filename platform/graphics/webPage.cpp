/*
 * Checks that an address is a plain web address and only then hands it to the desktop through SDL.
 */
#include "platform/graphics/webPage.h"

#include "util/log.h"

#include <SDL.h>

#include <cstring>

namespace
{
bool StartsWithIgnoringCase(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
    {
        const char a = (*text >= 'A' && *text <= 'Z') ? char(*text - 'A' + 'a') : *text;
        // Only the text is lowered, so the prefix must be given in lower case. A text that ends
        // early stops here, because its terminator differs from the prefix character.
        if (a != *prefix)
            return false;
    }
    return true;
}
} // namespace

bool IsWebPageAddress(const char* url)
{
    if (url == nullptr)
        return false;
    const char* rest = nullptr;
    if (StartsWithIgnoringCase(url, "https://"))
        rest = url + 8;
    else if (StartsWithIgnoringCase(url, "http://"))
        rest = url + 7;
    else
        return false;
    // A host must follow.
    if (*rest == '\0' || *rest == '/')
        return false;
    for (const char* p = url; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The character is unsigned so that bytes above 0x7F, as in UTF-8, are not taken for
        // negative values and refused as blanks.
        if (c <= ' ' || c == 0x7F)
            return false;
    }
    return true;
}

bool OpenWebPage(const char* url)
{
    if (!IsWebPageAddress(url))
    {
        // The address itself is not logged: it may hold line breaks.
        LogWarning("Not opening a link whose address is not a web page's");
        return false;
    }
    if (SDL_OpenURL(url) != 0)
    {
        LogWarning("The desktop could not open the web page: %s", SDL_GetError());
        return false;
    }
    return true;
}
