/*
 * Builds a small menu about one named creature and turns a click into a chat command. The
 * constructor looks the creature up in the client world, decides which choices fit and stacks a
 * text link for each. A click reaches the static Choose, which finds the menu through
 * gPlayerContextMenu, takes the creature's name from the element's name and writes the command
 * into gChatInputLine. A whisper is left open for typing, while the other commands are run at once
 * through gRunChatInputLine. Every accepted choice, cancel included, ends by closing the menu.
 */
#include "interface/guiPlayerContextMenu.h"

#include "app/application.h"
#include "app/language.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "creatures/creature.h"
#include "interface/guiFrameBox.h"
#include "interface/interfaceSounds.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "util/log.h"
#include "world/globalState.h"
#include "world/world.h"

#include <algorithm>
#include <string>

GUIPlayerContextMenu* gPlayerContextMenu = nullptr;
void (*gRunChatInputLine)() = nullptr;

namespace
{
constexpr float kButtonPitch = 24.0f;
// Both tables are indexed by Choice, so their order must follow the enum. Cancel has no command,
// and Choose must not build a string from its null entry.
const char* const kChoiceKeys[GUIPlayerContextMenu::kChoices] = {"game.ui.whisper", "game.ui.kickVote", "game.ui.mute",
                                                                 "game.ui.unmute", "cancel"};
const char* const kCommands[GUIPlayerContextMenu::kChoices] = {"/whisper ", "/kickVote ", "/mute ", "/unmute ",
                                                               nullptr};

// A text link in the main font, as wide as its caption.
GUIButton* CreateLink(GUIManager2* manager, const char* caption, float x, float y, GUIElement2* parent)
{
    FontDescription2* font = gClientFonts.mFont;
    // Without a font the width is estimated at 8 pixels a character, so a caption of six gets 48.
    const float width = font != nullptr ? font->GetStringSize(caption).x : 8.0f * float(String::TextLength(caption));
    GUIButton* button = new GUIButton(manager, caption, Rect(x, y, x + width, y + 16.0f), parent);
    button->mFont = font;
    button->mTextOffsetX = 0.0f;
    button->SetText(caption);
    return button;
}
} // namespace

GUIPlayerContextMenu::GUIPlayerContextMenu(GUIManager2* manager, const char* creatureName, float x, float y)
    : GUIElement2(manager, creatureName, Rect(0, 0, 0, 0), nullptr)
{
    SetFlags(true, false, false);
    mBox = new GUIFrameBox(manager, "contextBox", Rect(0, 0, 260, 190), this);
    if (gApplication.mDevice != nullptr)
    {
        GUIRenderFrame* frame = new GUIRenderFrame(gApplication.mDevice);
        // The box takes the frame only if the file could be read; a failed one is deleted here and
        // the box's mFrame stays as it was.
        if (frame->FromFile("system/frontEndBox.xml"))
            mBox->mFrame = frame;
        else
        {
            LogWarning("The player menu's frame system/frontEndBox.xml could not be read");
            delete frame;
        }
    }
    mBox->MoveTo(x, y);

    Creature* player = gGlobalState.playerCharacter;
    World* world = gClient.mWorld;
    Creature* creature =
        world != nullptr && creatureName != nullptr ? world->FindCreatureByName(creatureName) : nullptr;
    // All start as false, so a name that matches no creature leaves a menu with cancel alone.
    bool offered[kChoices] = {};
    if (creature != nullptr)
    {
        const bool self = creature == player;
        offered[kWhisper] = !self && !creature->mIsBot;
        offered[kKickVote] = player != nullptr && !self && player->IsAlly(creature) && !creature->mIsBot;
        // Mute and unmute depend on this one answer, so exactly one of them is offered for a
        // creature that was found.
        const bool muted = gClient.IsMuted(creature);
        offered[kUnmute] = muted;
        offered[kMute] = !muted;
    }
    offered[kCancel] = true;

    // Choices not offered leave no gap. For an unmuted human ally the links stand at y + 10, 34,
    // 58 and 82; cancel is last in the enum, so cancelY ends at y + 82 and the box's bottom edge
    // at y + 111.
    float buttonY = y + 10.0f, widest = 0.0f, cancelY = buttonY;
    for (int i = 0; i < kChoices; ++i)
    {
        if (!offered[i])
            continue;
        GUIButton* button = CreateLink(manager, Language::Translate(kChoiceKeys[i]), x + 10.0f, buttonY, mBox);
        button->SetUserData("choice", reinterpret_cast<void*>(intptr_t(i)));
        button->SetCallback(GUIEventType::MouseUp,
                            [](GUIElement2* element, GUIEvent*) { Choose(static_cast<GUIButton*>(element)); });
        mButtons[i] = button;
        widest = std::max(widest, button->GetRect().GetWidth());
        cancelY = buttonY;
        buttonY += kButtonPitch;
    }
    mBox->SetRect(Rect(x, y, x + widest + 20.0f, cancelY + 24.0f + 5.0f));
}

GUIPlayerContextMenu::~GUIPlayerContextMenu()
{
    // The links go before the box that is their parent; slots of choices not offered are null and
    // skipped.
    for (GUIButton*& button : mButtons)
    {
        if (button == nullptr)
            continue;
        button->Destroy();
        button->Release();
        button = nullptr;
    }
    if (mBox != nullptr)
    {
        mBox->Destroy();
        mBox->Release();
    }
}

void GUIPlayerContextMenu::Choose(GUIButton* button)
{
    GUIPlayerContextMenu* menu = gPlayerContextMenu;
    if (menu == nullptr || button == nullptr)
        return;
    // The choice is found by comparing pointers, so a button that is not in the open menu is
    // ignored and the menu stays open.
    int choice = -1;
    for (int i = 0; i < kChoices; ++i)
        if (menu->mButtons[i] == button)
            choice = i;
    if (choice < 0)
        return;
    InterfaceSounds::PlayGenericClick();
    const std::string name = menu->GetName();
    if (choice == kWhisper)
    {
        // The trailing space lets the player type the message straight on: for "Bo" the line reads
        // "/whisper Bo ".
        gChatInputLine.mText = std::string(kCommands[kWhisper]) + name + " ";
        gChatInputLine.mOpen = true;
    }
    else if (choice != kCancel)
    {
        CloseChatInputLine();
        if (gRunChatInputLine != nullptr)
        {
            // Written after the line was closed, so closing cannot disturb the command that is
            // about to run.
            gChatInputLine.mText = kCommands[choice] + name;
            gRunChatInputLine();
        }
    }
    // Must stay last: the menu and the clicked button go with it, so neither may be used
    // afterwards.
    ClosePlayerContextMenu();
}

void OpenPlayerContextMenu(GUIManager2* manager, const char* creatureName, float x, float y)
{
    // Done even when the manager is null, so such a call just closes the open menu.
    ClosePlayerContextMenu();
    if (manager != nullptr)
        gPlayerContextMenu = new GUIPlayerContextMenu(manager, creatureName, x, y);
}

void ClosePlayerContextMenu()
{
    if (gPlayerContextMenu == nullptr)
        return;
    GUIPlayerContextMenu* menu = gPlayerContextMenu;
    // Cleared before the teardown, so code that runs during it finds no menu and a nested close
    // returns at once.
    gPlayerContextMenu = nullptr;
    menu->Destroy();
    menu->Release();
}
