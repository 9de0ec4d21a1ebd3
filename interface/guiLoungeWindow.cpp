/*
 * Lists the players of the light and dark teams in two panels. Create yields null when there is no
 * GUI manager; otherwise the handle makes an Element that does the drawing and reads teams and
 * world from the owner's mode at each use. The translated titles are fetched once, at
 * construction. Destroy deletes the handle, which must not be used afterwards.
 */
#include "interface/guiLoungeWindow.h"

#include "app/language.h"
#include "creatures/creature.h"
#include "platform/graphics/fontDescription2.h"
#include "server/lounge.h"
#include "world/globalState.h"
#include "world/world.h"

GUILoungeWindow::GUILoungeWindow(GUIManager2* manager, const char* name)
{
    mElement = new Element(manager, name, this);
}

GUILoungeWindowInterface* GUILoungeWindow::Create(const char* name)
{
    if (gGlobalState.guiManager == nullptr)
        return nullptr;
    return new GUILoungeWindow(gGlobalState.guiManager, name);
}

void GUILoungeWindow::Show()
{
    mElement->mShown = true;
}

void GUILoungeWindow::Hide()
{
    mElement->mShown = false;
}

void GUILoungeWindow::Destroy()
{
    // Order matters: the element holds a plain pointer to this object and must be released while
    // it still exists.
    mElement->Destroy();
    mElement->Release();
    mElement = nullptr;
    delete this;
}

GUILoungeWindow::Element::Element(GUIManager2* manager, const char* name, GUILoungeWindow* owner)
    : GUITeamPanels(manager, name, Rect(0, 0, 0, 0), nullptr), mOwner(owner),
      mLightTitle(Language::Translate("game.ui.lightTeam")), mDarkTitle(Language::Translate("game.ui.darkTeam"))
{
}

World* GUILoungeWindow::Element::GetModeWorld() const
{
    return mOwner->mMode != nullptr ? mOwner->mMode->mWorld : nullptr;
}

void GUILoungeWindow::Element::RenderTeam(const WaitingRoomTeam& team, const Rect& panel, const char* title)
{
    const float x0 = panel.left + 13.0f;
    const uint32_t colour = mFont != nullptr ? mFont->mColour : 0xFFFFFFFFu;
    AddText(mFont, title, x0, panel.top + kHeaderOffset, colour);
    float y = panel.top + kFirstRowOffset;
    for (const WaitingRoomPlayer* player : team.mPlayers)
    {
        // Players are kept by id and looked up at each drawing; y advances only past a drawn row,
        // so no gap opens.
        Creature* creature = FindCreature(player->mCreatureId);
        // A player who has left takes no row.
        if (creature == nullptr)
            continue;
        const uint32_t rowColour = RowColour(creature);
        AddText(mFont, creature->mName, x0, y, rowColour);
        y += kRowHeight;
    }
}

void GUILoungeWindow::Element::RenderTexts()
{
    if (mOwner->mMode == nullptr)
        return;
    RenderTeam(mOwner->mMode->mLight, mPanelRects[0], mLightTitle.GetText());
    RenderTeam(mOwner->mMode->mDark, mPanelRects[1], mDarkTitle.GetText());
}
