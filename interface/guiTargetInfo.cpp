/*
 * Draws the plate of the player's current target and turns clicks on it into orders. Every handler
 * reads the target afresh from the player's creature, so the plate keeps no target of its own and
 * disappears from drawing and hit testing once there is none. ContainsPoint also picks the cursor,
 * and OnMouseDown tests the same regions in the same order: the drop button first, then a queued
 * action, then plain engaging. Orders are only sent to the server; the plate changes when the
 * player's creature does.
 */
#include "interface/guiTargetInfo.h"

#include "client/client.h"
#include "client/clientCursors.h"
#include "client/clientFonts.h"
#include "client/clientText.h"
#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/creature.h"
#include "interface/guiPlayerContextMenu.h"
#include "interface/hudSheet.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "world/compoundObject.h"
#include "world/globalState.h"

#include <algorithm>
#include <utility>

GUITargetInfo* gGUITargetInfo = nullptr;

namespace
{
// Width of a full health bar in pixels, used both for the drawn rectangle and for the matching cut
// in the artwork.
constexpr float kFillWidth = 141.0f;
constexpr int kAimCursor = 3;

const char* NameOf(const char* name)
{
    return name != nullptr ? name : "";
}

// A pool with no maximum counts as empty, which avoids dividing by zero. The result can exceed 1,
// so the health bar caps it itself.
float Fraction(const Pool& pool)
{
    return pool.maximum > 0.0f ? pool.current / pool.maximum : 0.0f;
}
} // namespace

GUITargetInfo::GUITargetInfo(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, true, true);
    // Paired with the release in the destructor.
    mTexture = AcquireHudSheet();
}

GUITargetInfo::~GUITargetInfo()
{
    ReleaseHudSheet(mTexture);
}

// Without a target the plate refuses the point, so it does not take the pointer while nothing is
// drawn. The border is left out too: on a plate 191 wide at 0, points count from 4 to 185, and the
// drop button begins at 154.
bool GUITargetInfo::ContainsPoint(float x, float y)
{
    Creature* player = gGlobalState.playerCharacter;
    if (player == nullptr || player->mTarget.Get() == nullptr)
        return false;
    const Rect& r = mRect;
    if (!Rect(r.left + 4.0f, r.top + 4.0f, r.right - 6.0f, r.bottom - 6.0f).Contains(x, y))
        return false;
    // The drop button wins over aiming, just as it does for a click, so the cursor shows what a
    // click would do.
    if (x >= r.right - kDropButtonWidth)
        gClient.mCursorId = 0;
    else if (player->mOrderAction != nullptr)
    {
        gClient.mCursorId = kAimCursor;
        ApplyMouseCursor(false);
    }
    return true;
}

void GUITargetInfo::OnMouseDown(GUIEvent* event)
{
    GUIElement2::OnMouseDown(event);
    Creature* player = gGlobalState.playerCharacter;
    WorldObject* target = player != nullptr ? player->mTarget.Get() : nullptr;
    if (target == nullptr || event == nullptr)
        return;
    // Tested before the target's kind, so targets that are not creatures can be dropped as well.
    if (event->mScreenX >= mRect.right - kDropButtonWidth)
    {
        gClient.SendSetTarget(nullptr, true);
        return;
    }
    Creature* creature = HudCreatureOf(target);
    if (creature == nullptr)
        return;
    // While an action is queued the click only aims it. An unsuitable target sends nothing and
    // still returns, so a failed aim never starts or ends an attack.
    if (Action* queued = player->mOrderAction)
    {
        ActionTarget aim;
        aim.mKind = player->IsAlly(creature) ? TARGET_FRIEND : TARGET_ENEMY;
        aim.mCreature = creature;
        if (queued->IsValidTarget(aim))
            gClient.SendSetQueuedActionTarget(aim);
        return;
    }
    // A click toggles engaging; once engaged the creature stops walking
    // elsewhere and goes for the target.
    const bool engage = !player->mAttackTarget;
    // The creature is sent in both cases, so ending the attack keeps it as the target.
    gClient.SendSetTarget(creature, engage);
    if (engage)
        gClient.SendStopCharacter();
}

// The menu works by name and opens only for creatures; other targets are ignored.
void GUITargetInfo::OnContext(GUIEvent* event)
{
    GUIElement2::OnContext(event);
    Creature* player = gGlobalState.playerCharacter;
    Creature* creature = player != nullptr ? HudCreatureOf(player->mTarget.Get()) : nullptr;
    if (creature == nullptr || event == nullptr)
        return;
    OpenPlayerContextMenu(GetManager(), NameOf(creature->mName), event->mScreenX, event->mScreenY);
}

void GUITargetInfo::Render()
{
    Creature* player = gGlobalState.playerCharacter;
    WorldObject* target = player != nullptr ? player->mTarget.Get() : nullptr;
    if (target == nullptr)
        return;
    GUIManager2* manager = GetManager();
    const float l = mRect.left, t = mRect.top, r = mRect.right, b = mRect.bottom;
    // The grey colour code goes only into this text. The plain name is kept apart because the
    // outline has to stay black. With no target the method returns earlier and the last text
    // remains.
    mNameText = player->mAttackTarget ? "" : "|cffaaaaaa";
    std::string name;

    manager->AddRenderItem(Rect(l, t, r - 35.0f, b), mTexture, GUIBlend::Alpha, HudSheetCell(544, 262, 156, 34),
                           0xFFFFFFFF, nullptr, GUIFilter::Linear);
    manager->AddRenderItem(Rect(r - 43.0f, t, r - 8.0f, t + 35.0f), mTexture, GUIBlend::Alpha,
                           HudSheetCell(339, 262, 35, 35), 0xFFFFFFFF, nullptr, GUIFilter::Linear);

    if (Creature* creature = HudCreatureOf(target))
    {
        // Capped so that health above its maximum cannot draw past the plate's bar.
        const float f = std::min(Fraction(creature->mHealth), 1.0f);
        if (f > 0.0f)
        {
            // The artwork is cut at the bar's end, not squeezed into it.
            Rect cell = player->IsAlly(creature) ? HudSheetCell(531, 302, 140, 18) : HudSheetCell(384, 350, 140, 18);
            // The cell is in fractions of the sheet, hence the division by 1024. At half health
            // the bar is 70.5 pixels wide and the cell loses 70.5 / 1024 on its right.
            cell.right -= (1.0f - f) * kFillWidth / 1024.0f;
            manager->AddRenderItem(Rect(l + 7.0f, t + 7.0f, l + 7.0f + kFillWidth * f, t + 20.0f), mTexture,
                                   GUIBlend::Alpha, cell, 0xFFFFFFFF, nullptr, GUIFilter::Linear);
        }
        // These thin bars scale their whole cell to the filled width instead of cutting it; half
        // mana is 35 pixels wide. Stamina starts one pixel after the end of a full mana bar.
        const float mana = Fraction(creature->mMana), stamina = Fraction(creature->mStamina);
        if (mana > 0.0f)
            manager->AddRenderItem(Rect(l + 7.0f, t + 23.0f, l + 7.0f + 70.0f * mana, t + 26.0f), mTexture,
                                   GUIBlend::Alpha, HudSheetCell(701, 262, 70, 3), 0xFFFFFFFF, nullptr,
                                   GUIFilter::Linear);
        if (stamina > 0.0f)
            manager->AddRenderItem(Rect(l + 78.0f, t + 23.0f, l + 78.0f + 70.0f * stamina, t + 26.0f), mTexture,
                                   GUIBlend::Alpha, HudSheetCell(701, 267, 70, 3), 0xFFFFFFFF, nullptr,
                                   GUIFilter::Linear);
        // Names come from other players: their markup is not drawn.
        name = StripChatMarkup(NameOf(creature->mName));
    }
    else if (target->mWorldId.GetType() == 'O')
        name = StripChatMarkup(NameOf(static_cast<CompoundObject*>(target)->mName));
    // Appended after stripping, so the colour code placed in front is the only markup added here.
    mNameText.Append(name.c_str());

    // Ends the name before the drop button's picture, which begins at r - 43.
    mNameClip = Rect(l + 12.0f, t, r - 47.0f, b);
    FontDescription2* font = gClientFonts.mSmallFont;
    if (font == nullptr)
        return;
    const float width = font->GetStringSize(mNameText.GetText()).x;
    // Centres the name on l + 78 but never starts it left of l + 12. A name 100 wide starts at l +
    // 28; one 160 wide would start at l - 2, so it is held at l + 12 and clipped on the right.
    const float x = std::max(l + 78.0f - width / 2.0f, l + 12.0f);
    // A dark outline keeps the name readable over every bar, the grey of a
    // target not attacked on the green of an ally's health included.
    for (const auto& [dx, dy] : {std::pair{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}})
        manager->AddRenderItem(font, name.c_str(), x + dx, t + 6.0f + dy, 0xFF000000, &mNameClip);
    // Added last so that it lies over the four black copies.
    manager->AddRenderItem(font, mNameText.GetText(), x, t + 6.0f, 0xFFFFFFFF, &mNameClip);
}
