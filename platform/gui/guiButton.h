#pragma once

#include "platform/gui/guiElement2.h"

class FontDescription2;
class GUIRenderFrame;
class Texture;

// A push button: an optional frame, an optional picture (a cell of a
// texture) and a caption. What it does is its callbacks' business: the
// click callback runs when a press and release both happen on it, the
// mouse-up callback on every release over it.
class GUIButton : public GUIElement2
{
public:
    GUIButton(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);

    // Sets the caption and centres it in the button (the offsets are then the
    // caption's position from the top-left corner).
    void SetText(const char* text);
    const char* GetText() const { return mText.GetText(); }

    void Render() override;

    FontDescription2* mFont = nullptr;
    // The caption's position from the button's top-left corner.
    float mTextOffsetX = 0.0f;
    float mTextOffsetY = 0.0f;
    uint32_t mTextColour = 0xFFFFFFFF;
    // The picture (not owned: the caller gives its use back after the
    // button is gone) and its cell in texture coordinates (0..1).
    Texture* mTexture = nullptr;
    Rect mTextureRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
    // Drawn under the picture and the caption while the frame flag is set.
    // The button does not own it.
    GUIRenderFrame* mFrame = nullptr;
    bool mFrameFlag = false;

protected:
    String mText;
};
