/*
 * Shows tutorial hints one at a time from a table read from XML. gTutorialPopups owns the hints,
 * while gTutorialPopupQueue holds plain pointers into it, with the hint on screen at its head.
 * ShowTutorialPopUp queues a hint, UpdateTutorialPopups runs the head's time down and brings up
 * the next, and the two buttons drop the head early. The pop-up itself knows nothing of the queue:
 * it holds one text, and an empty text is the sign that it is free for another hint.
 */
#include "interface/guiTutorialPopUp.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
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
#include "util/log.h"
#include "util/xmlDocument.h"

#include <cstring>

std::vector<std::unique_ptr<TutorialPopup>> gTutorialPopups;
std::vector<TutorialPopup*> gTutorialPopupQueue;
GUITutorialPopUp* gGUITutorialPopUp = nullptr;

namespace
{
constexpr const char* kPopupsFile = "system/tutorialPopups.xml";

TutorialPopup* FindPopup(const char* id)
{
    // Searches in file order, so the first entry with an id wins.
    for (const std::unique_ptr<TutorialPopup>& popup : gTutorialPopups)
    {
        if (popup->id.Equals(id))
            return popup.get();
    }
    return nullptr;
}

// The translated text of an element's first child of a name; "" without one.
const char* ChildText(XMLNode* node, const char* name)
{
    XMLNodeList* children = node->GetChildren();
    for (int i = 0; i < children->Length(); ++i)
    {
        XMLNode* child = children->Get(i);
        if (std::strcmp(child->GetName(), name) == 0)
            return Language::Translate(child->GetText());
    }
    return "";
}
} // namespace

void LoadTutorialPopups()
{
    // The table itself is the mark that loading is done, so after a failed read, which leaves it
    // empty, a later call tries again.
    if (!gTutorialPopups.empty())
        return;
    XMLDocument document;
    if (!document.Load(kPopupsFile))
    {
        LogError("Unable to load \"%s\"", kPopupsFile);
        return;
    }
    XMLNodeList* list = document.GetChildren("tutorialPopUp");
    for (int i = 0; i < list->Length(); ++i)
    {
        XMLNode* node = list->Get(i);
        const char* id = node->GetAttribute("id");
        String headline(ChildText(node, "headline"));
        String content(ChildText(node, "content"));
        // The headline and content are tested after translation, so an entry whose translated text
        // is empty is skipped as well.
        if (id[0] == 0 || headline.GetLength() == 0 || content.GetLength() == 0)
        {
            LogWarning("Invalid entry found in \"%s\"", kPopupsFile);
            continue;
        }
        auto popup = std::make_unique<TutorialPopup>();
        popup->id.Set(id);
        popup->headline.Set(headline);
        popup->content.Set(content);
        gTutorialPopups.push_back(std::move(popup));
    }
}

void UnloadTutorialPopups()
{
    // The queue points into the table, so it is emptied before the hints are freed.
    gTutorialPopupQueue.clear();
    gTutorialPopups.clear();
}

void ShowTutorialPopUp(const char* id, float seconds)
{
    if (id == nullptr)
        return;
    TutorialPopup* popup = FindPopup(id);
    if (popup == nullptr || popup->shown || !gSettings.mDisplayTutorialPopUps)
        return;
    // Set when the hint is queued, not when it appears, so a second request is refused even while
    // the first is still waiting.
    popup->shown = true;
    popup->duration = seconds;
    if (gGUITutorialPopUp != nullptr && gGUITutorialPopUp->IsEmpty())
        gGUITutorialPopUp->Show(popup->headline.GetText(), popup->content.GetText());
    // Queued even when it is already on screen, since the time is counted down on the queue's
    // head. With no pop-up in existence the hint waits here too.
    gTutorialPopupQueue.push_back(popup);
}

void UpdateTutorialPopups(float dt)
{
    if (gTutorialPopupQueue.empty())
        return;
    TutorialPopup* head = gTutorialPopupQueue.front();
    // Only the head loses time. Of two hints queued together for 10 seconds each, the second still
    // has its full 10 when the first is dropped.
    head->duration -= dt;
    if (head->duration <= 0.0f)
    {
        gTutorialPopupQueue.erase(gTutorialPopupQueue.begin());
        if (gGUITutorialPopUp != nullptr)
            gGUITutorialPopUp->Clear();
    }
    // Reached in the same call that dropped the old head, so the next hint follows without a gap.
    // It also picks up the next hint after a button has closed the last one.
    if (gGUITutorialPopUp != nullptr && gGUITutorialPopUp->IsEmpty() && !gTutorialPopupQueue.empty())
    {
        TutorialPopup* next = gTutorialPopupQueue.front();
        gGUITutorialPopUp->Show(next->headline.GetText(), next->content.GetText());
    }
}

void OnTutorialPopUpClose()
{
    if (gGUITutorialPopUp != nullptr)
        gGUITutorialPopUp->Clear();
    // The next hint is not shown here; UpdateTutorialPopups does that once it finds the pop-up
    // empty.
    if (!gTutorialPopupQueue.empty())
        gTutorialPopupQueue.erase(gTutorialPopupQueue.begin());
}

void OnNoMoreTutorial()
{
    OnTutorialPopUpClose();
    // ShowTutorialPopUp is what reads this setting, so it stops new hints from being queued and
    // leaves the queue alone.
    gSettings.mDisplayTutorialPopUps = false;
}

GUITutorialPopUp::GUITutorialPopUp(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(true, true, false);
    if (gClientFonts.mChatFont != nullptr)
    {
        // A private copy, so that the tighter line spacing does not reach other users of the chat
        // font.
        mFont = new FontDescription2(*gClientFonts.mChatFont);
        mFont->mLineSpacing -= 4.0f;
    }
    Device3D* device = gApplication.mDevice;
    if (device != nullptr)
    {
        mFrame = new GUIRenderFrame(device);
        if (!mFrame->FromFile("system/toolTip.xml"))
            LogWarning("The hint's frame system/toolTip.xml could not be read");
        mTexture = device->GetTexture("system/textures/gameGUI.dds", 4);
    }
    mCloseButton =
        new GUIButton(manager, "CloseButton", Rect(rect.left, rect.top, rect.left + 15, rect.top + 15), this);
    mCloseButton->mTexture = mTexture;
    // Pixels 232 to 247 across and 84 to 99 down on a sheet 1024 wide and high: 15 by 15, the size
    // of the button.
    mCloseButton->mTextureRect = Rect(232.0f / 1024.0f, 84.0f / 1024.0f, 247.0f / 1024.0f, 99.0f / 1024.0f);
    mCloseButton->SetCallback(GUIEventType::Click, [](GUIElement2*, GUIEvent*) { OnTutorialPopUpClose(); });
    mNoMoreButton = CreateInterfaceLinkButton(Language::Translate("game.ui.noMoreTutorial"),
                                              Rect(rect.left, rect.top, rect.left + 200, rect.top + 30), this);
    mNoMoreButton->SetCallback(GUIEventType::Click, [](GUIElement2*, GUIEvent*) { OnNoMoreTutorial(); });
}

GUITutorialPopUp::~GUITutorialPopUp()
{
    EndChildren();
    delete mFrame;
    delete mFont;
}

void GUITutorialPopUp::Destroy()
{
    EndChildren();
    GUIElement2::Destroy();
}

void GUITutorialPopUp::EndChildren()
{
    // The close button uses mTexture, so the buttons go before the texture is released. Both
    // Destroy and the destructor come through here; clearing mTexture keeps the second pass from
    // releasing it again.
    DestroyElement(mCloseButton);
    DestroyElement(mNoMoreButton);
    if (mTexture != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(mTexture);
    mTexture = nullptr;
}

void GUITutorialPopUp::Show(const char* headline, const char* content)
{
    // Expects an empty pop-up, since text left in mText would be put in front of the new content.
    // Both callers test IsEmpty first.
    String text(mText);
    text.Append(content != nullptr ? content : "");
    String wrapped;
    std::vector<LayoutWord> words;
    if (mFont != nullptr)
        LayoutText(words, mFont, 250.0f, text.GetText(), wrapped);
    else
        wrapped.Set(text);
    // The headline is coloured by markup and put in front after wrapping, so only the content is
    // held to a width of 250.
    mText.Set("|cFFFFCC00");
    mText.Append(headline != nullptr ? headline : "");
    mText.Append("|r\n");
    mText.Append(wrapped);
    if (mFont != nullptr)
        MeasureColouredText(mFont, mText.GetText(), mTextWidth, mTextHeight);
    GUIElement2::Show();
}

void GUITutorialPopUp::Render()
{
    if (IsEmpty())
    {
        // GUIElement2::Show, called at the end of Show, brings the element back for the next hint.
        Hide();
        return;
    }
    const float cw = float(gApplication.mClientWidth);
    const float ch = float(gApplication.mClientHeight);
    // On a screen 768 high with a text height of 100, the top is 538, the text ends at 644, the
    // link starts at 661 and the box ends at 690. The buttons are placed after this move because
    // moving an element takes its children along.
    MoveTo(cw - 320.0f, ch - mTextHeight - 130.0f);
    if (mCloseButton != nullptr)
        mCloseButton->MoveTo(cw - 67.0f, ch - mTextHeight - 123.0f);
    if (mNoMoreButton != nullptr)
        mNoMoreButton->MoveTo(cw - 310.0f, ch - 107.0f);
    float width = mTextWidth;
    float height = mTextHeight;
    if (mFont != nullptr)
        MeasureColouredText(mFont, mText.GetText(), width, height);
    Rect box(GetRect().left, GetRect().top, GetRect().left + width + 16.0f, GetRect().top + height + 52.0f);
    // The viewport is the client area.
    if (box.right > cw)
        box.Move(-(width + 8.0f), 0.0f);
    if (box.bottom > ch)
        box.Move(0.0f, -(height + 18.0f));
    if (mFrame != nullptr)
        mFrame->Draw(GetManager(), box, 0xFFFFFFFFu, GUIBlend::Alpha, nullptr);
    if (mFont != nullptr)
        QueueColouredText(GetManager(), mFont, mText.GetText(), box.left + 8.0f, box.top + 6.0f, mFont->mColour,
                          nullptr);
}
