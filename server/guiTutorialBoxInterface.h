#pragma once

#include <functional>

// The Tutorial mode's instruction box as the mode sees it on a client
// world: the texts of each step and the button that goes on. The interface
// layer installs the maker; null, the default, means no box, as in a server
// process.
class GUITutorialBoxInterface
{
public:
    virtual ~GUITutorialBoxInterface() = default;

    // "" hides the button; "continue" or "skip" (any case) caption it.
    virtual void SetButton(const char* caption) = 0;
    // The step's two language keys and where the box stands: "top",
    // "center" or anything else for the bottom of the screen.
    virtual void SetText(const char* upperKey, const char* lowerKey, const char* position) = 0;
    // Takes the box off the interface; the pointer is not used again.
    virtual void Destroy() = 0;

    // What the button does: the mode's next step, which tells the server
    // that the player goes on.
    std::function<void()> mOnContinue;
};

inline GUITutorialBoxInterface* (*gCreateGUITutorialBox)(const char* name) = nullptr;
