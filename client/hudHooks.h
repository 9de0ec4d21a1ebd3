#pragma once

// What the client asks of the in-game interface. The interface sits beside
// the client and installs these when the program starts; while a hook is
// null the client behaves as without a HUD.
struct HudHooks
{
    // Adds a line of a kind to the chat window; false when there is no chat
    // window to take it.
    bool (*mAddChatLine)(const char* text, int kind) = nullptr;
};
extern HudHooks gHudHooks;
