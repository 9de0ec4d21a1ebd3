/*
 * Hands a link to xdg-open as a single argument, with no shell in between, once its scheme and
 * characters have passed the check.
 */
#include "platform/system/browser.h"

#include "platform/system/process.h"

#include <strings.h>

bool IsOpenableWebLink(const char* url)
{
    if (url == nullptr)
        return false;
    const char* rest = nullptr;
    if (strncasecmp(url, "http://", 7) == 0)
        rest = url + 7;
    else if (strncasecmp(url, "https://", 8) == 0)
        rest = url + 8;
    else
        return false;
    if (*rest == 0)
        return false;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(url); *c; ++c)
    {
        // Compared as unsigned bytes, UTF-8 bytes from 0x80 up pass; as negative signed values
        // they would count as blanks.
        if (*c <= ' ' || *c == 0x7F)
            return false;
    }
    return true;
}

bool OpenWebLink(const char* url)
{
    if (!IsOpenableWebLink(url))
        return false;
    return StartSystemProcess("xdg-open", {url});
}
