/*
 * Connects the client code to the HUD by filling a table of function pointers, gHudHooks, and a
 * few single pointers. Some entries are HUD functions stored directly; the others are small
 * adapters that look up a HUD object through its global at the time of the call. Those objects can
 * be missing, so the adapters test for null and either do nothing or return false to tell the
 * caller that the request was not taken. InstallHudHooks can therefore run before any HUD object
 * exists.
 */
#include "interface/hudHooks.h"

#include "client/chatCommands.h"
#include "client/hudHooks.h"
#include "creatures/creature.h"
#include "creatures/creatureInterface.h"
#include "interface/gameHud.h"
#include "interface/guiCastingBar.h"
#include "interface/guiChat.h"
#include "interface/guiEffectsList.h"
#include "interface/guiIngameMenu.h"
#include "interface/guiMapWindow.h"
#include "interface/guiPlayerContextMenu.h"
#include "interface/guiQuickslot.h"
#include "interface/guiTimers.h"
#include "interface/guiToolTip.h"
#include "interface/guiTutorialPopUp.h"
#include "interface/interfaceSounds.h"
#include "interface/layoutText.h"
#include "util/string.h"
#include "world/globalState.h"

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
    // The caller gets only the wrapped text, appended to what out already holds; the word list is
    // dropped.
    std::vector<LayoutWord> words;
    String wrapped;
    LayoutText(words, font, maxWidth, text, wrapped);
    out += wrapped.GetText();
}

void AddEffect(Creature* owner, const char* name, const char* text)
{
    if (gGUIEffectsList != nullptr)
        gGUIEffectsList->AddEffect(owner, name, text);
}

void RemoveEffect(Creature* owner, const char* name)
{
    if (gGUIEffectsList != nullptr)
        gGUIEffectsList->RemoveEffect(owner, name);
}

bool AddTimer(const char* name, const char* text, float endTime)
{
    if (gGUITimers == nullptr)
        return false;
    // endTime is a moment on the client world's clock, not a length: a countdown of 10 seconds
    // started at 50 passes 60.
    gGUITimers->AddTimer(name, text, endTime);
    return true;
}

bool RemoveTimer(const char* name)
{
    if (gGUITimers == nullptr)
        return false;
    // The true that follows means that the timers exist, not that one of this name was found.
    gGUITimers->RemoveTimer(name);
    return true;
}

float DamageFlash()
{
    // Reads the variable at each call, so the caller sees the current value and not the one at
    // installation.
    return gDamageFlash;
}

float DeathFade()
{
    return gDeathFade;
}

bool AddMapPing(Creature* creature, float x, float y, float z, unsigned kind)
{
    // Unlike ToggleBigMap, this does not create a missing map; the ping is dropped.
    if (gGUIMap == nullptr)
        return false;
    gGUIMap->AddCreaturePing(creature, x, y, z, kind);
    return true;
}

void ToggleBigMap()
{
    // The first use creates the window. The pointer is tested again because creation may leave it
    // null.
    if (gGUIMap == nullptr)
        CreateMapWindow();
    if (gGUIMap != nullptr)
        gGUIMap->mBigMapOpen = !gGUIMap->mBigMapOpen;
}

bool SetActionTimer(uint32_t actionCrc, float channelTime, float channelTimeLeft, unsigned chargeCount,
                    unsigned chargeMaximum)
{
    // The values are written straight into the slot that holds the action; false means that no
    // slot was found for it.
    GUIQuickslot* slot = FindQuickslotByCrc(actionCrc);
    if (slot == nullptr)
        return false;
    slot->mChannelTime = channelTime;
    slot->mChannelTimeLeft = channelTimeLeft;
    slot->mChargeCount = chargeCount;
    slot->mChargeMaximum = chargeMaximum;
    return true;
}

void PressQuickslot(int number, int key)
{
    // Numbers count from 0 and others are ignored. The function called here differs from this one
    // only in the capital S of its name.
    if (number >= 0 && number < kQuickslotCount)
        PressQuickSlot(gGUIQuickslots[number], key);
}

bool CancelCast()
{
    Creature* player = gGlobalState.playerCharacter;
    // The null test must stay first, as the second operand dereferences the player. False means
    // there was nothing to cancel.
    if (player == nullptr || GUICastingBar::ShownAction(*player) == nullptr)
        return false;
    GUICastingBar::CancelShownAction();
    return true;
}

bool PressFirstOptionButton()
{
    if (gOptionButtons.empty())
        return false;
    // The front of the list is the button that has been there longest only if buttons are
    // appended, so rely on list order alone.
    OnOptionButton(gOptionButtons.front());
    return true;
}

void ClearToolTip()
{
    if (gGUIToolTip != nullptr)
        gGUIToolTip->mPendingText = "";
}
} // namespace

void InstallHudHooks()
{
    // Plain assignments, so a repeated call just stores the same pointers again.
    gHudHooks.mAddChatLine = AddChatLine;
    gHudHooks.mLayoutText = LayoutTextHook;
    gHudHooks.mAddEffect = AddEffect;
    gHudHooks.mRemoveEffect = RemoveEffect;
    gHudHooks.mAddTimer = AddTimer;
    gHudHooks.mRemoveTimer = RemoveTimer;
    gHudHooks.mClearToolTip = ClearToolTip;
    gHudHooks.mApplyMusicVolume = InterfaceSounds::ApplyMusicVolume;
    gHudHooks.mStopMenuMusic = InterfaceSounds::StopMenuMusic;
    gHudHooks.mUnloadSounds = InterfaceSounds::Unload;
    gHudHooks.mCreateGameGUI = CreateGameGUI;
    gHudHooks.mDestroyGameGUI = DestroyGameGUI;
    gHudHooks.mUpdateGameGUI = UpdateGameGUI;
    gHudHooks.mAddOptionButton = AddOptionButton;
    gHudHooks.mRemoveOptionButton = RemoveOptionButton;
    gHudHooks.mDamageFlash = DamageFlash;
    gHudHooks.mDeathFade = DeathFade;
    gHudHooks.mAddMapPing = AddMapPing;
    gHudHooks.mToggleIngameMenu = ToggleIngameMenu;
    gHudHooks.mCloseIngameMenu = CloseIngameMenu;
    gHudHooks.mToggleBigMap = ToggleBigMap;
    gHudHooks.mShowTutorialPopUp = ShowTutorialPopUp;
    // A creature's animation scripts reach the big text and the hints.
    gShowCreatureBigText = ShowBigText;
    // The same function also serves mShowTutorialPopUp, so hints from scripts and from the client
    // share one queue and the same once-only rule.
    gShowCreatureTutorialPopUp = ShowTutorialPopUp;
    gHudHooks.mUnloadTutorialPopups = UnloadTutorialPopups;
    gHudHooks.mSetActionTimer = SetActionTimer;
    gHudHooks.mPressQuickslot = PressQuickslot;
    gHudHooks.mShowMouseOver = ShowMouseOver;
    gHudHooks.mCancelCast = CancelCast;
    gHudHooks.mPressFirstOptionButton = PressFirstOptionButton;
    // The player menu's commands run as if typed into the chat line.
    gRunChatInputLine = HandleChatCommand;
}
