/*
 * Shows the waiting players of two teams, each with a yes or no for being ready. The window object
 * is a thin handle: Show and Hide set a flag on its Element, which finds the mode through its
 * owner each time it draws. The mode's pointer may be null; then there is no world and no text.
 * Destroy ends the handle as well as the element, so it has to be the last call.
 */
#include "interface/guiLobbyWindow.h"

#include "app/language.h"
#include "creatures/creature.h"
#include "platform/graphics/fontDescription2.h"
#include "server/lobby.h"
#include "world/globalState.h"
#include "world/world.h"

GUILobbyWindow::GUILobbyWindow(GUIManager2* manager, const char* name)
{
    mElement = new Element(manager, name, this);
}

GUILobbyWindowInterface* GUILobbyWindow::Create(const char* name)
{
    if (gGlobalState.guiManager == nullptr)
        return nullptr;
    return new GUILobbyWindow(gGlobalState.guiManager, name);
}

void GUILobbyWindow::Show()
{
    mElement->mShown = true;
}

void GUILobbyWindow::Hide()
{
    mElement->mShown = false;
}

void GUILobbyWindow::Destroy()
{
    // The element points back at this object, so it is let go before the delete.
    mElement->Destroy();
    mElement->Release();
    mElement = nullptr;
    delete this;
}

GUILobbyWindow::Element::Element(GUIManager2* manager, const char* name, GUILobbyWindow* owner)
    : GUITeamPanels(manager, name, Rect(0, 0, 0, 0), nullptr), mOwner(owner),
      mLightTitle(Language::Translate("game.ui.lightTeam")), mDarkTitle(Language::Translate("game.ui.darkTeam")),
      mReadyTitle(Language::Translate("lobby.ui.readyToGo")), mYesText(Language::Translate("yes")),
      mNoText(Language::Translate("no"))
{
}

World* GUILobbyWindow::Element::GetModeWorld() const
{
    return mOwner->mMode != nullptr ? mOwner->mMode->mWorld : nullptr;
}

// Names stand at 13 and the ready answers at 263 from the panel's left. Only a drawn row moves y
// on, so of three players whose second has left, the third takes the second row.
void GUILobbyWindow::Element::RenderTeam(const WaitingRoomTeam& team, const Rect& panel, const char* title)
{
    const float x0 = panel.left + 13.0f;
    const uint32_t colour = mFont != nullptr ? mFont->mColour : 0xFFFFFFFFu;
    AddText(mFont, title, x0, panel.top + kHeaderOffset, colour);
    const float readyX = panel.left + 263.0f;
    AddText(mFont, mReadyTitle.GetText(), readyX, panel.top + kHeaderOffset, colour);
    float y = panel.top + kFirstRowOffset;
    for (const WaitingRoomPlayer* player : team.mPlayers)
    {
        Creature* creature = FindCreature(player->mCreatureId);
        // A player who has left takes no row.
        if (creature == nullptr)
            continue;
        const uint32_t rowColour = RowColour(creature);
        AddText(mFont, creature->mName, x0, y, rowColour);
        AddText(mFont, player->mOkToStart ? mYesText.GetText() : mNoText.GetText(), readyX, y, rowColour);
        y += kRowHeight;
    }
}

void GUILobbyWindow::Element::RenderTexts()
{
    if (mOwner->mMode == nullptr)
        return;
    RenderTeam(mOwner->mMode->mLight, mPanelRects[0], mLightTitle.GetText());
    RenderTeam(mOwner->mMode->mDark, mPanelRects[1], mDarkTitle.GetText());
}
