/*
 * Shows how far the player's current cast or channel has come and lets a button end it. The bar
 * remembers no action: Render and the button's click each ask ShownAction again, and Progress
 * turns the answer into a fraction for the fill. Render also shows and hides the cancel button, so
 * it has to keep running while nothing is cast.
 */
#include "interface/guiCastingBar.h"

#include "app/application.h"
#include "app/language.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "interface/guiQuickslot.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "util/crc32.h"
#include "util/log.h"
#include "world/globalState.h"

#include <algorithm>

GUICastingBar* gGUICastingBar = nullptr;

namespace
{
// Shorter casts are over before a bar would be read.
constexpr float kShortestShownCast = 0.9f;

// The caller owns the frame. Null, for no device or an unreadable file, is a normal result, so
// Render tests each frame before drawing it.
GUIRenderFrame* LoadFrame(const char* path)
{
    if (gApplication.mDevice == nullptr)
        return nullptr;
    GUIRenderFrame* frame = new GUIRenderFrame(gApplication.mDevice);
    if (!frame->FromFile(path))
    {
        LogWarning("The casting bar's frame %s could not be read", path);
        delete frame;
        return nullptr;
    }
    return frame;
}
} // namespace

GUICastingBar::GUICastingBar(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(true, true, false);
    mBackFrame = LoadFrame("system/castingBarBehind.xml");
    mBarFrame = LoadFrame("system/castingBar.xml");
    mCancelButton =
        new GUIButton(manager, "CancelButton", Rect(rect.left, rect.top, rect.right, rect.top + 42.0f), this);
    mCancelButton->mFont = gClientFonts.mFont;
    mCancelButton->SetText(Language::Translate("cancel"));
    mCancelButton->MoveBy(140.0f, -5.0f);
    mCancelButton->Hide();
    // The callback captures nothing; the player and the action are looked up at the moment of the
    // click.
    mCancelButton->SetCallback(GUIEventType::Click, [](GUIElement2*, GUIEvent*) { CancelShownAction(); });
}

GUICastingBar::~GUICastingBar()
{
    delete mBackFrame;
    delete mBarFrame;
    if (mCancelButton != nullptr)
    {
        mCancelButton->Destroy();
        mCancelButton->Release();
    }
}

// The loop does not stop at a match, so the last one in the list wins. A 2 s cast at 1.2 s
// qualifies; a 0.5 s cast never does, nor does one whose time is up. The channelled action is used
// only when no cast qualifies.
Action* GUICastingBar::ShownAction(Creature& creature)
{
    Action* shown = nullptr;
    for (unsigned i = 0; i < creature.mPlayingActions.Size(); ++i)
    {
        Action* action = creature.mPlayingActions[i];
        if (action != nullptr && action->mElapsed < action->mCastingTime && action->mCastingTime > kShortestShownCast)
            shown = action;
    }
    return shown != nullptr ? shown : creature.mChannelingAction;
}

float GUICastingBar::Progress(Creature& creature, Action* shown)
{
    if (shown == nullptr)
        return 0.0f;
    // The channel's time is kept by its quick slot; with none showing the
    // action there is nothing to read it from.
    if (shown == creature.mChannelingAction)
    {
        const GUIQuickslot* slot = FindQuickslotByCrc(Crc32(shown->GetName()));
        if (slot == nullptr || slot->mChannelTime <= 0.0f)
            return 0.0f;
        // This is the time left, so a channel's bar runs down while a cast's fills up: 3 s left of
        // 4 gives 0.75, whereas a cast 0.5 s into 2 gives 0.25.
        return slot->mChannelTimeLeft / slot->mChannelTime;
    }
    if (shown->mCastingTime <= 0.0f)
        return 0.0f;
    return std::clamp(shown->mElapsed / shown->mCastingTime, 0.0f, 1.0f);
}

void GUICastingBar::CancelShownAction()
{
    Creature* player = gGlobalState.playerCharacter;
    if (player == nullptr)
        return;
    // The action may have finished since the bar was last drawn; then there is nothing to end and
    // no message is sent.
    Action* shown = ShownAction(*player);
    if (shown == nullptr)
        return;
    gClient.SendTerminateAction(shown);
    shown->End(0);
}

void GUICastingBar::Render()
{
    Creature* player = gGlobalState.playerCharacter;
    Action* shown = player != nullptr ? ShownAction(*player) : nullptr;
    if (shown == nullptr)
    {
        mCancelButton->Hide();
        return;
    }
    mCancelButton->Show();
    GUIManager2* manager = GetManager();
    const Rect rect = GetRect();
    if (mBackFrame != nullptr)
        GUIRenderFrame::Render(mBackFrame, manager, rect, 0xFFFFFFFF, GUIBlend::Alpha, nullptr);
    const float a = Progress(*player, shown);
    // The fill starts 7 pixels inside the frame and is 140 wide when complete, so a progress of
    // 0.25 draws 35 pixels. At zero it is left out altogether.
    if (mBarFrame != nullptr && a > 0.0f)
        GUIRenderFrame::Render(mBarFrame, manager,
                               Rect(rect.left + 7.0f, rect.top + 7.0f, rect.left + 7.0f + 140.0f * a, rect.top + 26.0f),
                               0xFFFFFFFF, GUIBlend::Alpha, nullptr);
}
