#pragma once

#include "client/screen.h"

class GUIButton;
class GUIElement2;

// The result of the last benchmark run: its figures from the result file
// (the first frames left out) in a window over the title picture, until its
// Ok button or Escape gives the start screen back.
extern const Screen kBenchmarkScreen;

namespace BenchmarkScreen
{
void Enter();
void Frame();
void Leave();
// Places the window in the middle of the application's window.
void Layout();
// The Ok button's action: back to the start screen.
void OnOk();
// The result window and its button while the screen is current; null else.
GUIElement2* GetWindow();
GUIButton* GetOkButton();
} // namespace BenchmarkScreen
