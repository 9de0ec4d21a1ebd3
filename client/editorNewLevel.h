#pragma once

#include "client/screen.h"

class GUIButton;
class GUIInput;

// The new-level window: a name and the two sizes in world units; OK makes
// the level folder (a flat terrain and an empty world) and goes back to the
// editor's home screen, Cancel goes back without writing anything. A
// refused request keeps the window open with its reason, centred under it.
extern const Screen kNewLevelScreen;

namespace NewLevelWindow
{
void Enter();
void Frame();
void Leave();
// The click of both buttons.
void OnOk(GUIButton* button);
// Clears the placeholder text of an input that still shows it.
void OnInputFocus(GUIInput* input);
void ShowError(const char* text);
// The window's elements while it is open (null when closed), for the tests.
GUIInput* GetNameInput();
GUIInput* GetSizeXInput();
GUIInput* GetSizeZInput();
GUIButton* GetOkButton();
GUIButton* GetCancelButton();
const char* GetErrorText();
} // namespace NewLevelWindow
