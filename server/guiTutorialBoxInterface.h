#pragma once

class NetPacket;
class Texture;
class Tutorial;

// The tutorial's instruction box as the mode sees it: the texts of the step
// that runs and the one button that goes on. The mode calls, at the start of
// every step, SetButton and then SetText; the box's button calls the mode's
// NextStep. The box lays itself out and picks its fonts itself.
class GUITutorialBoxInterface
{
public:
    virtual ~GUITutorialBoxInterface() = default;

    // "continue" or "skip" (any case) shows the button with that word
    // translated; "" hides it.
    virtual void SetButton(const char* caption) = 0;
    // The language keys of the upper (small) and lower (big) text, and where
    // the box stands: "top", "center" or anything else for the bottom.
    virtual void SetText(const char* upperKey, const char* lowerKey, const char* position) = 0;
    // Takes the box off the interface; the pointer is not used again.
    virtual void Destroy() = 0;

    Tutorial* mMode = nullptr;
    const char* mTextureFile = nullptr;
    // The interface texture the box loaded, for the mode's map markers;
    // null while there is none.
    Texture* mTexture = nullptr;
};

// Makes the box (name, the GUI manager of the client, an empty rectangle, no
// parent); null, which means no box, until the interface installs its maker.
extern GUITutorialBoxInterface* (*gCreateGUITutorialBox)(const char* name);

// How a client world's tutorial tells its game server that the player goes
// on: the client installs a sender of its outgoing game messages. Null, the
// default, sends nothing (a world without a client, an editor).
extern void (*gSendTutorialMessage)(NetPacket& packet);
