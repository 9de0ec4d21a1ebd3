#pragma once

#include "util/string.h"

class GUIButton;
class GUIText;
class GUIWindow;
struct Screen;

// One text for the player in a small window with an OK button, after which
// the start screen follows. The texts stay until the next ShowMessage.
struct MessageScreenState
{
    GUIWindow* mWindow = nullptr;
    GUIButton* mOkButton = nullptr;
    // The window's caption.
    GUIText* mTitle = nullptr;
    String mMessage;
    // The text broken into lines for the window's width.
    String mWrappedMessage;
};
extern MessageScreenState gMessageScreenState;

// Sets the text (a translation request is expanded); the caller asks for
// the message screen right after.
void ShowMessage(const char* text);

namespace MessageScreen
{
constexpr float kTextWidth = 380.0f;

void Enter();
void Frame();
void Leave();
// The OK button: back to the start screen.
void OnOk();
// Centres the window in the application's window.
void Layout();
} // namespace MessageScreen

extern const Screen kMessageScreen;
