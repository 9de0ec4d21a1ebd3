#pragma once

#include "platform/gui/guiElement2.h"
#include "util/string.h"

class GUIButton;
class GUITabWindow;
class GUIText;

// The small modal window that binds one function to a key: it darkens the
// screen, names the function and its key now, and takes the next key that
// goes down into the working copy of the key map, as the caption of the
// key button too. Cancel ends it without a change.
class GUIBindKeyDialog : public GUIElement2
{
public:
    GUIBindKeyDialog(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);
    ~GUIBindKeyDialog() override;
    void Destroy() override;

    // Builds the widgets and starts listening. The owner slot is where the
    // opener keeps the dialog: cancel destroys, releases and clears it; a
    // bound key only destroys the dialog, and the opener releases it when it
    // finds it destroyed.
    void Open(const char* function, unsigned* keyAddress, GUIButton* keyButton, GUIBindKeyDialog** ownerSlot);

    // The key scan: the lowest key code that went down this frame wins.
    void Update(float dt) override;
    // The screen dim under the dialog.
    void Render() override;

    // The name a key is shown by: one character as it is, a longer name as
    // the language text of "key." and the name without blanks.
    static void GetKeyCaption(int key, String& out);

    GUITabWindow* GetWindow() const { return mWindow; }
    GUIText* GetMessageText() const { return mMessageText; }
    GUIText* GetKeyText() const { return mKeyText; }
    GUIButton* GetCancelButton() const { return mCancelButton; }

private:
    void EndChildren();
    void OnCancel();

    GUITabWindow* mWindow = nullptr;
    GUIText* mMessageText = nullptr;
    GUIText* mKeyText = nullptr;
    GUIButton* mCancelButton = nullptr;
    unsigned* mKeyAddress = nullptr;
    String mPrompt;
    String mKeyName;
    GUIButton* mKeyButton = nullptr;
    GUIBindKeyDialog** mOwnerSlot = nullptr;
};
