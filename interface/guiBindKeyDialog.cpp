/*
 * Asks for a key and writes its code straight into an entry the caller points to. Open builds the
 * widgets and stores the addresses; Update then polls the keyboard until a key goes down. There
 * are two ways out: a key press stores the code and destroys the dialog, leaving its release to
 * the opener, while OnCancel also releases it and clears the opener's pointer. Before Open and
 * after Destroy the key address is null, which keeps Update idle.
 */
#include "interface/guiBindKeyDialog.h"

#include "app/application.h"
#include "app/language.h"
#include "client/clientFonts.h"
#include "interface/guiTabWindow.h"
#include "interface/interfaceButtons.h"
#include "interface/layoutText.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "util/associativeArray.h"

#include <vector>

namespace
{
// Centres a text within a window across its width.
void CentreIn(GUIText* text, const GUIElement2* window)
{
    const Rect& w = window->GetRect();
    const float width = text->GetTextWidth();
    const Rect& r = text->GetRect();
    // Only the left edge changes. In a window 400 wide at 100, a text 120 wide moves to 240.
    text->MoveTo(w.left + (w.right - w.left - width) * 0.5f, r.top);
}
} // namespace

GUIBindKeyDialog::GUIBindKeyDialog(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(true, true, false);
}

GUIBindKeyDialog::~GUIBindKeyDialog()
{
    EndChildren();
}

void GUIBindKeyDialog::Destroy()
{
    EndChildren();
    GUIElement2::Destroy();
}

// Called by both Destroy and the destructor, so it has to bear running twice. The texts and the
// button have the window as their parent and go before it. Clearing the address stops Update from
// writing through it afterwards.
void GUIBindKeyDialog::EndChildren()
{
    DestroyElement(mCancelButton);
    DestroyElement(mKeyText);
    DestroyElement(mMessageText);
    DestroyElement(mWindow);
    mKeyAddress = nullptr;
}

void GUIBindKeyDialog::GetKeyCaption(int key, String& out)
{
    const char* name = Keyboard::GetNameOfKey(key);
    // The order of the tests matters: the second character is read only once the first is known
    // not to be the end of the name.
    if (name == nullptr || name[0] == 0 || name[1] == 0)
    {
        out.Set(name != nullptr ? name : "");
        return;
    }
    String id("key.");
    // Leaves out the blanks, so a name such as "Page Up" is looked up as "key.PageUp".
    for (const char* c = name; *c != 0; ++c)
    {
        if (*c != ' ')
        {
            const char one[2] = {*c, 0};
            id.Append(one);
        }
    }
    out.Set(Language::Translate(id.GetText()));
}

// The key address and the button are kept as plain pointers and used when a key goes down, so both
// must outlive the open dialog. A null address shows the caption of code 0 and no key is ever
// taken.
void GUIBindKeyDialog::Open(const char* function, unsigned* keyAddress, GUIButton* keyButton,
                            GUIBindKeyDialog** ownerSlot)
{
    GUIManager2* manager = GetManager();
    const Rect at = GetRect();
    mWindow = new GUITabWindow(manager, GetName(), at, this);
    mWindow->AddTab("Bind", Language::Translate("settings.bindKey"));

    AssociativeArray<String, String> parameters;
    parameters.Add(String("function"), String(function != nullptr ? function : ""));
    char* prompt = Language::TranslateWithParameters("settings.pressAKeyToBind", parameters);
    mPrompt.Set(prompt != nullptr ? prompt : "");
    // The translated prompt is a buffer this method has to free, so it is copied into mPrompt
    // first. Deleting null does nothing.
    delete[] prompt;
    FontDescription2* chat = gClientFonts.mChatFont;
    String laidOut;
    std::vector<LayoutWord> words;
    if (chat != nullptr)
        LayoutText(words, chat, 300.0f, mPrompt.GetText(), laidOut);
    else
        laidOut.Set(mPrompt);

    mMessageText = new GUIText(manager, GetName(), at, mWindow);
    mMessageText->SetFont(chat);
    mMessageText->SetText(laidOut.GetText());
    mMessageText->MoveBy(0.0f, 100.0f);
    // Centring comes after SetText because it depends on the width of the finished text.
    CentreIn(mMessageText, mWindow);

    String name;
    GetKeyCaption(keyAddress != nullptr ? int(*keyAddress) : 0, name);
    mKeyName.Set("|cFFFFCC00");
    mKeyName.Append(name);
    mKeyText = new GUIText(manager, GetName(), at, mWindow);
    mKeyText->SetFont(chat);
    mKeyText->SetText(mKeyName.GetText());
    mKeyText->MoveBy(0.0f, 150.0f);
    CentreIn(mKeyText, mWindow);

    const float width = at.right - at.left;
    mCancelButton = CreateInterfaceButton(Language::Translate("cancel"),
                                          Rect(at.left, at.top, at.left + 200.0f, at.top + 40.0f), mWindow);
    // The button is 200 wide, so half the width less 100 centres it: in a dialog 400 wide it moves
    // 100 to the right.
    mCancelButton->MoveBy(width * 0.5f - 100.0f, 225.0f);
    mCancelButton->SetCallback(GUIEventType::Click, [this](GUIElement2*, GUIEvent*) { OnCancel(); });

    mKeyAddress = keyAddress;
    mKeyButton = keyButton;
    mOwnerSlot = ownerSlot;
}

void GUIBindKeyDialog::Update(float)
{
    const Keyboard* keyboard = gApplication.mKeyboard;
    if (mKeyAddress == nullptr || keyboard == nullptr)
        return;
    for (int code = 0; code < Keyboard::kKeyCount; ++code)
    {
        if (!keyboard->WasKeyPressed(code, 1))
            continue;
        *mKeyAddress = unsigned(code);
        if (mKeyButton != nullptr)
        {
            String caption;
            GetKeyCaption(code, caption);
            mKeyButton->SetText(caption.GetText());
        }
        // The opener releases the dialog when it finds it destroyed.
        Destroy();
        return;
    }
}

void GUIBindKeyDialog::Render()
{
    const float width = float(gApplication.mClientWidth);
    const float height = float(gApplication.mClientHeight);
    // With no texture this is a plain black fill at 0x77 of 0xFF, a little under half opaque, over
    // the whole client area and not just the dialog.
    GetManager()->AddRenderItem(Rect(0.0f, 0.0f, width, height), nullptr, GUIBlend::Alpha, Rect(0, 0, 0, 0),
                                0x77000000u, nullptr, GUIFilter::Linear);
}

void GUIBindKeyDialog::OnCancel()
{
    // If the slot no longer holds this dialog, the reference is not this method's to give up, so
    // it only destroys.
    if (mOwnerSlot == nullptr || *mOwnerSlot != this)
    {
        Destroy();
        return;
    }
    // Copied to a local because Release may delete this object, after which its members can no
    // longer be read.
    GUIBindKeyDialog** slot = mOwnerSlot;
    Destroy();
    Release();
    *slot = nullptr;
}
