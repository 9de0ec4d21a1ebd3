/*
 * Builds the player's in-game interface, lays it out and refreshes it once a frame, and tears it
 * down. CreateGameGUI clears an earlier build first, and a non-null gGUIPlayerBars then marks that
 * the interface exists, which UpdateGameGUI and DestroyGameGUI test before touching the rest.
 * Between updates, other code leaves work in shared state: ShowMouseOver stores a choice,
 * ShowBigText starts a countdown, and AddOptionButton appends to gOptionButtons. The next
 * UpdateGameGUI turns these into labels, fading and positions. Pictures come from one shared
 * texture, so it is fetched before the widgets are made and released after they are gone.
 */
#include "interface/gameHud.h"

#include "app/application.h"
#include "app/language.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/gameInput.h"
#include "creatures/action.h"
#include "creatures/creature.h"
#include "interface/guiAlliesList.h"
#include "interface/guiCastingBar.h"
#include "interface/guiChat.h"
#include "interface/guiCreatureOver.h"
#include "interface/guiEffectsList.h"
#include "interface/guiIngameMenu.h"
#include "interface/guiMapWindow.h"
#include "interface/guiPlayerBars.h"
#include "interface/guiPlayerContextMenu.h"
#include "interface/guiPlayersOverlay.h"
#include "interface/guiQuickslot.h"
#include "interface/guiTargetInfo.h"
#include "interface/guiTimers.h"
#include "interface/guiToolTip.h"
#include "interface/guiTutorialPopUp.h"
#include "interface/interfaceButtons.h"
#include "interface/interfaceSounds.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "util/log.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

GUIButton* gGUIChatButton = nullptr;
GUIButton* gGUIMenuButton = nullptr;
GUIButton* gGUIClock = nullptr;
GUIText* gGUIBigText = nullptr;
std::vector<GUIButton*> gOptionButtons;
// Set to 0.4 by a hit and lowered by 0.25 a second, so a flash lasts 1.6 seconds. It is not
// clamped and runs on below 0, which readers must treat as no flash.
float gDamageFlash = 0.0f;
float gDeathFade = 0.0f;
// Starts at -1, below any fraction of non-negative health, so the first update cannot mistake the
// starting value for a loss of health.
float gPreviousHealthFraction = -1.0f;
float gBigTextTimeLeft = 0.0f;

namespace
{
// Made by the game input in this frame, taken by the HUD's update.
struct MouseOverChoice
{
    Creature* mCreature = nullptr;
    CompoundObject* mObject = nullptr;
    // Tells a deliberate choice of nothing (both pointers null) from no choice at all; only in the
    // second case does the update fall back to the game input's own find.
    bool mMade = false;
};
MouseOverChoice gMouseOverChoice;

constexpr float kSheetSize = 1024.0f;
constexpr int kLeftShift = 42;
constexpr int kRightShift = 54;

// Fetched from the device in CreateGameGUI and given back in DestroyGameGUI. Widgets and cells
// copy the bare pointer, so it has to be set before they are filled in. It stays null without a
// device.
Texture* gGameGUITexture = nullptr;
GUIRenderFrame* gToolTipFrame = nullptr;
String gChatToolTipText;
// Measured once in ShowBigText, so that the update can centre the message each frame without
// measuring the string again.
float gBigTextWidth = 0.0f;

// Turns a pixel rectangle of the sheet into texture coordinates. For example 384, 192, 64, 64
// gives left 0.375, top 0.1875, right 0.4375 and bottom 0.25.
Rect SheetCell(float x, float y, float w, float h)
{
    return Rect(x / kSheetSize, y / kSheetSize, (x + w) / kSheetSize, (y + h) / kSheetSize);
}

void SetCell(TextureRect& cell, float x, float y, float w, float h)
{
    cell.mTexture = gGameGUITexture;
    const Rect r = SheetCell(x, y, w, h);
    cell.mLeft = r.left;
    cell.mTop = r.top;
    cell.mRight = r.right;
    cell.mBottom = r.bottom;
}

// The first rectangle places the button on the screen; x, y, w and h are pixels on the sheet. The
// new button goes to the caller, who has to keep it for the teardown.
GUIButton* ImageButton(GUIManager2* manager, const char* name, const Rect& rect, float x, float y, float w, float h)
{
    GUIButton* button = new GUIButton(manager, name, rect, nullptr);
    button->mTexture = gGameGUITexture;
    button->mTextureRect = SheetCell(x, y, w, h);
    return button;
}

// One slot for each of the player's actions in list order, up to the row's
// nine; the plain attack and interacting are used by clicking the world.
void CreateQuickslots(GUIManager2* manager)
{
    // The row is built from the actions the player has at this moment; without a player the
    // interface simply has no slots.
    Creature* player = gGlobalState.playerCharacter;
    if (player == nullptr)
        return;
    for (Action* action : player->mOwnActions)
    {
        // Tested before a slot is made, so the index below stays within 0 to 8 and the write into
        // gGUIQuickslots stays in bounds.
        if (gQuickslotRow.size() >= size_t(kQuickslotCount))
            break;
        const char* name = action->GetName();
        if (name == nullptr || String::TextEqualsNoCase(name, "Attack") || String::TextEqualsNoCase(name, "Interact"))
            continue;
        // Skipped actions use up no number. With the actions Attack, Heal, Interact, Shield, the
        // slots are Heal at index 0 (named "Quickslot 1") and Shield at index 1.
        const int n = int(gQuickslotRow.size());
        const std::string slotName = "Quickslot " + std::to_string(n + 1);
        GUIQuickslot* slot = new GUIQuickslot(manager, slotName.c_str(), Rect(0, 0, 64, 94), nullptr);
        slot->SetActionName(name);
        SetCell(slot->mFrameCell, 384, 192, 64, 64);
        SetCell(slot->mActiveTabCell, 294, 9, 54, 30);
        slot->mSlotIndex = n;
        // The same pointer goes into both containers: the teardown destroys slots through the
        // array, while the row only gives their order and count for the layout and is just
        // cleared.
        gGUIQuickslots[n] = slot;
        gQuickslotRow.push_back(slot);
    }
}

bool ShiftDown()
{
    const Keyboard* keyboard = gApplication.mKeyboard;
    return keyboard != nullptr && (keyboard->IsKeyDown(kLeftShift) || keyboard->IsKeyDown(kRightShift));
}
} // namespace

void CreateGameGUI()
{
    gChatToolTipText = Language::Translate("game.ui.chatToolTip");
    // A second call without a teardown in between rebuilds everything; this also empties the
    // quickslot row, which CreateQuickslots would otherwise find full and add nothing to.
    DestroyGameGUI();
    GUIManager2* manager = gGlobalState.guiManager;
    if (manager == nullptr)
        return;
    // Without a device the widgets are still made, only with no sheet texture and no tool tip
    // frame.
    Device3D* device = gApplication.mDevice;
    if (device != nullptr)
        gGameGUITexture = device->GetTexture("system/textures/gameGUI.dds", 4);

    gGUIPlayerBars = new GUIPlayerBars(manager, "PlayerBars", Rect(0, 0, 192, 128), nullptr);
    gGUIPlayerBars->mTexture = gGameGUITexture;
    gGUICastingBar = new GUICastingBar(manager, "CastingBar", Rect(0, 0, 157, 35), nullptr);
    gGUIChatButton = ImageButton(manager, "ChatButton", Rect(0, 0, 26, 22), 35, 823, 26, 22);
    gGUIChatButton->SetCallback(GUIEventType::Click, [](GUIElement2*, GUIEvent*) { OnChatButton(); });
    gGUIAlliesList = new GUIAlliesList(manager, "AlliesList", Rect(0, 0, 152, 25), nullptr);
    SetCell(gGUIAlliesList->mRowCell, 384, 374, 156, 34);
    gGUIEffectsList = new GUIEffectsList(manager, "EffectsList", Rect(0, 0, 152, 25), nullptr);
    SetCell(gGUIEffectsList->mFrameCell, 384, 192, 64, 64);
    SetCell(gGUIEffectsList->mBeneficialCell, 236, 192, 64, 64);
    SetCell(gGUIEffectsList->mHarmfulCell, 310, 192, 64, 64);
    gGUITimers = new GUITimers(manager, "Timers", Rect(0, 0, 152, 25), nullptr);
    gGUITargetInfo = new GUITargetInfo(manager, "TargetInfo", Rect(0, 0, 191, 34), nullptr);
    gGUICreatureOverTarget = new GUICreatureOver(manager, "GUICreatureOverTarget", Rect(10, 10, 200, 100), nullptr);
    // Tells this label apart from the hover label made next, which is built with the same size and
    // position.
    gGUICreatureOverTarget->mTarget = true;
    gGUICreatureOver = new GUICreatureOver(manager, "GUICreatureOver", Rect(10, 10, 200, 100), nullptr);
    gGUIChat = new GUIChat(manager, "Chat", Rect(0, 0, 450, 170), nullptr);
    gGUIMenuButton = ImageButton(manager, "MenuButton", Rect(0, 0, 64, 33), 222, 11, 64, 33);
    gGUIMenuButton->mFont = gClientFonts.mFont;
    // The caption sits on the picture's plate, 10 and 8 pixels in from its
    // corner: centred and then moved, it ran off the screen's bottom edge.
    gGUIMenuButton->mTextOffsetX = 10.0f;
    gGUIMenuButton->mTextOffsetY = 8.0f;
    gGUIMenuButton->SetText(Language::Translate("game.ui.menu"));
    gGUIClock = ImageButton(manager, "Clock", Rect(0, 0, 56, 56), 492, 23, 56, 56);
    gGUIBigText = new GUIText(manager, "BigText", Rect(0, 0, 56, 56), nullptr);
    if (gClientFonts.mHugeFont != nullptr)
    {
        // A copy of its own, so that fading it leaves the shared font alone.
        gGUIBigText->SetFont(new FontDescription2(*gClientFonts.mHugeFont));
        gGUIBigText->mFontFlag = true;
    }
    // Has to follow the texture's loading, because each slot's cells copy the texture pointer as
    // they are filled in.
    CreateQuickslots(manager);
    gGUIToolTip = new GUIToolTip(manager, "toolTip", Rect(0, 0, 0, 0), nullptr);
    gGUIToolTip->mFont = gClientFonts.mSmallFont;
    if (device != nullptr)
    {
        gToolTipFrame = new GUIRenderFrame(device);
        if (!gToolTipFrame->FromFile("system/toolTip.xml"))
            LogWarning("The tool tip's frame system/toolTip.xml could not be read");
        gGUIToolTip->mFrame = gToolTipFrame;
    }
    gGUIMenuButton->SetCallback(GUIEventType::Click, [](GUIElement2*, GUIEvent*) { ToggleIngameMenu(); });
    CreateMapWindow();
    LoadTutorialPopups();
    gGUITutorialPopUp = new GUITutorialPopUp(manager, "guiTutorialPopUp", Rect(0, 0, 0, 0), nullptr);
    gGUITutorialPopUp->Hide();
}

// Normally only records the choice. UpdateGameGUI takes it and resets it, so it lasts for one
// update, and a later call before that update replaces an earlier one.
void ShowMouseOver(Creature* creature, CompoundObject* object)
{
    // A recording played back has no HUD to take the choice: its label is
    // made for the first creature under the pointer and then shows at once
    // whatever is there.
    if (gGUIPlayerBars == nullptr && gGlobalState.clientMode == GlobalState::kPlayback)
    {
        GUIManager2* manager = gGlobalState.guiManager;
        // An object alone does not bring the label into being. Once the label exists, null
        // arguments are passed on to it and clear what it showed.
        if (gGUICreatureOver == nullptr && (creature == nullptr || manager == nullptr))
            return;
        if (gGUICreatureOver == nullptr)
            gGUICreatureOver = new GUICreatureOver(manager, "GUICreatureOver", Rect(10, 10, 200, 100), nullptr);
        gGUICreatureOver->mCreature = creature;
        gGUICreatureOver->mObject = object;
        return;
    }
    gMouseOverChoice = MouseOverChoice{creature, object, true};
}

void DestroyGameGUI()
{
    // Drops a choice not yet taken, so that its pointers cannot reach the next game's first
    // update.
    gMouseOverChoice = MouseOverChoice();
    // A playback's hover label goes with its game too, though no HUD was built.
    DestroyElement(gGUICreatureOver);
    if (gGUIPlayerBars == nullptr)
        return;
    ClosePlayerContextMenu();
    DestroyElement(gGUICreatureOverTarget);
    DestroyElement(gGUIBigText);
    DestroyElement(gGUIChatButton);
    DestroyElement(gGUICastingBar);
    DestroyElement(gGUIMenuButton);
    DestroyElement(gGUITimers);
    DestroyElement(gGUIEffectsList);
    DestroyElement(gGUIAlliesList);
    DestroyElement(gGUIClock);
    DestroyElement(gGUIPlayerBars);
    // Taken by reference, so that DestroyElement works on the array's own entry and not on a copy
    // of the pointer.
    for (GUIQuickslot*& slot : gGUIQuickslots)
        DestroyElement(slot);
    gQuickslotRow.clear();
    DestroyElement(gGUITargetInfo);
    DestroyElement(gGUIChat);
    DestroyMapWindow();
    DestroyElement(gGUITutorialPopUp);
    CloseIngameMenu();
    DestroyPlayersOverlay();
    // The tool tip borrows its frame: the element goes first.
    DestroyElement(gGUIToolTip);
    delete gToolTipFrame;
    gToolTipFrame = nullptr;
    for (GUIButton* button : gOptionButtons)
    {
        button->Destroy();
        button->Release();
    }
    gOptionButtons.clear();
    // Comes after the widgets that draw with the texture are gone. The pointer is cleared even
    // without a device, so no later cell can pick up an old one.
    if (gGameGUITexture != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(gGameGUITexture);
    gGameGUITexture = nullptr;
}

void UpdateGameGUI(float dt, float w, float h)
{
    if (gGUIPlayerBars == nullptr)
        return;
    if (const Creature* player = gGlobalState.playerCharacter)
    {
        // A maximum of 0 counts as no health, which avoids a division by zero.
        const float f = player->mHealth.maximum > 0.0f ? player->mHealth.current / player->mHealth.maximum : 0.0f;
        // Lowered before the test for a new loss, so a fresh hit starts at the full 0.4. A fall
        // from 0.50 to 0.48 triggers it (0.49 is below 0.50), a fall to 0.495 does not.
        gDamageFlash -= dt * 0.25f;
        // Health that fell by more than a hundredth since the last frame.
        if (f + 0.01f < gPreviousHealthFraction)
            gDamageFlash = 0.4f;
        gPreviousHealthFraction = f;
        // Rises by 1 a second while the player is dead, reaching its limit of 0.5 after half a
        // second, and sinks at the same rate once the player lives again.
        gDeathFade += player->IsAlive() ? -dt : dt;
        gDeathFade = std::clamp(gDeathFade, 0.0f, 0.5f);
    }

    // The HUD fills the viewport, which is the window's client area.
    const float windowWidth = w, windowHeight = h;
    if (gGUIBigText != nullptr)
    {
        // With a 1024 x 768 viewport and a text 300 wide this gives x = 362 and y = 314, 70 pixels
        // above the middle.
        gGUIBigText->MoveTo((windowWidth - gBigTextWidth) * 0.5f, float(int(windowHeight) / 2 - 70));
        // A long frame (loading, a stall) does not eat the message.
        if (dt < 0.5f)
            gBigTextTimeLeft -= dt;
        if (gBigTextTimeLeft < 0.0f)
        {
            // Has to happen before the alpha is worked out below, since converting a negative
            // float to an unsigned integer is undefined. With no message running, this branch is
            // entered again on later frames, and the check for text keeps it from hiding the
            // element each time.
            gBigTextTimeLeft = 0.0f;
            if (gGUIBigText->GetText()[0] != 0)
            {
                gGUIBigText->SetText("");
                gGUIBigText->Hide();
            }
        }
        if (FontDescription2* font = gGUIBigText->GetFont())
        {
            // Full alpha until the last second, then in step with the time left: 0.5 seconds gives
            // 127. Only the top byte of the colour is replaced.
            const uint32_t alpha = gBigTextTimeLeft < 1.0f ? uint32_t(gBigTextTimeLeft * 255.0f) : 255u;
            font->mColour = (font->mColour & 0x00FFFFFFu) | alpha << 24;
        }
    }

    // Positions are worked out anew each frame from the viewport's size, so a resized window needs
    // no handling of its own.
    gGUITargetInfo->MoveTo(float(int(w) / 2 - 78), 10.0f);
    gGUIAlliesList->MoveTo(10.0f, 35.0f);
    gGUIEffectsList->MoveTo(w - 74.0f, 10.0f);
    gGUIPlayerBars->MoveTo(5.0f, h - 90.0f);
    gGUICastingBar->MoveTo(float(int(w) / 2 - 64), h - 120.0f);
    gGUIMenuButton->MoveTo(w - 64.0f, h - 33.0f);
    gGUIChatButton->MoveTo(10.0f, h - 115.0f);
    gGUIClock->MoveTo(w - 47.0f, h - 161.0f);
    if (gGUIMap != nullptr)
        gGUIMap->MoveTo(w - 157.0f, h - 157.0f);
    UpdateTutorialPopups(dt);

    // The hover label shows the creature the game input found under the
    // pointer, while that one is still in the world (the input keeps its
    // last find in frames it does not run).
    // What the input chose for the label this frame comes first.
    const MouseOverChoice choice = gMouseOverChoice;
    gMouseOverChoice = MouseOverChoice();
    Creature* hovered = choice.mMade ? choice.mCreature : gGameInput.mHoveredCreature;
    const World* world = gClient.mWorld;
    // The pointer may be older than this frame, so it is looked up in the world's list before the
    // label gets it. Without a world nothing is shown.
    if (hovered != nullptr && (world == nullptr || !world->mCreatures.Contains(hovered)))
        hovered = nullptr;
    gGUICreatureOver->mCreature = hovered;
    // Without a creature there, the interactive object under the pointer.
    CompoundObject* hoveredObject = hovered != nullptr ? nullptr
                                    : choice.mMade     ? choice.mObject
                                                       : gGameInput.mHoveredObject;
    if (hoveredObject != nullptr && (world == nullptr || !world->mObjects.Contains(hoveredObject)))
        hoveredObject = nullptr;
    gGUICreatureOver->mObject = hoveredObject;

    GUIManager2* manager = gGlobalState.guiManager;
    if (gGUIToolTip != nullptr && manager != nullptr)
    {
        if (gGUIChatButton->IsMouseOver())
        {
            // Set again in each frame the pointer rests on the button, along with the pointer's
            // position, so the tip follows the mouse.
            gGUIToolTip->mPendingText = gChatToolTipText;
            gGUIToolTip->mX = manager->GetMouseX();
            gGUIToolTip->mY = manager->GetMouseY();
        }
        if (gGUIClock->IsMouseOver())
        {
            const std::time_t now = std::time(nullptr);
            std::tm local{}, utc{};
            localtime_r(&now, &local);
            gmtime_r(&now, &utc);
            char text[64];
            // Hours and minutes are padded to two digits, as in "09:05 (08:05 UTC)".
            std::snprintf(text, sizeof(text), "%.2d:%.2d (%.2d:%.2d UTC)", local.tm_hour, local.tm_min, utc.tm_hour,
                          utc.tm_min);
            gGUIToolTip->mPendingText = text;
            gGUIToolTip->mX = manager->GetMouseX();
            gGUIToolTip->mY = manager->GetMouseY();
        }
    }

    // Slots stand 58 pixels apart, and the row counts as 16 narrower than that spacing times the
    // number of slots. Nine slots in a width of 1024 start at 259, and the last one stands at 723.
    float slotX = (w - 58.0f * float(gQuickslotRow.size()) + 16.0f) * 0.5f;
    for (GUIQuickslot* slot : gQuickslotRow)
    {
        slot->MoveTo(slotX, h - 94.0f);
        slotX += 58.0f;
    }

    // Hidden buttons are left out of both the count and the placing, so the visible ones close up
    // and stay centred.
    int visible = 0;
    for (const GUIButton* button : gOptionButtons)
        visible += button->IsHidden() ? 0 : 1;
    // Each button takes 150 pixels and a gap of 20, and the last gap is not counted. Two buttons
    // in a width of 1024 stand at 352 and 522, leaving 352 free on either side.
    float x = (w - 170.0f * float(visible) + 20.0f) * 0.5f;
    for (GUIButton* button : gOptionButtons)
    {
        if (button->IsHidden())
            continue;
        button->MoveTo(x, h - 110.0f);
        x += 170.0f;
    }
}

void AddOptionButton(const char* id, const char* caption)
{
    GUIManager2* manager = gGlobalState.guiManager;
    if (manager == nullptr || id == nullptr)
        return;
    // The game's standard button, 150 x 42, belonging to the HUD's tree
    // under the allies list.
    Rect rect(0, 0, 150, 35);
    GUIButton* button = CreateButton(caption != nullptr ? caption : "", rect, gGUIAlliesList);
    // The name holds the option's id: RemoveOptionButton searches by it and OnOptionButton sends
    // it. Ids are not checked for duplicates here, and a removal takes the first match only. The
    // button gets its place in the next update.
    button->SetName(id);
    button->SetCallback(GUIEventType::MouseUp,
                        [](GUIElement2* element, GUIEvent*) { OnOptionButton(static_cast<GUIButton*>(element)); });
    gOptionButtons.push_back(button);
}

void RemoveOptionButton(const char* id)
{
    if (id == nullptr)
        return;
    for (auto it = gOptionButtons.begin(); it != gOptionButtons.end(); ++it)
    {
        GUIButton* button = *it;
        if (std::strcmp(button->GetName(), id) != 0)
            continue;
        // Erasing invalidates the iterator, so the button was copied out beforehand and the
        // function returns without continuing the loop.
        gOptionButtons.erase(it);
        button->Destroy();
        button->Release();
        return;
    }
}

void OnOptionButton(GUIButton* button)
{
    // Being in the list is what makes a button answerable. It leaves the list before the id is
    // sent, so a further event from the same button finds nothing and the option is not sent
    // twice.
    const auto it = std::find(gOptionButtons.begin(), gOptionButtons.end(), button);
    if (it == gOptionButtons.end())
        return;
    gOptionButtons.erase(it);
    // Has to come before the release below, as the id is read from the button itself.
    gClient.SendOptionChosen(button->GetName());
    // Destroyed elements are freed by the manager once the event is over;
    // the list's reference goes with it.
    button->Destroy();
    button->Release();
}

void OnChatButton()
{
    InterfaceSounds::Load();
    InterfaceSounds::PlayMenuClick();
    // The button works as a toggle: with the line open, it throws away what was typed and closes
    // it.
    if (gChatInputLine.mOpen)
    {
        gChatInputLine.mText.clear();
        gChatInputLine.mJustSent = true;
        CloseChatInputLine();
        return;
    }
    // The line opens with a command already filled in, team chat by default and "/say" while Shift
    // is held, so the player types straight after it.
    gChatInputLine.mText = ShiftDown() ? "/say " : "/teamSay ";
    gChatInputLine.mOpen = true;
}

void CenterTextHorizontally(GUIText* text)
{
    if (text == nullptr)
        return;
    float left = 0.0f, right = float(gApplication.mClientWidth);
    const GUIElement2* parent = text->GetParent();
    // A parent without a parent of its own counts as the whole window, so the client width is used
    // instead of its rectangle.
    if (parent != nullptr && parent->GetParent() != nullptr)
    {
        left = parent->GetRect().left;
        right = parent->GetRect().right;
    }
    // Only the horizontal position changes, cut to a whole pixel. Between 100 and 500, a text 120
    // wide is placed at 240.
    text->MoveTo(float(int((left + right - text->GetTextWidth()) * 0.5f)), text->GetRect().top);
}

void ShowBigText(const char* text, float seconds)
{
    if (gGUIBigText == nullptr || gGUIBigText->GetFont() == nullptr || text == nullptr)
        return;
    gBigTextWidth = gGUIBigText->GetFont()->GetStringSize(text).x;
    // Replaces whatever time an earlier message had left. A message given less than a second
    // starts out partly faded at the next update.
    gBigTextTimeLeft = seconds;
    gGUIBigText->SetText(text);
    gGUIBigText->Show();
    FontDescription2* font = gGUIBigText->GetFont();
    // The previous message's fade may have left the font's alpha at 0; this makes the new one
    // opaque at once, without waiting for the next update.
    font->mColour |= 0xFF000000u;
}
