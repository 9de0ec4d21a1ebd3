#pragma once

#include "server/guiPixelRegion.h"

class Lounge;

// The Lounge's team window: both player lists, read from the mode while it
// draws. The window picks its fonts itself.
class GUILoungeWindowInterface
{
public:
    virtual ~GUILoungeWindowInterface() = default;

    // Set and clear the window's visibility flag.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes the window off the interface; the pointer is not used again.
    virtual void Destroy() = 0;

    Lounge* mMode = nullptr;
    const char* mTextureFile = nullptr;
    GUIPixelRegion mBackgrounds[2];
};

// Makes the window (name, an empty rectangle); null, which means no window,
// until the interface installs its maker.
extern GUILoungeWindowInterface* (*gCreateGUILoungeWindow)(const char* name);
