#pragma once

class GUIButton;
class GUIElement2;
struct Rect;

// What the client asks of the front end, which sits above it: the front end
// installs these when the program starts; while a hook is null the client
// only logs what it would have shown.
struct FrontEndHooks
{
    // Sets the text of the message screen; the caller then asks for that screen.
    void (*mShowMessage)(const char* text) = nullptr;
    // Frees the front end's background picture (a game or editing session
    // is entered).
    void (*mUnloadBackground)() = nullptr;
    // Draws the front end's background picture over the whole window (the
    // status and loading screens stand on it), loading it when needed.
    void (*mDrawBackground)() = nullptr;
    // The settings window, which also opens over a running game: whether it
    // is open, building it (with the focus), destroying it, and the volume
    // sliders it applies every frame while it is open.
    bool (*mSettingsWindowOpen)() = nullptr;
    void (*mOpenSettingsWindow)() = nullptr;
    void (*mCloseSettingsWindow)() = nullptr;
    void (*mApplySettingsVolumes)() = nullptr;
    // Whether the settings window waits for a key to bind: the next key
    // pressed is the binding's alone, and the game must not act on it too.
    bool (*mSettingsBindingKey)() = nullptr;
    // The front end's widget styles for the client's own screens (the
    // benchmark's result): a tabbed window with one tab, the standard
    // button in a parent, and the version text in the lower right corner.
    GUIElement2* (*mCreateTabWindow)(const Rect& rect, const char* tabName, const char* tabCaption) = nullptr;
    GUIButton* (*mCreateButton)(const char* caption, const Rect& rect, GUIElement2* parent) = nullptr;
    void (*mDrawVersionText)() = nullptr;
};
extern FrontEndHooks gFrontEndHooks;

// Frees the front end's background through its hook: nothing of the front
// end may be drawn over a game, a playback or the editor, nor outlive the
// device at the program's end.
void UnloadFrontEndBackground();
