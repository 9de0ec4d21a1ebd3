#pragma once

#include "platform/gui/guiElement2.h"
#include "util/string.h"

class Texture;

// The plate of the player's current target at the top of the screen: its
// name, its bars for a creature, and a button that drops the target. A
// click engages the target or aims a queued action at it; a right click
// opens the player menu about it.
class GUITargetInfo : public GUIElement2
{
public:
    static constexpr int kWidth = 191;
    static constexpr int kHeight = 34;
    // The drop-target button takes the plate's last pixels.
    static constexpr float kDropButtonWidth = 37.0f;

    GUITargetInfo(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUITargetInfo() override;

    void Render() override;
    bool ContainsPoint(float x, float y) override;
    void OnMouseDown(GUIEvent* event) override;
    void OnContext(GUIEvent* event) override;

    // The name drawn in the last frame (grey while the target is not engaged).
    const String& GetNameText() const { return mNameText; }

private:
    // The HUD sheet, taken from the device for the element's life.
    Texture* mTexture = nullptr;
    String mNameText;
    Rect mNameClip;
};

// The HUD's target plate while a game runs; null otherwise.
extern GUITargetInfo* gGUITargetInfo;
