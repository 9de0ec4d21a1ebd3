#pragma once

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
};
extern FrontEndHooks gFrontEndHooks;

// Frees the front end's background through its hook: nothing of the front
// end may be drawn over a game, a playback or the editor, nor outlive the
// device at the program's end.
void UnloadFrontEndBackground();
