#pragma once

#include "server/guiPixelRegion.h"

class Domination;
class Texture;

// The Domination window as the mode sees it: scores, times to win, blessing
// levels and the respawn-point buttons, all read from the mode's teams,
// members and images while it draws. The window picks its fonts itself.
class GUIDominationWindowInterface
{
public:
    virtual ~GUIDominationWindowInterface() = default;

    // Shows the window and brings it to the front.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes the window off the interface; the pointer is not used again.
    virtual void Destroy() = 0;

    Domination* mMode = nullptr;
    const char* mTextureFile = nullptr;
    GUIPixelRegion mBackgrounds[2];
    // The interface texture the window loaded, for the mode's own markers
    // and pieces; null while there is none.
    Texture* mTexture = nullptr;
};

// Makes the window (name, no parent, an empty rectangle); null, which means
// no window, until the interface installs its maker.
extern GUIDominationWindowInterface* (*gCreateGUIDominationWindow)(const char* name);
