/*
 * Collects key events into pending counters and publishes them once per Update. OnKeyEvent raises
 * the counts of presses, repeats and releases as events arrive; Update moves them into the arrays
 * that the press and release queries read, so those answers hold until the next Update. The held
 * state behind IsKeyDown and the text being typed change at once instead. Two fixed tables tie key
 * codes to names and to SDL scancodes, and a file-level pointer names the keyboard that receives
 * events.
 */
#include "platform/input/keyboard.h"

#include "util/string.h"

#include <SDL.h>
#include <cstring>
#include <strings.h>

namespace
{
struct KeyName
{
    int mKey;
    const char* mName;
};

// The DirectInput key codes with their names, as the key map stores them.
constexpr KeyName kKeyNames[] = {
    {0x01, "Esc"},
    {0x02, "1"},
    {0x03, "2"},
    {0x04, "3"},
    {0x05, "4"},
    {0x06, "5"},
    {0x07, "6"},
    {0x08, "7"},
    {0x09, "8"},
    {0x0A, "9"},
    {0x0B, "0"},
    {0x0C, "-"},
    {0x0D, "="},
    {0x0E, "Backspace"},
    {0x0F, "Tab"},
    {0x10, "Q"},
    {0x11, "W"},
    {0x12, "E"},
    {0x13, "R"},
    {0x14, "T"},
    {0x15, "Y"},
    {0x16, "U"},
    {0x17, "I"},
    {0x18, "O"},
    {0x19, "P"},
    {0x1A, "["},
    {0x1B, "]"},
    {0x1C, "Enter"},
    {0x1D, "Left Ctrl"},
    {0x1E, "A"},
    {0x1F, "S"},
    {0x20, "D"},
    {0x21, "F"},
    {0x22, "G"},
    {0x23, "H"},
    {0x24, "J"},
    {0x25, "K"},
    {0x26, "L"},
    {0x27, ";"},
    {0x28, "'"},
    {0x29, "`"},
    {0x2A, "Left Shift"},
    {0x2B, "\\"},
    {0x2C, "Z"},
    {0x2D, "X"},
    {0x2E, "C"},
    {0x2F, "V"},
    {0x30, "B"},
    {0x31, "N"},
    {0x32, "M"},
    {0x33, ","},
    {0x34, "."},
    {0x35, "/"},
    {0x36, "Right Shift"},
    {0x37, "Num *"},
    {0x38, "Left Alt"},
    {0x39, "Space"},
    {0x3A, "Caps Lock"},
    {0x3B, "F1"},
    {0x3C, "F2"},
    {0x3D, "F3"},
    {0x3E, "F4"},
    {0x3F, "F5"},
    {0x40, "F6"},
    {0x41, "F7"},
    {0x42, "F8"},
    {0x43, "F9"},
    {0x44, "F10"},
    {0x45, "Num Lock"},
    {0x46, "Scroll Lock"},
    {0x47, "Num 7"},
    {0x48, "Num 8"},
    {0x49, "Num 9"},
    {0x4A, "Num -"},
    {0x4B, "Num 4"},
    {0x4C, "Num 5"},
    {0x4D, "Num 6"},
    {0x4E, "Num +"},
    {0x4F, "Num 1"},
    {0x50, "Num 2"},
    {0x51, "Num 3"},
    {0x52, "Num 0"},
    {0x53, "Num ."},
    {0x56, "OEM 102"},
    {0x57, "F11"},
    {0x58, "F12"},
    {0x64, "F13"},
    {0x65, "F14"},
    {0x66, "F15"},
    {0x8D, "Num ="},
    {0x9C, "Num Enter"},
    {0x9D, "Right Ctrl"},
    {0xB5, "Num /"},
    {0xB7, "Prnt Scrn"},
    {0xB8, "Right Alt"},
    {0xC5, "Pause"},
    {0xC7, "Home"},
    {0xC8, "Up"},
    {0xC9, "Page Up"},
    {0xCB, "Left"},
    {0xCD, "Right"},
    {0xCF, "End"},
    {0xD0, "Down"},
    {0xD1, "Page Down"},
    {0xD2, "Insert"},
    {0xD3, "Delete"},
    {0xDB, "Left Windows"},
    {0xDC, "Right Windows"},
    {0xDD, "Application"},
};

struct ScancodeKey
{
    SDL_Scancode mScancode;
    int mKey;
};

// Maps physical key positions, so the user's keyboard layout has no influence on the code. Two
// scancodes share 0x2B, which is why the table is searched from scancode to key and could not be
// reversed without losing one of them.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Not an owning pointer: the constructor sets it and the destructor clears it.
Keyboard* gActiveKeyboard = nullptr;

bool ValidKey(int key)
{
    return key >= 0 && key < Keyboard::kKeyCount;
}

// Counts stop at 65535 instead of wrapping to 0, which would make a pressed key look untouched.
unsigned short Bump(unsigned short count)
{
    return count < 0xFFFF ? count + 1 : count;
}
} // namespace

// The newest keyboard takes over the events from an earlier one, which keeps its last state but
// gets no more input through GetActive.
Keyboard::Keyboard(KeyboardMode mode) : mMode(mode), mInputString(nullptr)
{
    memset(mDown, 0, sizeof(mDown));
    memset(mPendingPresses, 0, sizeof(mPendingPresses));
    memset(mPendingRepeats, 0, sizeof(mPendingRepeats));
    memset(mPendingReleases, 0, sizeof(mPendingReleases));
    memset(mPresses, 0, sizeof(mPresses));
    memset(mRepeats, 0, sizeof(mRepeats));
    memset(mReleases, 0, sizeof(mReleases));
    gActiveKeyboard = this;
}

Keyboard::~Keyboard()
{
    // An older keyboard being deleted must not disconnect a newer one. Deleting the active one
    // leaves null; an older keyboard still alive is not made active again.
    if (gActiveKeyboard == this)
        gActiveKeyboard = nullptr;
}

Keyboard* Keyboard::GetActive()
{
    return gActiveKeyboard;
}

// Copies the pending counts before clearing them, so each event is reported by exactly one update.
// Calling this twice without taking messages in between makes the second call report no presses or
// releases. mDown is left alone because a held key stays held across updates.
void Keyboard::Update()
{
    memcpy(mPresses, mPendingPresses, sizeof(mPresses));
    memcpy(mRepeats, mPendingRepeats, sizeof(mRepeats));
    memcpy(mReleases, mPendingReleases, sizeof(mReleases));
    memset(mPendingPresses, 0, sizeof(mPendingPresses));
    memset(mPendingRepeats, 0, sizeof(mPendingRepeats));
    memset(mPendingReleases, 0, sizeof(mPendingReleases));
}

// Clears both the pending and the published counts, so old presses vanish at once and do not come
// back with the next Update. The text set for input stays set.
void Keyboard::Acquire()
{
    memset(mDown, 0, sizeof(mDown));
    memset(mPendingPresses, 0, sizeof(mPendingPresses));
    memset(mPendingRepeats, 0, sizeof(mPendingRepeats));
    memset(mPendingReleases, 0, sizeof(mPendingReleases));
    memset(mPresses, 0, sizeof(mPresses));
    memset(mRepeats, 0, sizeof(mRepeats));
    memset(mReleases, 0, sizeof(mReleases));
}

bool Keyboard::IsKeyDown(int key) const
{
    return ValidKey(key) && mDown[key];
}

// Looks at counts, not at the held state, so a key tapped and let go between two updates is still
// reported although IsKeyDown is already false.
bool Keyboard::WasKeyPressed(int key, int countRepeats) const
{
    if (!ValidKey(key))
        return false;
    return mPresses[key] > 0 || (countRepeats != 0 && mRepeats[key] > 0);
}

bool Keyboard::WasKeyReleased(int key) const
{
    return ValidKey(key) && mReleases[key] > 0;
}

int Keyboard::GetKeyPressCount(int key) const
{
    // The two unsigned shorts are added as int, so even 65535 + 65535 gives 131070 without
    // wrapping.
    return ValidKey(key) ? mPresses[key] + mRepeats[key] : 0;
}

// Only the pointer is kept. The caller must keep the text alive until it sets another one or null,
// because both typing and Backspace write through it.
void Keyboard::SetInputString(String* text)
{
    mInputString = text;
}

void Keyboard::OnKeyEvent(int key, bool down, bool repeat)
{
    // Code 0 is what KeyFromScancode returns for an unmapped key; dropping it keeps all such keys
    // from sharing one slot.
    if (!ValidKey(key) || key == 0)
        return;
    if (down)
    {
        // A repeat counts as one only if the key is known to be down. After Acquire has cleared
        // mDown, the first repeat of a key still held is therefore taken as a new press, and the
        // following ones as repeats.
        if (repeat && mDown[key])
            mPendingRepeats[key] = Bump(mPendingRepeats[key]);
        else
            mPendingPresses[key] = Bump(mPendingPresses[key]);
        mDown[key] = true;
        // Backspace (0x0E) is handled here because OnCharacter drops control codes. Auto-repeats
        // pass through too, so holding the key keeps deleting; the length check stops at an empty
        // text.
        if (key == 0x0E && mInputString != nullptr && mInputString->GetLength() > 0)
            mInputString->Truncate(mInputString->GetLength() - 1);
    }
    else
    {
        // A release without a known press is not counted, for example when the key was held before
        // Acquire and let go afterwards.
        if (mDown[key])
            mPendingReleases[key] = Bump(mPendingReleases[key]);
        mDown[key] = false;
    }
}

void Keyboard::OnCharacter(unsigned codePoint)
{
    // The texts are 8-bit: characters beyond Latin-1 and control codes are not typed in.
    if (mInputString == nullptr || codePoint < 32 || codePoint == 127 || codePoint > 255)
        return;
    // Within this range a code point equals its Latin-1 byte, so it fits in one char: 0xE9 is
    // stored as the single byte E9.
    mInputString->AppendChar(char(codePoint));
}

int Keyboard::GetKeyByName(const char* name)
{
    // Null and empty names get the same answer as unknown ones, and strcasecmp is not handed a
    // null pointer.
    if (name == nullptr || *name == 0)
        return 0;
    for (const KeyName& entry : kKeyNames)
    {
        if (strcasecmp(entry.mName, name) == 0)
            return entry.mKey;
    }
    return 0;
}

// The returned text is a string literal, so it stays valid for the whole run and must not be
// freed.
const char* Keyboard::GetNameOfKey(int key)
{
    for (const KeyName& entry : kKeyNames)
    {
        if (entry.mKey == key)
            return entry.mName;
    }
    return "";
}

// Linear search over the table; its entries need no particular order.
int Keyboard::KeyFromScancode(int scancode)
{
    for (const ScancodeKey& entry : kScancodeKeys)
    {
        if (entry.mScancode == scancode)
            return entry.mKey;
    }
    return 0;
}
