#pragma once

#include "server/guiPixelRegion.h"

#include <cstdint>

class Deathmatch;

// The Deathmatch scoreboard as the mode sees it. The interface layer
// provides the window; the mode fills the fields and the window reads the
// mode's member records while it draws. The window picks its two fonts
// from the interface itself.
class GUIDeathmatchScoreInterface
{
public:
    virtual ~GUIDeathmatchScoreInterface() = default;

    // Set and clear the shown flag.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes the window off the interface and drops the mode's hold on it;
    // the pointer is not used again.
    virtual void Destroy() = 0;

    Deathmatch* mMode = nullptr;
    const char* mTextureFile = nullptr;
    GUIPixelRegion mBackgrounds[2];
    uint32_t mLightRoundsWon = 0;
    uint32_t mDarkRoundsWon = 0;
    uint32_t mRound = 0;
    // World time at which the running round's time is up; 0 between rounds.
    float mRoundEndTime = 0.0f;
};

// Makes the scoreboard (name, no parent, an empty rectangle); null, which
// means no window, until the interface installs its maker, as in a server
// process.
extern GUIDeathmatchScoreInterface* (*gCreateGUIDeathmatchScore)(const char* name);
