/*
 * A push button queues its drawing back to front: frame, then picture, then caption. SetText
 * measures the caption with the current font and rectangle and stores the offsets Render later
 * adds to the button's corner, so the font has to be set first, and a later resize does not
 * recentre the text. SetFrame keeps the pointer, its ownership and the flag in step.
 */
#include "platform/gui/guiButton.h"

#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"

#include <cmath>

GUIButton::GUIButton(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent), mCentredX(std::nanf("")), mCentredY(std::nanf(""))
{
    SetFlags(false, true, false);
}

GUIButton::~GUIButton()
{
    if (mOwnsFrame)
        delete mFrame;
}

void GUIButton::SetFrame(GUIRenderFrame* frame, bool owned)
{
    // Passing the frame the button already holds must not delete it; only its ownership is
    // updated.
    if (mOwnsFrame && mFrame != frame)
        delete mFrame;
    mFrame = frame;
    mOwnsFrame = owned && frame != nullptr;
    mFrameFlag = frame != nullptr;
}

void GUIButton::SetText(const char* text)
{
    mText.Set(text ? text : "");
    float w = 0.0f, h = 0.0f;
    MeasureColouredText(mFont, mText.GetText(), w, h);
    // An axis still at its default or at the last centring follows the
    // caption; one the caller placed keeps its place.
    auto unplaced = [](float offset, float centred)
    { return std::isnan(centred) ? offset == 0.0f : offset == centred; };
    // On a button 100 wide, a caption 40 wide gets offset 30 and a later one 60 wide gets 20, but
    // an offset the caller changed to 5 stays.
    if (unplaced(mTextOffsetX, mCentredX))
        mTextOffsetX = mCentredX = (mRect.GetWidth() - w) * 0.5f;
    if (unplaced(mTextOffsetY, mCentredY))
        mTextOffsetY = mCentredY = (mRect.GetHeight() - h) * 0.5f;
}

void GUIButton::Render()
{
    uint32_t colour = GetDrawColour();
    if (mFrameFlag && mFrame != nullptr)
        mFrame->Draw(mManager, mRect, colour, GUIBlend::Alpha, nullptr);
    if (mTexture != nullptr)
        mManager->AddRenderItem(mRect, mTexture, GUIBlend::Alpha, mTextureRect, colour, nullptr, GUIFilter::Linear);
    if (!mText.IsEmpty())
    {
        // The caption takes the button's alpha (hover and fades).
        uint32_t alpha = ((mTextColour >> 24) * (colour >> 24) + 127) / 255;
        uint32_t textColour = (alpha << 24) | (mTextColour & 0x00FFFFFF);
        QueueColouredText(mManager, mFont, mText.GetText(), mRect.left + mTextOffsetX, mRect.top + mTextOffsetY,
                          textColour, nullptr);
    }
}
