/*
 * Draws three stacked bars from the pools of the player's creature and answers the mouse over
 * them. Render stores a hit rectangle for each bar; the tool tip in Update and the chat text in
 * BuildBroadcast are looked up in those rectangles, so both follow the last drawn frame. Each of
 * the three reads gGlobalState.playerCharacter afresh and stops when it is null. The same bar
 * index selects the pool, the label, the chat key and the artwork.
 */
#include "interface/guiPlayerBars.h"

#include "app/application.h"
#include "app/language.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "creatures/creature.h"
#include "interface/guiToolTip.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "world/globalState.h"

#include <algorithm>
#include <string>

GUIPlayerBars* gGUIPlayerBars = nullptr;

namespace
{
// The HUD sheet's size: the cells below are its pixels.
constexpr float kSheetSize = 1024.0f;
constexpr int kLeftControl = 29;
constexpr float kFillWidth = 141.0f;

// Turns pixel edges on the sheet into texture coordinates: x 384 becomes 384 / 1024 = 0.375.
Rect SheetCell(float x0, float y0, float x1, float y1)
{
    return Rect(x0 / kSheetSize, y0 / kSheetSize, x1 / kSheetSize, y1 / kSheetSize);
}

// An index other than 0 or 1 ends up at stamina, so callers must keep bar below kBars. The result
// refers into the creature and must not outlive it.
const Pool& PoolOf(const Creature& creature, int bar)
{
    return bar == 0 ? creature.mHealth : bar == 1 ? creature.mMana : creature.mStamina;
}

const char* const kLabelKeys[GUIPlayerBars::kBars] = {"health", "mana", "stamina"};
// Each text stops after "current=": BuildBroadcast appends the numbers and the closing percent
// sign. The order must match PoolOf and kLabelKeys.
const char* const kBroadcastKeys[GUIPlayerBars::kBars] = {
    "%game.ui.healthBroadcast|current=", "%game.ui.manaBroadcast|current=", "%game.ui.staminaBroadcast|current="};
} // namespace

GUIPlayerBars::GUIPlayerBars(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(true, true, false);
    // Translated once here, so the tool tips keep these labels for the element's whole life.
    for (int i = 0; i < kBars; ++i)
        mLabels[i] = Language::Translate(kLabelKeys[i]);
}

int GUIPlayerBars::DisplayedValue(const Creature& creature, int bar)
{
    // The cast drops the fraction, so 57.9 shows as 57. A living creature with 0.4 health would
    // show 0 and look dead, so health alone is raised to 1.
    const int value = int(PoolOf(creature, bar).current);
    if (bar == 0 && value == 0 && creature.IsAlive())
        return 1;
    return value;
}

void GUIPlayerBars::Render()
{
    const Creature* player = gGlobalState.playerCharacter;
    if (player == nullptr)
        return;
    GUIManager2* manager = GetManager();
    const Rect rect = GetRect();
    const float l = rect.left, t = rect.top;

    // Poison shows before bleeding: both at once look poisoned.
    Rect healthCell = SheetCell(384, 350, 524, 368);
    if (player->mPoisoned > 0)
        healthCell = SheetCell(531, 326, 671, 344);
    else if (player->mBleeding > 0)
        healthCell = SheetCell(531, 350, 671, 368);
    const Rect fillCells[kBars] = {healthCell, SheetCell(384, 326, 524, 344), SheetCell(384, 302, 524, 320)};

    for (int i = 0; i < kBars; ++i)
    {
        const float y = t + 26.0f * float(i);
        manager->AddRenderItem(Rect(l, y, l + 156.0f, y + 34.0f), mTexture, GUIBlend::Alpha,
                               SheetCell(384, 262, 540, 296), 0xFFFFFFFF, nullptr, GUIFilter::Linear);
        const Pool& pool = PoolOf(*player, i);
        // A pool above its maximum is held at 1 so that the fill stays inside the bar, and a
        // maximum of 0 gives an empty bar instead of a division by zero: 150 of 100 gives 1, 25 of
        // 100 gives 0.25.
        const float f = pool.maximum > 0.0f ? std::min(pool.current / pool.maximum, 1.0f) : 0.0f;
        // Covers the full 141 pixels whatever the fill, so an empty bar still has its tool tip and
        // its click. It ends at y + 26 and the next bar's starts at y + 33, so the rectangles
        // never overlap.
        mHitRects[i] = Rect(l + 7.0f, y + 7.0f, l + 148.0f, y + 26.0f);
        if (f > 0.0f)
        {
            // The artwork is cut at the bar's end, not squeezed into it.
            Rect cell = fillCells[i];
            cell.right -= (1.0f - f) * kFillWidth / kSheetSize;
            manager->AddRenderItem(Rect(l + 7.0f, y + 7.0f, l + 7.0f + kFillWidth * f, y + 26.0f), mTexture,
                                   GUIBlend::Alpha, cell, 0xFFFFFFFF, nullptr, GUIFilter::Linear);
        }
        mValueTexts[i] = ("|cCCFFFFFF" + std::to_string(DisplayedValue(*player, i))).c_str();
        if (gClientFonts.mFont != nullptr)
        {
            const Rect clip(l + 69.0f, y + 9.0f, l + 156.0f, y + 34.0f);
            manager->AddRenderItem(gClientFonts.mFont, mValueTexts[i].GetText(), clip.left, clip.top, 0xFFFFFFFF,
                                   &clip);
        }
    }
}

void GUIPlayerBars::Update(float dt)
{
    const Creature* player = gGlobalState.playerCharacter;
    if (!IsMouseOver() || gGUIToolTip == nullptr || player == nullptr)
        return;
    GUIManager2* manager = GetManager();
    const float x = manager->GetMouseX(), y = manager->GetMouseY();
    gGUIToolTip->mX = x;
    gGUIToolTip->mY = y - 2.0f;
    // Cleared before the search, or a pointer between two bars would keep the text of the last
    // one.
    gGUIToolTip->mPendingText = "";
    for (int i = 0; i < kBars; ++i)
    {
        if (!mHitRects[i].Contains(x, y))
            continue;
        const std::string text = std::string(mLabels[i].GetText()) + " " + std::to_string(DisplayedValue(*player, i)) +
                                 " / " + std::to_string(int(PoolOf(*player, i).maximum));
        gGUIToolTip->mPendingText = text.c_str();
        break;
    }
}

const String& GUIPlayerBars::BuildBroadcast(float x, float y)
{
    mBroadcastText = "";
    const Creature* player = gGlobalState.playerCharacter;
    if (player == nullptr)
        return mBroadcastText;
    for (int i = 0; i < kBars; ++i)
    {
        if (!mHitRects[i].Contains(x, y))
            continue;
        const Pool& pool = PoolOf(*player, i);
        // With 57.9 of 100 health this gives "%game.ui.healthBroadcast|current=57|max=100%".
        mBroadcastText = (std::string(kBroadcastKeys[i]) + std::to_string(int(pool.current)) +
                          "|max=" + std::to_string(int(pool.maximum)) + "%")
                             .c_str();
    }
    return mBroadcastText;
}

void GUIPlayerBars::OnMouseUp(GUIEvent* event)
{
    GUIElement2::OnMouseUp(event);
    if (event == nullptr || gApplication.mKeyboard == nullptr || !gApplication.mKeyboard->IsKeyDown(kLeftControl))
        return;
    // Empty when the click met no bar or there is no player; nothing is sent then.
    const String& text = BuildBroadcast(event->mScreenX, event->mScreenY);
    if (text.GetLength() > 0)
        gClient.SendTeamSay(text.GetText());
}
