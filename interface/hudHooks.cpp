#include "interface/hudHooks.h"

#include "client/hudHooks.h"
#include "interface/guiChat.h"

namespace
{
bool AddChatLine(const char* text, int kind)
{
    if (gGUIChat == nullptr)
        return false;
    gGUIChat->AddLine(text, kind);
    return true;
}
} // namespace

void InstallHudHooks()
{
    gHudHooks.mAddChatLine = AddChatLine;
}
