#include "interface/hudHooks.h"

#include "client/hudHooks.h"
#include "interface/guiChat.h"
#include "interface/layoutText.h"
#include "util/string.h"

#include <vector>

namespace
{
bool AddChatLine(const char* text, int kind)
{
    if (gGUIChat == nullptr)
        return false;
    gGUIChat->AddLine(text, kind);
    return true;
}

void LayoutTextHook(const FontDescription2* font, float maxWidth, const char* text, std::string& out)
{
    std::vector<LayoutWord> words;
    String wrapped;
    LayoutText(words, font, maxWidth, text, wrapped);
    out += wrapped.GetText();
}
} // namespace

void InstallHudHooks()
{
    gHudHooks.mAddChatLine = AddChatLine;
    gHudHooks.mLayoutText = LayoutTextHook;
}
