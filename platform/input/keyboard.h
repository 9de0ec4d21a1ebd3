#pragma once

class String;

// How the keyboard is shared with the rest of the system. Both behave the
// same here: the program's window receives the keys while it has the focus.
enum class KeyboardMode
{
    Shared = 0,
    Exclusive = 1,
};

// The keyboard in DirectInput key codes (1 Escape, 2..11 the digits, 16 Q,
// 28 Return, 57 Space, 200 Up, ...). Key events arrive while window messages
// are taken; Update makes what arrived since the last update the state that
// the queries report for this frame.
class Keyboard
{
public:
    static constexpr int kKeyCount = 256;

    explicit Keyboard(KeyboardMode mode = KeyboardMode::Shared);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    void Update();
    // Takes the keyboard back after the window was inactive: keys held or
    // pressed meanwhile are forgotten.
    void Acquire();

    bool IsKeyDown(int key) const;
    // True when the key went down since the previous update. With
    // countRepeats the auto-repeat of a held key counts as further presses.
    bool WasKeyPressed(int key, int countRepeats = 1) const;
    bool WasKeyReleased(int key) const;
    // The presses (auto-repeats included) since the previous update.
    int GetKeyPressCount(int key) const;

    // Text entry: while a text is set, typed characters are appended to it
    // and Backspace removes its last character. Null stops the entry.
    void SetInputString(String* text);
    String* GetInputString() const { return mInputString; }

    // Key names, usable before any keyboard exists (the settings read them).
    // 0 for an unknown name; names compare without regard to case.
    static int GetKeyByName(const char* name);
    // "" for a code without a name.
    static const char* GetNameOfKey(int key);
    // The key code of an SDL scancode; 0 when the key has none.
    static int KeyFromScancode(int scancode);

    // The keyboard that receives the window's key events (the newest one).
    static Keyboard* GetActive();

    // Fed by the window-message pump.
    void OnKeyEvent(int key, bool down, bool repeat);
    void OnCharacter(unsigned codePoint);

    KeyboardMode mMode;

private:
    bool mDown[kKeyCount];
    unsigned short mPendingPresses[kKeyCount];
    unsigned short mPendingRepeats[kKeyCount];
    unsigned short mPendingReleases[kKeyCount];
    unsigned short mPresses[kKeyCount];
    unsigned short mRepeats[kKeyCount];
    unsigned short mReleases[kKeyCount];
    String* mInputString;
};
