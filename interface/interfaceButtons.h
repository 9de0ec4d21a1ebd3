#pragma once

class GUIButton;
class GUIElement2;
struct GUIEvent;
struct Rect;

// The game's standard button, in the front end and over the game alike: its
// caption in the small font over the active-button frame. The rect's bottom
// becomes top + 42. It clicks with the interface's click sound and dims a
// little under the pointer; the action is the mouse-up callback, which the
// caller sets.
GUIButton* CreateButton(const char* caption, Rect& rect, GUIElement2* parent);
// The default callbacks of those buttons.
void ButtonClickSound(GUIElement2* element, GUIEvent* event);
void ButtonNoAction(GUIElement2* element, GUIEvent* event);
// Hovering dims an opaque button a little; a button still fading in is left alone.
void ButtonMouseOver(GUIElement2* element, GUIEvent* event);
void ButtonMouseOut(GUIElement2* element, GUIEvent* event);

// The buttons of the in-game windows, in the looks the front end uses too.
// Each clicks with the interface's click sound; what it does is the mouse-up
// or click callback the caller sets.

// Caption in the small font over the active-button frame, 42 pixels high.
GUIButton* CreateInterfaceButton(const char* caption, const Rect& rect, GUIElement2* parent);
// A text link in the normal font, 16 pixels high and as wide as the caption.
GUIButton* CreateInterfaceLinkButton(const char* caption, const Rect& rect, GUIElement2* parent);
// Named and captioned alike in the normal font over a frame of a file, 43
// pixels high.
GUIButton* CreateFramedButton(const char* caption, const char* frameFile, const Rect& rect, GUIElement2* parent);
