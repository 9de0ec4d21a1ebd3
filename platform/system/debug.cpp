/*
 * Passes the text to standard error through WriteAllToDescriptor; null writes nothing.
 */
#include "platform/system/debug.h"

#include "platform/system/descriptorWrite.h"

#include <cstring>
#include <unistd.h>

void OutputDebugText(const char* text)
{
    if (text == nullptr)
        return;
    WriteAllToDescriptor(STDERR_FILENO, text, strlen(text));
}
