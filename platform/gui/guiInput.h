#pragma once

#include <functional>

#include "platform/gui/guiElement2.h"

class FontDescription2;
class GUIRenderFrame;
class Keyboard;

// A one-line text field. Clicking it gives it the keyboard focus; while it
// has the focus, typed characters (from GUIManager2Input::AddEnteredCharacter)
// go in at the caret up to the maximum length, and the keyboard's Backspace,
// Delete, arrows, Home and End edit. In password mode it shows one '*' per
// character and keeps the text. A text longer than the field scrolls
// sideways so that the caret stays in view. Enter and Tab are the screens'
// business.
class GUIInput : public GUIElement2
{
public:
    static constexpr int kKeyBackspace = 0x0E;
    static constexpr int kKeyHome = 0xC7;
    static constexpr int kKeyLeft = 0xCB;
    static constexpr int kKeyRight = 0xCD;
    static constexpr int kKeyEnd = 0xCF;
    static constexpr int kKeyDelete = 0xD3;

    GUIInput(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent);

    // Sets the text (not cut to the maximum length: a placeholder may be
    // longer) and puts the caret at its end.
    void SetText(const char* text);
    const char* GetText() const { return mText.GetText(); }
    // What the field shows: the text, or its masks in password mode.
    String GetDisplayText() const;

    void SetMaxLength(unsigned length) { mMaxLength = length; }
    unsigned GetMaxLength() const { return mMaxLength; }
    void SetPasswordMode(bool on) { mPassword = on; }
    bool IsPasswordMode() const { return mPassword; }
    unsigned GetCaret() const { return mCaret; }
    void SetCaret(unsigned caret) { mCaret = caret > mText.GetLength() ? mText.GetLength() : caret; }
    bool IsCaretShown() const { return mCaretVisible; }
    // How far the text is scrolled to the left, in pixels (0 while it fits).
    float GetScroll() const { return mScroll; }

    void Update(float dt) override;
    void Render() override;
    // A control: it takes the mouse whatever the second flag says.
    bool TakesMouse() const override { return true; }
    void OnMouseDown(GUIEvent* event) override;
    void OnCharacter(GUIEvent* event) override;
    void OnFocusChanged(bool focused) override;

    // Called when the field gets the focus (screens clear placeholders there).
    std::function<void(GUIInput*)> mOnFocus;
    // Not owned.
    GUIRenderFrame* mFrame = nullptr;
    FontDescription2* mFont = nullptr;
    Keyboard* mKeyboard = nullptr;
    float mTextOffsetX = 2.0f;
    float mTextOffsetY = 2.0f;
    uint32_t mTextColour = 0xFFFFFFFF;

private:
    void InsertCharacter(char c);
    void EditWithKeys();
    // Width of the shown text up to a character count (colour codes stripped).
    float ShownWidth(unsigned characters) const;
    // Scrolls just enough to bring the caret into the field.
    void KeepCaretInView();

    String mText;
    unsigned mMaxLength = 255;
    unsigned mCaret = 0;
    bool mPassword = false;
    float mCaretTimer = 0.0f;
    bool mCaretVisible = true;
    float mScroll = 0.0f;
};
