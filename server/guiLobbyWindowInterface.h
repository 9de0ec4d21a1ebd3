#pragma once

#include "server/guiPixelRegion.h"

class Lobby;

// The Lobby's team window: both player lists with their ok flags, read from
// the mode while it draws. The window picks its fonts itself.
class GUILobbyWindowInterface
{
public:
    virtual ~GUILobbyWindowInterface() = default;

    // Set and clear the window's visibility flag.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes the window off the interface; the pointer is not used again.
    virtual void Destroy() = 0;

    Lobby* mMode = nullptr;
    const char* mTextureFile = nullptr;
    GUIPixelRegion mBackgrounds[2];
};

// Makes the window (name, an empty rectangle); null, which means no window,
// until the interface installs its maker.
extern GUILobbyWindowInterface* (*gCreateGUILobbyWindow)(const char* name);
