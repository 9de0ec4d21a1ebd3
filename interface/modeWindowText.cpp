/*
 * Places text and rank icons for the mode windows by queuing render items on the GUI manager.
 * Positions are worked out from measured string widths, so the functions that measure return early
 * without a font, and AddText makes the final check on font and text.
 */
#include "interface/modeWindowText.h"

#include "app/language.h"
#include "creatures/creature.h"
#include "interface/guiTimers.h"
#include "interface/rankIcons.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "util/format.h"
#include "util/string.h"
#include "world/globalState.h"

void AddText(GUIManager2* manager, FontDescription2* font, const char* text, float x, float y, uint32_t colour)
{
    if (font != nullptr && text != nullptr)
        manager->AddRenderItem(font, text, x, y, colour, nullptr);
}

void AddRightAligned(GUIManager2* manager, FontDescription2* font, const char* text, const char* alignTo, float x,
                     float y, uint32_t colour)
{
    if (font == nullptr)
        return;
    // If the title is 60 wide at x 100, the right edge is 160, and a number 20 wide starts at 140.
    const float right = x + font->GetStringSize(alignTo).x;
    AddText(manager, font, text, right - font->GetStringSize(text).x, y, colour);
}

void AppendMinutesSeconds(float seconds, String& out)
{
    String time;
    FormatTime(seconds > 0.0f ? seconds : 0.0f, time);
    // Characters 3 to 7 are the minutes and seconds: 65 seconds, as 00:01:05.000, gives 01:05. The
    // length check keeps the range inside the text.
    if (time.GetLength() >= 8)
        out.AppendRange(time.GetText(), 3, 8);
}

void SetRespawnPromptTexts(String& selectText, String& hintText)
{
    selectText.Set(Language::Translate("game.ui.selectRespawnPoint"));
    // The colour code comes first so that it tints the whole translated hint.
    hintText.Set("|cffffcc00");
    hintText.Append(Language::Translate("game.ui.selectRespawnPointToRespawn"));
}

void AddRespawnPrompt(GUIManager2* manager, FontDescription2* font, const String& selectText, const String& hintText,
                      float width, float height)
{
    if (font == nullptr)
        return;
    // Half of the space left over centres the line: a text 200 wide in a width of 1000 starts at
    // 400.
    AddText(manager, font, selectText.GetText(), (width - font->GetStringSize(selectText.GetText()).x) * 0.5f,
            height - 335.0f, font->mColour);
    // A missing timer object counts as no countdown, so the hint is shown then too.
    if (gGUITimers == nullptr || !gGUITimers->HasTimer("core.respawn"))
        AddText(manager, font, hintText.GetText(), (width - font->GetStringSize(hintText.GetText()).x) * 0.5f,
                height * 0.5f - 100.0f, font->mColour);
}

uint32_t AddRankAndName(GUIManager2* manager, FontDescription2* font, Texture* rankSheet, const Creature* creature,
                        float left, float y, uint32_t colour)
{
    // Negative experience is raised to 0 before the unsigned conversion, which would otherwise
    // turn it into a huge value and the highest rank.
    const Rect rank = GetRankIconRect(creature->mExperience > 0 ? uint32_t(creature->mExperience) : 0u);
    if (rank.right != 0.0f && rankSheet != nullptr)
        manager->AddRenderItem(Rect(left + 13.0f, y + 2.0f, left + 29.0f, y + 18.0f), rankSheet, GUIBlend::Alpha, rank,
                               0xFFFFFFFFu, nullptr, GUIFilter::Linear);
    const uint32_t rowColour = creature == gGlobalState.playerCharacter ? 0xFFFFCC55u : colour;
    // The name's offset is fixed, so names line up whether or not an icon was drawn.
    AddText(manager, font, creature->mName, left + 33.0f, y, rowColour);
    return rowColour;
}
