#pragma once

#include "platform/gui/guiElement2.h"
#include "util/string.h"

class FontDescription2;
class GUIRenderFrame;

// The HUD's one tool tip. A widget that wants it sets the pending text and
// the position in the frame it is wanted; the tool tip draws that text once
// in a framed box kept inside the screen, and nothing in a frame without.
class GUIToolTip : public GUIElement2
{
public:
    GUIToolTip(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIToolTip() override;

    void Update(float dt) override;
    void Render() override;

    // The box of the last drawn text.
    const Rect& GetBox() const { return mBox; }

    String mShownText;
    // Borrowed; its owner frees it.
    GUIRenderFrame* mFrame = nullptr;
    FontDescription2* mFont = nullptr;
    float mX = 0.0f;
    float mY = 0.0f;
    String mPendingText;

private:
    Rect mBox;
};

// The HUD's tool tip while a game runs; null otherwise.
extern GUIToolTip* gGUIToolTip;
