#pragma once

#include "platform/gui/guiElement2.h"

class GUIButton;
class GUIFrameBox;

// The menu a right click on an ally row or the target plate opens about one
// creature: whisper to it, vote to kick it, mute or unmute it, or cancel.
// The element's name is the creature's name. At most one is open.
class GUIPlayerContextMenu : public GUIElement2
{
public:
    enum Choice
    {
        kWhisper = 0,
        kKickVote,
        kMute,
        kUnmute,
        kCancel,
        kChoices,
    };

    // Opens at a screen point with the choices that fit the creature of that
    // name in the client world.
    GUIPlayerContextMenu(GUIManager2* manager, const char* creatureName, float x, float y);
    ~GUIPlayerContextMenu() override;

    void Update(float dt) override {}
    void Render() override {}

    // Null for a choice the menu does not offer.
    GUIButton* GetButton(Choice choice) const { return mButtons[choice]; }
    GUIFrameBox* GetBox() const { return mBox; }
    // Does what a choice's button does; the menu is gone afterwards.
    static void Choose(GUIButton* button);

private:
    GUIFrameBox* mBox = nullptr;
    GUIButton* mButtons[kChoices] = {};
};

// The open player menu; null while none is.
extern GUIPlayerContextMenu* gPlayerContextMenu;

// Closes the open menu, if any, and opens one about the creature.
void OpenPlayerContextMenu(GUIManager2* manager, const char* creatureName, float x, float y);
void ClosePlayerContextMenu();

// Runs the chat input line as the player's chat commands would on Enter;
// the client's chat commands install it. While it is null the menu's kick
// vote, mute and unmute run nothing.
extern void (*gRunChatInputLine)();
