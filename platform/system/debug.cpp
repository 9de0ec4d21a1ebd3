#include "platform/system/debug.h"

#include <cstring>
#include <unistd.h>

void OutputDebugText(const char* text)
{
    if (text == nullptr)
        return;
    size_t left = strlen(text);
    while (left > 0)
    {
        ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}
