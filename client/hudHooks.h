#pragma once

#include <cstdint>
#include <string>

class CompoundObject;
class Creature;
class FontDescription2;

// What the client asks of the in-game interface. The interface sits beside
// the client and installs these when the program starts; while a hook is
// null the client behaves as without a HUD.
struct HudHooks
{
    // Adds a line of a kind to the chat window; false when there is no chat
    // window to take it.
    bool (*mAddChatLine)(const char* text, int kind) = nullptr;
    // Appends a text wrapped to lines of at most a width in pixels in a font.
    void (*mLayoutText)(const FontDescription2* font, float maxWidth, const char* text, std::string& out) = nullptr;
    // An effect landed on or left a creature (any creature: the list shows
    // the player's).
    void (*mAddEffect)(Creature* owner, const char* name, const char* text) = nullptr;
    void (*mRemoveEffect)(Creature* owner, const char* name) = nullptr;
    // A countdown of the player's starts or ends; false when there is no
    // HUD to show it.
    bool (*mAddTimer)(const char* name, const char* text, float endTime) = nullptr;
    bool (*mRemoveTimer)(const char* name) = nullptr;
    // Drops a tool tip text set for the frame, so that nothing of the game
    // that ends is shown after it.
    void (*mClearToolTip)() = nullptr;
    // The interface's sounds: the music volume follows the settings, and the
    // samples go before the audio manager that made them.
    void (*mApplyMusicVolume)() = nullptr;
    // Stops the front end's music when it plays; a game frame calls it.
    void (*mStopMenuMusic)() = nullptr;
    void (*mUnloadSounds)() = nullptr;
    // The HUD is built when the server names the player's creature, laid
    // out once a frame for the viewport, and torn down when the game ends.
    void (*mCreateGameGUI)() = nullptr;
    void (*mDestroyGameGUI)() = nullptr;
    void (*mUpdateGameGUI)(float dt, float viewportWidth, float viewportHeight) = nullptr;
    // Buttons the server offers and withdraws by their ids.
    void (*mAddOptionButton)(const char* id, const char* caption) = nullptr;
    void (*mRemoveOptionButton)(const char* id) = nullptr;
    // The screen effects' levels: the red damage flash and the death
    // dimming are drawn while above 0.
    float (*mDamageFlash)() = nullptr;
    float (*mDeathFade)() = nullptr;
    // A ping of a creature's player for the map window; false when there is
    // no map to show it.
    bool (*mAddMapPing)(Creature* creature, float x, float y, float z, unsigned kind) = nullptr;
    // The in-game menu key (F10) opens or closes the menu; the map key opens
    // or closes the big map, making the map window first where the game has
    // no HUD (the editor, a playback).
    void (*mToggleIngameMenu)() = nullptr;
    // Takes the in-game menu down when it is open.
    void (*mCloseIngameMenu)() = nullptr;
    void (*mToggleBigMap)() = nullptr;
    // Asks for a hint by its id, shown for some seconds once per run.
    void (*mShowTutorialPopUp)(const char* id, float seconds) = nullptr;
    // Frees the hints' table and queue; the client's shutdown calls it, so
    // nothing of them outlives the program's end.
    void (*mUnloadTutorialPopups)() = nullptr;
    // The timer the server keeps for one of the player's actions reaches the
    // quick slot that shows it: a channel's length and what is left of it,
    // or a count of charges out of a maximum (the other pair is 0). False
    // when no slot shows the action.
    bool (*mSetActionTimer)(uint32_t actionCrc, float channelTime, float channelTimeLeft, unsigned chargeCount,
                            unsigned chargeMaximum) = nullptr;
    // A quick-slot key was pressed: the slot of that number (0 for the first)
    // is used as by a click, once per press of the key.
    void (*mPressQuickslot)(int number, int key) = nullptr;
    // The label over what the cursor points at: a creature, an interactive
    // object, or neither (both null).
    void (*mShowMouseOver)(Creature* creature, CompoundObject* object) = nullptr;
    // The abort key asks the casting bar to cancel the cast; false when no
    // cast can be cancelled there.
    bool (*mCancelCast)() = nullptr;
    // The drop key clicks the first button the server offers; false when
    // there is none.
    bool (*mPressFirstOptionButton)() = nullptr;
};
extern HudHooks gHudHooks;
