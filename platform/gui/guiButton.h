#pragma once

#include "platform/gui/guiElement2.h"

class FontDescription2;
class GUIRenderFrame;
class Texture;

// A push button: an optional frame, an optional picture (a cell of a
// texture) and a caption. What it does is its callbacks' business: the
// click callback runs when a press and release both happen on it, the
// mouse-up callback on every release over it. Presses anywhere on the
// button, its pictures and texts included, are the button's.
class GUIButton : public GUIElement2
{
public:
    GUIButton(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIButton() override;

    // Sets the caption. An axis whose offset the caller has not placed (it
    // is still 0, or what the last centring gave) centres the new caption;
    // an offset the caller set is kept.
    void SetText(const char* text);
    const char* GetText() const { return mText.GetText(); }

    // Gives the button its frame and sets the frame flag; an owned frame is
    // deleted with the button or when another frame replaces it.
    void SetFrame(GUIRenderFrame* frame, bool owned);

    void Render() override;
    // A control: it takes the mouse whatever the second flag says, and
    // presses on its pictures and captions are its own.
    bool TakesMouse() const override { return true; }
    bool GathersChildInput() const override { return true; }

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
    // Owned only when mOwnsFrame is set (see SetFrame).
    GUIRenderFrame* mFrame = nullptr;
    bool mFrameFlag = false;
    bool mOwnsFrame = false;

protected:
    String mText;

private:
    // The offsets the last centring gave; NaN before the first.
    float mCentredX;
    float mCentredY;
};
