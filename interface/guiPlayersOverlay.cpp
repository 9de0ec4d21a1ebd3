/*
 * Lists the players and bots of the client world in a window, one row each with name, team and
 * pool percentages. ShowPlayersOverlay makes the overlay on first use, and hiding keeps it for the
 * next time. While it is shown, each Update has Rebuild write two strings from the world's
 * creatures and hands them to two text elements side by side. The rows match up only because both
 * strings get one line per creature.
 */
#include "interface/guiPlayersOverlay.h"

#include "app/application.h"
#include "app/language.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"
#include "world/globalState.h"
#include "world/world.h"

#include <string>

GUIPlayersOverlay* gGUIPlayersOverlay = nullptr;

namespace
{
constexpr float kWindowWidth = 400.0f;
constexpr float kWindowHeight = 185.0f;

GUIText* MakeText(GUIManager2* manager, const char* name, GUIWindow* window, float dx, float dy)
{
    // The offsets count from the window's present corner, so the window must be in place before
    // its texts are made.
    const Rect& at = window->GetRect();
    GUIText* text =
        new GUIText(manager, name, Rect(at.left, at.top, at.left + kWindowWidth, at.top + kWindowHeight), window);
    text->SetFont(gClientFonts.mFont);
    text->MoveBy(dx, dy);
    return text;
}

// A pool as a whole percentage of its maximum; a pool without a maximum
// shows 0 rather than a division by zero.
unsigned Percent(const Pool& pool)
{
    if (!(pool.maximum > 0.0f))
        return 0;
    // The fraction is cut off: 37.5 of 60 is 62.5 and shows as 62. A pool above its maximum shows
    // more than 100.
    const float percent = pool.current / pool.maximum * 100.0f;
    // Written as a negation so that NaN gives 0 as well as negative values do. The upper limit
    // below matters because converting a float that does not fit into unsigned is undefined.
    if (!(percent > 0.0f))
        return 0;
    return percent >= 4294967295.0f ? 4294967295u : unsigned(percent);
}
} // namespace

GUIPlayersOverlay::GUIPlayersOverlay(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(true, false, false);
    mWindow = new GUIWindow(manager, "playersOverlayWindow", Rect(0, 0, kWindowWidth, kWindowHeight), nullptr);
    mWindow->LoadWindowStyle("system/window.xml", gApplication.mDevice);
    // Half the window's width is 200, which centres it: a client 1280 wide puts the left edge at
    // 440, the names at 455 and the pools at 640.
    mWindow->MoveTo(float(gApplication.mClientWidth) * 0.5f - 200.0f, 100.0f);
    mTitle = MakeText(manager, "playersOverlayWindowText", mWindow, 15.0f, 10.0f);
    mTitle->SetText((std::string("|cFFFFCC00") + Language::Translate("game.ui.players")).c_str());
    mNames = MakeText(manager, "names", mWindow, 15.0f, 30.0f);
    mPools = MakeText(manager, "pings", mWindow, 200.0f, 30.0f);
}

GUIPlayersOverlay::~GUIPlayersOverlay()
{
    // Destroy has let the children go; this covers an overlay never destroyed.
    DestroyElement(mTitle);
    DestroyElement(mNames);
    DestroyElement(mPools);
    DestroyElement(mWindow);
}

void GUIPlayersOverlay::Destroy()
{
    // The texts and the window are top-level elements of their own, so they
    // go with the overlay rather than with the manager.
    GUIElement2* title = mTitle;
    GUIElement2* names = mNames;
    GUIElement2* pools = mPools;
    GUIElement2* window = mWindow;
    mTitle = nullptr;
    mNames = nullptr;
    mPools = nullptr;
    mWindow = nullptr;
    DestroyElement(title);
    DestroyElement(names);
    DestroyElement(pools);
    DestroyElement(window);
    GUIElement2::Destroy();
}

void GUIPlayersOverlay::Update(float)
{
    if (mWindow == nullptr)
        return;
    // The window has no parent to follow, so the overlay's hidden state is passed on to it here. A
    // hidden overlay skips the rebuild, and the texts are made anew in the first Update after it
    // is shown.
    if (IsHidden())
    {
        if (!mWindow->IsHidden())
            mWindow->Hide();
        return;
    }
    if (mWindow->IsHidden())
        mWindow->Show();
    Rebuild(gClient.mWorld);
    mNames->SetText(mNamesText.GetText());
    mPools->SetText(mPoolsText.GetText());
}

void GUIPlayersOverlay::Rebuild(World* world)
{
    // Emptied before the null check, so losing the world clears the list instead of leaving old
    // rows.
    mNamesText.Set("");
    mPoolsText.Set("");
    if (world == nullptr)
        return;
    for (Creature* creature : world->mCreatures)
    {
        // Dead players stay listed; one whose removal has begun goes at once.
        if (!(creature->mIsPlayer || creature->mIsBot) || creature->mRemovedTime != -1.0f)
            continue;
        // A missing name or team becomes empty text and the row is still written, as in " ()";
        // skipping it in one column would shift every later row against the other. A full row
        // reads "Bo (Red)" beside "H: 62%, M: 100%, S: 0%".
        mNamesText.Append(creature->mName != nullptr ? creature->mName : "");
        mNamesText.Append(" (");
        mNamesText.Append(creature->mTeam != nullptr ? creature->mTeam->GetName() : "");
        mNamesText.Append(")\n");
        mPoolsText.Append("H: ");
        mPoolsText.AppendUnsigned(Percent(creature->mHealth));
        mPoolsText.Append("%, M: ");
        mPoolsText.AppendUnsigned(Percent(creature->mMana));
        mPoolsText.Append("%, S: ");
        mPoolsText.AppendUnsigned(Percent(creature->mStamina));
        mPoolsText.Append("%\n");
    }
}

void ShowPlayersOverlay()
{
    if (gGUIPlayersOverlay == nullptr)
    {
        // Without a GUI manager nothing is made, and a later call tries again.
        if (gGlobalState.guiManager == nullptr)
            return;
        gGUIPlayersOverlay =
            new GUIPlayersOverlay(gGlobalState.guiManager, "playersOverlay", Rect(0, 0, 0, 0), nullptr);
    }
    if (gGUIPlayersOverlay->IsHidden())
        gGUIPlayersOverlay->Show();
}

void HidePlayersOverlay()
{
    // Only hides: the overlay lives on until DestroyPlayersOverlay, and its window disappears with
    // its next Update.
    if (gGUIPlayersOverlay != nullptr && !gGUIPlayersOverlay->IsHidden())
        gGUIPlayersOverlay->Hide();
}

void DestroyPlayersOverlay()
{
    if (gGUIPlayersOverlay == nullptr)
        return;
    GUIPlayersOverlay* overlay = gGUIPlayersOverlay;
    // Cleared first, so the show and hide functions cannot reach an overlay that is being torn
    // down; a later show makes a new one.
    gGUIPlayersOverlay = nullptr;
    overlay->Destroy();
    overlay->Release();
}
