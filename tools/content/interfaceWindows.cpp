#include "tools/content/interfaceWindows.h"

#include <string>

namespace ContentInterfaceWindows
{
namespace
{
struct Hint
{
    const char* id;
    const char* key;
};

// The hints by the id their events ask for, and the keys of their texts.
constexpr Hint kHints[] = {
    {"Chat", "tutorial.popup.chat"},
    {"Map", "tutorial.popup.map"},
    {"Respawn", "tutorial.popup.respawn"},
};

std::string PopupsText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tutorialPopUps>\n";
    for (const Hint& hint : kHints)
    {
        text += std::string("\t<tutorialPopUp id=\"") + hint.id + "\">\n";
        text += std::string("\t\t<headline>") + hint.key + ".headline</headline>\n";
        text += std::string("\t\t<content>") + hint.key + ".content</content>\n";
        text += "\t</tutorialPopUp>\n";
    }
    text += "</tutorialPopUps>\n";
    return text;
}

// A nine-cell frame over a cell of the HUD sheet with square corners.
std::string FrameText(int x, int y, int width, int height, int corner)
{
    const int xs[3] = {x, x + corner, x + width - corner};
    const int ys[3] = {y, y + corner, y + height - corner};
    const int ws[3] = {corner, width - 2 * corner, corner};
    const int hs[3] = {corner, height - 2 * corner, corner};
    const char* rows[3] = {"top", "middle", "bottom"};
    const char* cols[3] = {"Left", "Middle", "Right"};
    std::string text = "<guiRenderFrame texture=\"system/textures/gameGUI.dds\"";
    for (int j = 0; j < 3; ++j)
    {
        text += "\n\t";
        for (int i = 0; i < 3; ++i)
            text += std::string(i ? " " : "") + rows[j] + cols[i] + "=\"" + std::to_string(xs[i]) + "," +
                    std::to_string(ys[j]) + "," + std::to_string(ws[i]) + "," + std::to_string(hs[j]) + "\"";
    }
    return text + " />\n";
}
} // namespace

std::vector<ContentFiles::OutputFile> MakeAll()
{
    // The active label is the sheet's gold tab; the inactive one its
    // darker plate.
    return {
        {"system/tutorialPopups.xml", ContentFiles::TextBytes(PopupsText())},
        {"system/tabActive.xml", ContentFiles::TextBytes(FrameText(294, 9, 54, 30, 6))},
        {"system/tabInactive.xml", ContentFiles::TextBytes(FrameText(544, 262, 156, 34, 6))},
    };
}
} // namespace ContentInterfaceWindows
