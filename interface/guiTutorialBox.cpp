/*
 * Builds the tutorial's instruction box and wraps it in the object that the mode talks to.
 * GUITutorialBox owns two texts, a button and a frame; SetText translates, wraps and measures the
 * texts, sizes the box around them and then moves the whole to its place on the screen.
 * GUITutorialBoxWindow passes the mode's calls on to the box and turns a press of the button into
 * the mode's NextStep. SetButton has to come before SetText, because the height depends on whether
 * the button is showing at that moment.
 */
#include "interface/guiTutorialBox.h"

#include "app/application.h"
#include "app/language.h"
#include "client/clientFonts.h"
#include "interface/interfaceButtons.h"
#include "interface/layoutText.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "server/tutorial.h"
#include "util/log.h"
#include "world/globalState.h"

#include <vector>

namespace
{
// Lays a text out at the box's width in a font and measures it.
void PlaceText(GUIText* text, const char* source, float width, float* outWidth, float* outHeight)
{
    std::vector<LayoutWord> words;
    String wrapped;
    FontDescription2* font = text->GetFont();
    if (font != nullptr)
        LayoutText(words, font, width, source, wrapped);
    else
        wrapped.Set(source);
    // Without a font the text goes in unwrapped and its size is reported as 0 by 0.
    float w = 0.0f;
    float h = 0.0f;
    if (font != nullptr)
        MeasureColouredText(font, wrapped.GetText(), w, h);
    text->SetText(wrapped.GetText());
    *outWidth = w;
    *outHeight = h;
}
} // namespace

GUITutorialBox::GUITutorialBox(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, true, false);
    mUpperText = new GUIText(manager, "", rect, this);
    mUpperText->SetFont(gClientFonts.mSmallFont);
    mLowerText = new GUIText(manager, "", rect, this);
    mLowerText->SetFont(gClientFonts.mChatFont);
    mLowerText->mColour = 0xFFFFCC00u;
    if (gApplication.mDevice != nullptr)
    {
        mFrame = new GUIRenderFrame(gApplication.mDevice);
        if (!mFrame->FromFile("system/frontEndBox.xml"))
            LogWarning("The tutorial box's frame system/frontEndBox.xml could not be read");
    }
    mButton = CreateInterfaceButton("", Rect(rect.left, rect.top, rect.left + 140.0f, rect.top + 35.0f), this);
    mButton->Hide();
    // mOnContinue is looked up at the press, not here, so the owner can set it after construction,
    // as GUITutorialBoxWindow does.
    mButton->SetCallback(GUIEventType::MouseUp,
                         [this](GUIElement2*, GUIEvent*)
                         {
                             if (mOnContinue)
                                 mOnContinue();
                         });
}

GUITutorialBox::~GUITutorialBox()
{
    DestroyElement(mUpperText);
    DestroyElement(mLowerText);
    DestroyElement(mButton);
    delete mFrame;
}

void GUITutorialBox::SetButton(const char* caption)
{
    // A null or empty caption hides the button. The two known captions are matched in any case and
    // replaced by their translation; another caption keeps the label the button already has.
    if (caption == nullptr || caption[0] == 0)
    {
        mButton->Hide();
        return;
    }
    if (String::TextEqualsNoCase(caption, "Continue"))
        mButton->SetText(Language::Translate("continue"));
    else if (String::TextEqualsNoCase(caption, "Skip"))
        mButton->SetText(Language::Translate("skip"));
    mButton->Show();
}

void GUITutorialBox::SetText(const char* upperKey, const char* lowerKey, const char* position)
{
    float w1 = 0.0f, h1 = 0.0f, w2 = 0.0f, h2 = 0.0f;
    PlaceText(mUpperText, Language::Translate(upperKey != nullptr ? upperKey : ""), kTextWidth, &w1, &h1);
    PlaceText(mLowerText, Language::Translate(lowerKey != nullptr ? lowerKey : ""), kTextWidth, &w2, &h2);
    // Everything is laid out from the box's own corner, then the box moves.
    const Rect& at = GetRect();
    const float x = at.left;
    const float y = at.top;
    // With h1 = 20 and h2 = 60 the upper text spans y + 20 to y + 40 and the lower one y + 60 to y
    // + 120, which leaves 20 between them.
    mUpperText->SetRect(Rect(x + 20.0f, y + 20.0f, x + 20.0f + w1, y + 20.0f + h1));
    mLowerText->SetRect(Rect(x + 20.0f, y + h1 + 40.0f, x + 20.0f + w2, y + h1 + 40.0f + h2));
    float bottom = 40.0f;
    if (!mButton->IsHidden())
    {
        mButton->MoveTo(x + 340.0f, y + h1 + h2 + 40.0f);
        // For the same texts the button covers y + 120 to y + 155 and the height is 180; without
        // it the height is 145. Both leave 25 below the last item.
        bottom = 75.0f;
    }
    const float height = h1 + h2 + 25.0f + bottom;
    // Only the box's own size changes here; its children stay where they
    // were put and move with it below.
    mRect = Rect(x, y, x + kWidth, y + height);
    const unsigned cw = gApplication.mClientWidth;
    const unsigned ch = gApplication.mClientHeight;
    // 245 is half of kWidth, so the box is centred. At 1024 by 768 and a height of 180, left is
    // 267 and top is 498 by default, 55 for "top" or 294 for "center".
    const float left = float(cw / 2) - 245.0f;
    float top = float(ch) - height - 90.0f;
    if (position != nullptr && String::TextEqualsNoCase(position, "top"))
        top = 55.0f;
    else if (position != nullptr && String::TextEqualsNoCase(position, "center"))
        top = float(ch / 2) - height * 0.5f;
    MoveTo(left, top);
}

void GUITutorialBox::Render(GUIRenderContext*) {}

void GUITutorialBox::Render()
{
    // One text is enough for the frame to be drawn; a box that has not been given a text yet stays
    // invisible.
    if (mUpperText->GetText()[0] == 0 && mLowerText->GetText()[0] == 0)
        return;
    if (mFrame != nullptr)
        mFrame->Draw(GetManager(), GetRect(), 0xFFFFFFFFu, GUIBlend::Alpha, nullptr);
}

GUITutorialBoxWindow::GUITutorialBoxWindow(GUIManager2* manager, const char* name)
{
    // The height of 100 is provisional: SetText replaces it with the measured one.
    mBox = new GUITutorialBox(manager, name, Rect(0, 0, GUITutorialBox::kWidth, 100.0f), nullptr);
    // The button goes on to the mode's next step, which tells the server.
    mBox->mOnContinue = [this]()
    {
        if (mMode != nullptr)
            mMode->NextStep();
    };
    // The mode draws its map markers from the HUD's sheet.
    if (gApplication.mDevice != nullptr)
        mTexture = gApplication.mDevice->GetTexture("system/textures/gameGUI.dds", 4);
}

GUITutorialBoxInterface* GUITutorialBoxWindow::Create(const char* name)
{
    if (gGlobalState.guiManager == nullptr)
        return nullptr;
    return new GUITutorialBoxWindow(gGlobalState.guiManager, name);
}

void GUITutorialBoxWindow::SetButton(const char* caption)
{
    mBox->SetButton(caption);
}

void GUITutorialBoxWindow::SetText(const char* upperKey, const char* lowerKey, const char* position)
{
    mBox->SetText(upperKey, lowerKey, position);
}

void GUITutorialBoxWindow::Destroy()
{
    // The box goes first because its callback holds this window's pointer. The private destructor
    // makes this the way to end a window, which must come from new, and no member may be touched
    // after the delete.
    DestroyElement(mBox);
    if (mTexture != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(mTexture);
    mTexture = nullptr;
    delete this;
}
