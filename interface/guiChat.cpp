/*
 * Keeps the recent chat lines and draws those in view as one block of coloured text. AddLine wraps
 * and measures a line once and adds its height to a running total that drives the scrollbar;
 * Update advances the clock the lines are aged by; Render picks lines by scroll position and age
 * and joins them into one string. Whether the chat input line is open decides between the
 * scrollable view and the fading one.
 */
#include "interface/guiChat.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/clientFonts.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/texture.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiScrollbar.h"

#include <cstdio>

GUIChat* gGUIChat = nullptr;

namespace
{
// Lines more than this far above the newest count as the user having
// scrolled up: new lines then leave the view where it is.
constexpr float kFollowDistance = 120.0f;
constexpr float kScrollStep = 20.0f;
constexpr float kInputWidth = 411.0f;

// Returns false for a kind without a colour and leaves the argument alone, so the line keeps its
// default and Render adds no colour code.
bool ColourOfKind(int kind, uint32_t& colour)
{
    switch (kind)
    {
    case 1:
        colour = 0xFF00FF00;
        return true;
    case 2:
        colour = 0xFFFFBB23;
        return true;
    case 4:
        colour = 0xFFFF0000;
        return true;
    case 5:
        colour = 0xFFEC1CE0;
        return true;
    default:
        return false;
    }
}

// Writes the markup "|c" with alpha first: alpha 0x80 and 0xFFFF0000 give "|c80FF0000". The
// colour's own top byte is masked off, so only the separate alpha counts.
void AppendColour(String& out, unsigned alpha, uint32_t rgb)
{
    char code[16];
    std::snprintf(code, sizeof(code), "|c%02X%06X", alpha & 0xFFu, unsigned(rgb & 0xFFFFFFu));
    out.Append(code);
}

float ClientHeight()
{
    return float(gApplication.mClientHeight);
}
} // namespace

GUIChat::GUIChat(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlag(FlagRaiseOnClick, true);
    SetFlag(FlagReceivesMouse, true);
    // Created under the chat's parent and not under the chat itself, so this class has to show,
    // hide, place and destroy it on its own.
    mScrollbar = new GUIScrollbar(manager, "ChatScrollbar", rect, parent);
    Device3D* device = gApplication.mDevice;
    mScrollbar->Load("system/newScrollbar.xml", device);
    if (device != nullptr)
    {
        // Both cells share the interface sheet, held once for the window.
        mBackground.mTexture = device->GetTexture("system/textures/gameGUI.dds", 4);
        mInputBox.mTexture = mBackground.mTexture;
        mBackground.SetPixels(34.0f, 850.0f, 426.0f, 125.0f);
        mInputBox.SetPixels(34.0f, 986.0f, 426.0f, 28.0f);
    }
}

GUIChat::~GUIChat()
{
    for (Line* line : mLines)
        delete line;
    mLines.clear();
    if (mScrollbar != nullptr)
    {
        mScrollbar->Destroy();
        mScrollbar->Release();
        mScrollbar = nullptr;
    }
    // Both cells point to the same texture but it was fetched once, so it is released once,
    // through the background, and both pointers are cleared.
    if (mBackground.mTexture != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(mBackground.mTexture);
    mBackground.mTexture = nullptr;
    mInputBox.mTexture = nullptr;
}

FontDescription2* GUIChat::ChooseFont()
{
    return gSettings.mUseSmallChatFont ? gClientFonts.mSmallChatFont : gClientFonts.mChatFont;
}

void GUIChat::AddLine(const char* text, int kind)
{
    // Makes room before adding, so there are never more than kMaxLines lines. The dropped line's
    // height is taken off too, which keeps mTotalHeight equal to the sum of the kept lines.
    if (static_cast<int>(mLines.size()) >= kMaxLines)
    {
        Line* oldest = mLines.front();
        mTotalHeight -= oldest->mHeight;
        delete oldest;
        mLines.erase(mLines.begin());
    }
    Line* line = new Line;
    line->mKind = kind;
    line->mText = text != nullptr ? text : "";
    line->mTime = mClock;
    line->mHasColour = ColourOfKind(kind, line->mColour);

    FontDescription2* font = ChooseFont();
    if (font != nullptr)
    {
        // The wrapping and the height are fixed here, with the font chosen at this moment; Render
        // only adds up the stored heights.
        LayoutText(mWords, font, kWrapWidth, line->mText.GetText(), line->mWrapped);
        line->mHeight = font->GetStringSize(line->mWrapped.GetText()).y + font->mLineSpacing * font->mScale;
    }
    else
    {
        // Without fonts (no device) the line is kept unwrapped and takes no room.
        line->mWrapped = line->mText;
    }
    mLines.push_back(line);
    const float oldTotal = mTotalHeight;
    mTotalHeight += line->mHeight;

    // The new height is set before the jump below, so that the scrollbar's range already includes
    // the new line.
    mScrollbar->SetParameters(kViewHeight, mTotalHeight, kScrollStep);
    // Compares with the height before this line was added. If that was 500, a view at its end
    // stands at 390 and follows; one scrolled up to 370 is under the limit of 380 and stays.
    if (mScrollbar->GetPosition() >= oldTotal - kFollowDistance)
        mScrollbar->ScrollTo(mTotalHeight);
}

void GUIChat::Update(float dt)
{
    mClock += dt;
    const float h = ClientHeight();
    if (gChatInputLine.mOpen)
        SetRect(Rect(33.0f, h - 250.0f, 459.0f, h - 100.0f));
    else
        SetRect(Rect(-1.0f, -1.0f, -1.0f, -1.0f));
}

void GUIChat::Render()
{
    GUIManager2* manager = GetManager();
    FontDescription2* font = ChooseFont();
    const float h = ClientHeight();
    mViewRect = Rect(33.0f, h - 250.0f, 459.0f, h - 125.0f);
    const bool open = gChatInputLine.mOpen;

    if (open)
    {
        mScrollbar->Show();
        // Without the interface sheet the cells would be flat white boxes.
        if (mBackground.mTexture != nullptr)
            manager->AddRenderItem(mViewRect, mBackground.mTexture, GUIBlend::Alpha,
                                   Rect(mBackground.mLeft, mBackground.mTop, mBackground.mRight, mBackground.mBottom),
                                   0xFFFFFFFF, nullptr, GUIFilter::Linear);
        mScrollbar->SetRect(Rect(9.0f, h - 250.0f, 32.0f, h - 125.0f));
        mScrollbar->SetParameters(kViewHeight, mTotalHeight, kScrollStep);
        mScrollbar->OnUpdate();
        if (mInputBox.mTexture != nullptr)
            manager->AddRenderItem(Rect(33.0f, h - 120.0f, 459.0f, h - 92.0f), mInputBox.mTexture, GUIBlend::Alpha,
                                   Rect(mInputBox.mLeft, mInputBox.mTop, mInputBox.mRight, mInputBox.mBottom),
                                   0xFFFFFFFF, nullptr, GUIFilter::Linear);
        // Copied afresh in each open frame, so the caret appended below does not pile up.
        mInputText = gChatInputLine.mText.c_str();
        if (font != nullptr)
        {
            // The width is that of the typed text; the caret is drawn past it.
            const float width = font->GetStringSize(mInputText.GetText()).x;
            if (gChatInputLine.mCaretVisible)
                mInputText.Append(":");
            const float y = gSettings.mUseSmallChatFont ? h - 114.0f : h - 116.0f;
            float x = 38.0f;
            // Moves a long text left so that its end stays in sight. A width of 500 starts at -51
            // and ends at 449, which leaves 10 pixels for the caret before the clip at 459.
            if (width > kInputWidth)
                x -= width - kInputWidth;
            mInputClip = Rect(38.0f, y, 459.0f, y + 25.0f);
            manager->AddRenderItem(font, mInputText.GetText(), x, y, 0xFFFFFFFF, &mInputClip);
        }
    }
    else
    {
        mScrollbar->Hide();
        // Keeps the closed view on the newest lines; a position scrolled to earlier is lost on
        // closing.
        mScrollbar->ScrollTo(mTotalHeight - kViewHeight);
    }

    mVisibleText = "";
    const float offset = mScrollbar->GetPosition();
    float a = 0.0f;
    for (const Line* line : mLines)
    {
        if (a > offset + kViewHeight)
            break;
        a += line->mHeight;
        if (a <= offset)
            continue;
        const float age = mClock - line->mTime;
        if (open || age <= kLineLifetime - 1.0f)
        {
            if (line->mHasColour)
            {
                AppendColour(mVisibleText, 0xFF, line->mColour);
                mVisibleText.Append(line->mWrapped);
                mVisibleText.Append("|r");
            }
            else
            {
                mVisibleText.Append(line->mWrapped);
            }
        }
        else if (age < kLineLifetime)
        {
            // The age lies between 19 and 20 s here, so the result stays within a byte: at 19.5 s
            // it is 127. A line without a colour fades as white, because the code that carries the
            // alpha needs a colour.
            const unsigned alpha = unsigned((kLineLifetime - age) * 255.0f);
            AppendColour(mVisibleText, alpha, line->mHasColour ? line->mColour : 0xFFFFFFFF);
            mVisibleText.Append(line->mWrapped);
            mVisibleText.Append("|r");
        }
        // Added for expired lines as well. They are older and come first, so they only make the
        // block taller at its top.
        mVisibleText.Append("\n");
    }

    if (font != nullptr && mVisibleText.GetLength() > 0)
    {
        const float height = font->GetStringSize(mVisibleText.GetText()).y;
        const Rect clip(mViewRect.left, h - 245.0f, mViewRect.right, h - 132.0f);
        // The block is placed by its bottom edge, so the newest line keeps its place and older
        // ones are cut off at the top by the clip.
        manager->AddRenderItem(font, mVisibleText.GetText(), 40.0f, h - 130.0f - height, 0xFFFFFFFF, &clip);
    }
}
