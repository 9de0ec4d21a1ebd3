#pragma once

#include "graphics/textureRect.h"

class RelicConquest;

// What the RelicConquest mode sees of its status and respawn-point window on
// a client world. The in-game interface provides the window through
// gCreateGUIRelicConquestWindow; the mode fills the fields below and shows
// or hides it. A process without an interface (a dedicated server, most
// tests) leaves the hook null and the mode then runs without a window.
class GUIRelicConquestWindowInterface
{
public:
    virtual ~GUIRelicConquestWindowInterface() = default;

    // Shows the window and brings it to the front.
    virtual void Show() = 0;
    virtual void Hide() = 0;

    // The mode the window reads its spawn groups and members from.
    RelicConquest* mMode = nullptr;
    // The two panels, then the relic cells: Dark open, carried, captured,
    // Light open, carried, captured.
    TextureRect mImages[8];
    int mRelicCount = 0;
    int mLightCaptured = 0;
    int mDarkCaptured = 0;
    int mLightCarriers = 0;
    int mDarkCarriers = 0;
};

// Builds the window by name ("RelicConquest") with the interface's own GUI
// manager and fonts; the caller owns the result and deletes it. Null by
// default: no window.
extern GUIRelicConquestWindowInterface* (*gCreateGUIRelicConquestWindow)(const char* name);
