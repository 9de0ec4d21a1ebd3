/*
 * Keeps a line of text with a caret, edits it from events and keys, and queues its picture for
 * drawing. The manager delivers presses and typed characters, while Update polls the keyboard for
 * editing keys and blinks the caret, but only with the focus. All edits go through the text and
 * the caret index, which must stay between 0 and the text's length. Render works out the scroll
 * from both before it places text and caret, so edits need not touch the scroll themselves.
 */
#include "platform/gui/guiInput.h"

#include <algorithm>
#include <string>

#include "platform/gui/guiColourText.h"
#include "platform/gui/guiGraphics.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"

namespace
{
// Time for one state, shown or hidden; a full blink takes about twice as long.
constexpr float kCaretBlinkSeconds = 0.5f;
}

GUIInput::GUIInput(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
    : GUIElement2(manager, name, rect, parent)
{
    SetFlags(false, true, false);
}

void GUIInput::SetText(const char* text)
{
    mText.Set(text ? text : "");
    mCaret = mText.GetLength();
}

// Measures the first characters of the displayed string, so in password mode it measures the
// masks. A count past the end gives the whole width, which is why callers may pass ~0u.
float GUIInput::ShownWidth(unsigned characters) const
{
    std::string shown = StripColourCodes(GetDisplayText().GetText());
    if (characters < shown.size())
        shown.resize(characters);
    float w = 0.0f, h = 0.0f;
    GUIMeasureText(mFont, shown.c_str(), w, h);
    return w;
}

// A field 100 wide with side margins of 2 has room for 95. With the caret at 120 the scroll
// becomes 25; if the text then shrinks to 100 with the caret at its end, the last clamp brings it
// back to 5.
void GUIInput::KeepCaretInView()
{
    // Room for the text between the side margins, less the caret's pixel.
    const float room = std::max(0.0f, mRect.GetWidth() - 2.0f * mTextOffsetX - 1.0f);
    const float caret = ShownWidth(mCaret);
    const float whole = ShownWidth(~0u);
    if (caret - mScroll > room)
        mScroll = caret - room;
    if (caret < mScroll)
        mScroll = caret;
    // No blank stretch after the end once the text got shorter.
    mScroll = std::clamp(mScroll, 0.0f, std::max(0.0f, whole - room));
}

String GUIInput::GetDisplayText() const
{
    if (!mPassword)
        return mText;
    String masked;
    for (unsigned i = 0; i < mText.GetLength(); ++i)
        masked.AppendChar('*');
    return masked;
}

void GUIInput::InsertCharacter(char c)
{
    // A text set longer than the maximum stays whole, but takes no typing until it has been
    // shortened below the limit.
    if (mText.GetLength() >= mMaxLength)
        return;
    if (mCaret > mText.GetLength())
        mCaret = mText.GetLength();
    char text[2] = {c, 0};
    mText.Insert(text, mCaret);
    ++mCaret;
}

void GUIInput::OnCharacter(GUIEvent* event)
{
    // The base handler runs first and may destroy the field, hence the check after it.
    GUIElement2::OnCharacter(event);
    if (event == nullptr || IsDestroyed())
        return;
    unsigned c = event->mCharacter;
    // The texts are 8-bit: control codes and anything beyond Latin-1 are not typed in.
    if (c < 32 || c == 127 || c > 255)
        return;
    InsertCharacter(char(c));
    event->mHandled = true;
    // Restarting the blink keeps the caret visible while typing goes on.
    mCaretVisible = true;
    mCaretTimer = 0.0f;
}

void GUIInput::OnMouseDown(GUIEvent* event)
{
    GUIElement2::OnMouseDown(event);
    if (IsDestroyed())
        return;
    // The focus must come before the caret is placed: gaining it moves the caret to the end and
    // may run a callback that changes the text.
    Focus();
    if (event == nullptr || mFont == nullptr)
        return;
    // The caret goes to the character boundary nearest to the press (texts
    // with colour codes keep it at the end).
    String shown = GetDisplayText();
    if (StripColourCodes(shown.GetText()).size() != shown.GetLength())
        return;
    // Converts the press to a distance from the start of the text, counting the part scrolled out
    // on the left.
    float x = event->mX - mTextOffsetX + mScroll;
    float previous = 0.0f;
    std::string prefix;
    for (unsigned i = 0; i < shown.GetLength(); ++i)
    {
        prefix.push_back(shown.GetText()[i]);
        float w = 0.0f, h = 0.0f;
        GUIMeasureText(mFont, prefix.c_str(), w, h);
        // Compares with the middle of each character. With characters 10 wide, x = 14 is past the
        // first middle (5) but before the second (15), so the caret goes to index 1.
        if (x < (previous + w) * 0.5f)
        {
            mCaret = i;
            return;
        }
        previous = w;
    }
    mCaret = shown.GetLength();
}

void GUIInput::OnFocusChanged(bool focused)
{
    if (!focused)
        return;
    mCaretVisible = true;
    mCaretTimer = 0.0f;
    mCaret = mText.GetLength();
    if (mOnFocus)
    {
        // A copy is called, so the callback may replace or clear mOnFocus while it runs.
        auto callback = mOnFocus;
        callback(this);
    }
}

// Presses are worked off key by key, not in the order they were typed, and each loop stops at the
// end of the text it moves towards. With "abc" and the caret at 2, one Backspace erases the range
// 1 to 2, leaving "ac" and the caret at 1.
void GUIInput::EditWithKeys()
{
    if (mKeyboard == nullptr)
        return;
    for (int n = mKeyboard->GetKeyPressCount(kKeyBackspace); n > 0 && mCaret > 0; --n)
    {
        mText.Erase(mCaret - 1, mCaret);
        --mCaret;
    }
    for (int n = mKeyboard->GetKeyPressCount(kKeyDelete); n > 0 && mCaret < mText.GetLength(); --n)
        mText.Erase(mCaret, mCaret + 1);
    for (int n = mKeyboard->GetKeyPressCount(kKeyLeft); n > 0 && mCaret > 0; --n)
        --mCaret;
    for (int n = mKeyboard->GetKeyPressCount(kKeyRight); n > 0 && mCaret < mText.GetLength(); --n)
        ++mCaret;
    if (mKeyboard->WasKeyPressed(kKeyHome))
        mCaret = 0;
    if (mKeyboard->WasKeyPressed(kKeyEnd))
        mCaret = mText.GetLength();
}

void GUIInput::Update(float dt)
{
    // Several fields may share one keyboard; this check keeps the keys from editing more than the
    // focused one.
    if (!HasFocus() || !IsVisible())
        return;
    EditWithKeys();
    mCaretTimer += dt;
    if (mCaretTimer > kCaretBlinkSeconds)
    {
        mCaretVisible = !mCaretVisible;
        mCaretTimer = 0.0f;
    }
}

void GUIInput::Render()
{
    uint32_t colour = GetDrawColour();
    if (mFrame != nullptr)
        mFrame->Draw(mManager, mRect, colour, GUIBlend::Alpha, nullptr);
    String shown = GetDisplayText();
    // Must precede the x below, which uses the scroll it sets.
    KeepCaretInView();
    float x = mRect.left + mTextOffsetX - mScroll;
    float y = mRect.top + mTextOffsetY;
    // Scrolled text is cut at the margins, not under the frame's sides.
    Rect field = IntersectRects(
        mRect, Rect(mRect.left + mTextOffsetX, mRect.top, mRect.right - mTextOffsetX + 1.0f, mRect.bottom));
    QueueColouredText(mManager, mFont, shown.GetText(), x, y, mTextColour, mScroll > 0.0f ? &field : &mRect);
    if (HasFocus() && mCaretVisible)
    {
        // The caret stands after the characters before it, as shown.
        float w = ShownWidth(mCaret);
        float lineHeight = GUILineHeight(mFont);
        // Without a usable font the caret fills the field between the top and bottom margins: a
        // height of 20 with margins of 2 gives 16.
        if (lineHeight <= 0.0f)
            lineHeight = mRect.GetHeight() - 2.0f * mTextOffsetY;
        Rect caret(x + w, y, x + w + 1.0f, y + lineHeight);
        mManager->AddRenderItem(caret, nullptr, GUIBlend::Alpha, Rect(0, 0, 1, 1), mTextColour, &mRect,
                                GUIFilter::Point);
    }
}
