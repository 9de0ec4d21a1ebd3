#include "platform/gui/guiButton.h"

#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"

GUIButton::GUIButton(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, true, false);
}

void GUIButton::SetText(const char* text)
{
    mText.Set(text ? text : "");
    float w = 0.0f, h = 0.0f;
    MeasureColouredText(mFont, mText.GetText(), w, h);
    mTextOffsetX = (mRect.GetWidth() - w) * 0.5f;
    mTextOffsetY = (mRect.GetHeight() - h) * 0.5f;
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
