#pragma once

class GUIButton;
class GUIElement2;
struct Rect;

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
