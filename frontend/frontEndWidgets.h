#pragma once

#include "interface/interfaceButtons.h"
#include "platform/gui/guiElement2.h"

class GUIButton;
class GUICheckBox;
class GUIFrameBox;
class GUIElement2;
class GUIListBox;
class GUISelectBox;
class GUISlider;
struct GUIEvent;
struct Rect;

// The standard button, 150 wide, captioned "back"; its mouse-up calls onBack.
GUIButton* CreateBackButton(void (*onBack)());
// A text link in the main font; the rect becomes 16 high and as wide as the caption.
GUIButton* CreateLinkButton(const char* caption, Rect& rect, GUIElement2* parent);

// The front end's framed box (system/frontEndBox.xml), top-level at the
// screen's top left.
GUIFrameBox* CreateFrontEndBox(const char* name, float width, float height);

// The front end's 12 x 12 check box on the window sheet.
GUICheckBox* CreateCheckBox(const char* name, GUIElement2* parent);

// The front end's 200 pixels wide slider; its track runs along the middle.
GUISlider* CreateSlider(const char* name, GUIElement2* parent);
// The front end's drop-down choice in the main font, its list opening below.
GUISelectBox* CreateSelectBox(const char* name, const Rect& rect, GUIElement2* parent);

// The front end's list of names (recorded games, servers): 350 wide and
// height high at 20, 35 in its parent, rows of 20 in the main font with the
// folder icon of the "directory" kind, and text up to textRight in a row.
GUIListBox* CreateFrontEndList(const char* name, float height, float textRight, GUIElement2* parent);

// The program's version text in the lower right corner, in the main font.
void DrawFrontEndVersionText();

// Entering a front-end screen: the background loaded, the menu music on and
// the pointer back to the default one.
void EnterFrontEndScreen();

// The steps every front-end frame shares. The frame goes on only while the
// window is active and the device can draw; otherwise this sleeps a little
// and answers false.
bool FrontEndFrameCanDraw();
// The GUI reads the application's mouse.
void FrontEndGuiInput();
// Escape asks the program to quit (true: the frame stops there); F10 then
// calls onBack when there is one. Without a keyboard nothing happens.
bool FrontEndQuitAndBackKeys(void (*onBack)());
// SysRq saves a screenshot on every front-end screen.
void FrontEndScreenshotKey();

// A front-end picture starts with the scene cleared, alpha blending on and
// textures filtered; false (nothing to draw or end) when the scene cannot begin.
bool BeginFrontEndScene();
// The GUI updated by the frame's time and drawn over what the screen drew.
void RenderFrontEndGui();
// The version text over everything, then the scene ended and presented.
void PresentFrontEndScene();
// A screen over the background: the bottom bar, the message box with the
// title, what drawPicture draws (when given; a character's picture, under
// the widgets), the GUI and the version text.
void DrawFrontEndFrame(const char* title, void (*drawPicture)() = nullptr);
