/*
 * Pushes made-up SDL events, or posts messages directly, then drains PeekWindowMessage and checks
 * both the WindowMessage list and what the Keyboard and Mouse report. Draining is what feeds the
 * devices: an event waits in SDL's queue until TakeAll pulls it through the pump, and a device's
 * Update then turns what arrived into the state of one frame. The order push, TakeAll, Update
 * therefore matters in the device tests. The key name tests use static lookups, and the headless
 * test runs without SDL's event subsystem.
 */
#include "platform/input/inputManager.h"
#include "platform/input/joystick.h"
#include "platform/input/windowMessage.h"
#include "util/string.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Feeds the pump with SDL events as a window would produce them.
class InputEvents : public testing::Test
{
protected:
    // SDL counts the starts of a subsystem, so this one needs the matching quit in TearDown.
    // Stopping the events also drops what is left in the queue, so a test cannot pass events on to
    // the next. If the start fails, the assertion keeps the test body from running.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // Only the scancode is filled in and the keycode stays zero, so the key has to be recognised
    // by its physical position, not by the layout.
    static void PushKey(SDL_Scancode scancode, bool down, bool repeat = false)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        event.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&event);
    }
    static void PushWindow(Uint8 which, int data1 = 0, int data2 = 0)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = which;
        event.window.data1 = data1;
        event.window.data2 = data2;
        SDL_PushEvent(&event);
    }
    static void PushText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The copy stops one byte short of the array, and the event was zeroed before, so the text
        // is terminated at any length. Longer text would be cut, possibly inside a UTF-8 sequence.
        strncpy(event.text.text, text, sizeof(event.text.text) - 1);
        SDL_PushEvent(&event);
    }
    // Several tests ignore the returned list: they call this for its effect on the devices, which
    // receive their input while the queue is drained.
    static std::vector<WindowMessage> TakeAll()
    {
        std::vector<WindowMessage> messages;
        WindowMessage message;
        while (PeekWindowMessage(message))
            messages.push_back(message);
        return messages;
    }
};
} // namespace

TEST(KeyNames, TableMatchesTheKeyMapCodes)
{
    struct Case
    {
        const char* name;
        int key;
    } cases[] = {
        {"W", 17},     {"S", 31},          {"Space", 57},      {"Esc", 1},         {"1", 2},          {"6", 7},
        {"F1", 59},    {"F8", 66},         {"Left", 203},      {"Up", 200},        {"Down", 208},     {"Tab", 15},
        {"Enter", 28}, {"Num Enter", 156}, {"Prnt Scrn", 183}, {"Left Shift", 42}, {"Left Ctrl", 29}, {"`", 41},
    };
    // Each pair is looked up in both directions. Keys with a similar label keep codes of their
    // own, such as Enter 28 and Num Enter 156.
    for (const Case& c : cases)
    {
        EXPECT_EQ(Keyboard::GetKeyByName(c.name), c.key) << c.name;
        EXPECT_STREQ(Keyboard::GetNameOfKey(c.key), c.name);
    }
    // Lookup by name ignores case, although GetNameOfKey returns the spelling of the table.
    EXPECT_EQ(Keyboard::GetKeyByName("space"), 57);
    EXPECT_EQ(Keyboard::GetKeyByName("NUM ENTER"), 156);
    // Zero means "no key", so unknown, empty and null names share it. The way back gives an empty
    // string and not null, which lets the next test dereference the name unchecked.
    EXPECT_EQ(Keyboard::GetKeyByName("NoSuchKey"), 0);
    EXPECT_EQ(Keyboard::GetKeyByName(""), 0);
    EXPECT_EQ(Keyboard::GetKeyByName(nullptr), 0);
    EXPECT_STREQ(Keyboard::GetNameOfKey(0), "");
    EXPECT_STREQ(Keyboard::GetNameOfKey(999), "");
}

TEST(KeyNames, EveryNamedKeyRoundTripsAndEveryScancodeKeyHasAName)
{
    for (int key = 0; key < 256; ++key)
    {
        const char* name = Keyboard::GetNameOfKey(key);
        if (*name)
        {
            // This also proves that names are unique: if two keys shared a name, the lookup would
            // return one code for both and the other key would fail here.
            EXPECT_EQ(Keyboard::GetKeyByName(name), key) << name;
        }
    }
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
    {
        int key = Keyboard::KeyFromScancode(scancode);
        if (key != 0)
        {
            EXPECT_STRNE(Keyboard::GetNameOfKey(key), "") << scancode;
        }
    }
    // The loop above would pass even if each scancode gave 0, so a few real codes are pinned.
    // Keypad Enter and right Ctrl must differ from Enter 28 and Left Ctrl 29.
    EXPECT_EQ(Keyboard::KeyFromScancode(SDL_SCANCODE_W), 17);
    EXPECT_EQ(Keyboard::KeyFromScancode(SDL_SCANCODE_KP_ENTER), 156);
    EXPECT_EQ(Keyboard::KeyFromScancode(SDL_SCANCODE_RCTRL), 157);
}

TEST_F(InputEvents, KeysBecomeFrameStateOnUpdate)
{
    InputManager manager(nullptr);
    // The caller owns the device that is returned. Being declared after the manager, the keyboard
    // is destroyed before it.
    std::unique_ptr<Keyboard> keyboard(manager.CreateKeyboard(KeyboardMode::Shared));
    PushKey(SDL_SCANCODE_W, true);
    TakeAll();
    // IsKeyDown follows the event as soon as it is drained, while presses wait for Update. The
    // second Update below ends the press, but the key stays down.
    EXPECT_TRUE(keyboard->IsKeyDown(17));
    EXPECT_FALSE(keyboard->WasKeyPressed(17)); // not before the update of this frame
    keyboard->Update();
    EXPECT_TRUE(keyboard->WasKeyPressed(17));
    EXPECT_EQ(keyboard->GetKeyPressCount(17), 1);
    keyboard->Update();
    EXPECT_FALSE(keyboard->WasKeyPressed(17));
    EXPECT_TRUE(keyboard->IsKeyDown(17));

    // Auto-repeat counts only when asked for.
    PushKey(SDL_SCANCODE_W, true, true);
    PushKey(SDL_SCANCODE_W, true, true);
    TakeAll();
    keyboard->Update();
    // The second argument decides whether repeats are accepted. GetKeyPressCount includes them:
    // two repeat events give 2 with no fresh press.
    EXPECT_TRUE(keyboard->WasKeyPressed(17, 1));
    EXPECT_FALSE(keyboard->WasKeyPressed(17, 0));
    EXPECT_EQ(keyboard->GetKeyPressCount(17), 2);

    // A tap inside one frame is still a press.
    PushKey(SDL_SCANCODE_W, false);
    PushKey(SDL_SCANCODE_SPACE, true);
    PushKey(SDL_SCANCODE_SPACE, false);
    TakeAll();
    // Space went down and up again between two updates, so IsKeyDown alone would miss it. The
    // press is recorded separately from the held state.
    keyboard->Update();
    EXPECT_TRUE(keyboard->WasKeyReleased(17));
    EXPECT_FALSE(keyboard->IsKeyDown(17));
    EXPECT_TRUE(keyboard->WasKeyPressed(57));
    EXPECT_FALSE(keyboard->IsKeyDown(57));

    // After the window was inactive nothing stays held.
    PushKey(SDL_SCANCODE_A, true);
    TakeAll();
    // Acquire comes after the drain and before Update, so it has to discard the held key and also
    // the press still waiting to be published.
    keyboard->Acquire();
    keyboard->Update();
    EXPECT_FALSE(keyboard->IsKeyDown(30));
    EXPECT_FALSE(keyboard->WasKeyPressed(30));
    // Codes outside 0 to 255 answer false, so callers need no range check.
    EXPECT_FALSE(keyboard->IsKeyDown(-1));
    EXPECT_FALSE(keyboard->WasKeyPressed(256));
}

TEST_F(InputEvents, TextBecomesCharactersAndFillsTheInputString)
{
    Keyboard keyboard;
    String text("x");
    // The keyboard edits the caller's string directly while characters pass through the pump, so
    // the string must stay alive until it is detached with null.
    keyboard.SetInputString(&text);
    PushText("a\xC3\xA9\xE2\x82\xAC"); // a, e acute, euro sign
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDL_SCANCODE_RETURN, true);
    std::vector<int64_t> characters;
    for (const WindowMessage& message : TakeAll())
    {
        ASSERT_EQ(message.mType, WindowMessageType::Char);
        characters.push_back(message.mParam);
    }
    // One text event gives one message per code point, not per byte: C3 A9 becomes (3 << 6) + 0x29
    // = 0xE9. Backspace and Return bring no text event and arrive as 8 and 13 from their key-down
    // events.
    EXPECT_EQ(characters, (std::vector<int64_t>{'a', 0xE9, 0x20AC, 8, 13}));
    // The euro sign does not fit 8-bit text; Backspace took the e acute.
    EXPECT_STREQ(text.GetText(), "xa");

    keyboard.SetInputString(nullptr);
    PushText("b");
    TakeAll();
    EXPECT_STREQ(text.GetText(), "xa");

    // Bytes that are no UTF-8 are skipped, the rest still arrives.
    PushText("\xFF"
             "c\xC3");
    // The literal above is in two pieces because "\xFFc" would be read as one hex escape. Its last
    // byte starts a sequence that never continues and is dropped too, leaving only the c.
    std::vector<WindowMessage> messages = TakeAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mParam, 'c');
}

TEST_F(InputEvents, WindowEventsBecomeShellMessages)
{
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    PushWindow(SDL_WINDOWEVENT_MAXIMIZED);
    // A window can lie left of the main display, so a negative position must keep its sign.
    PushWindow(SDL_WINDOWEVENT_MOVED, -5, 40);
    PushWindow(SDL_WINDOWEVENT_EXPOSED); // nothing the shell handles
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    struct Expected
    {
        WindowMessageType type;
        int64_t param;
    } expected[] = {
        {WindowMessageType::Activate, 1},
        {WindowMessageType::Activate, 0},
        {WindowMessageType::SysCommand, SystemCommand::Minimize},
        {WindowMessageType::SysCommand, SystemCommand::Restore},
        {WindowMessageType::SysCommand, SystemCommand::Maximize},
        {WindowMessageType::Move, 0},
        {WindowMessageType::Quit, 0},
    };
    std::vector<WindowMessage> messages = TakeAll();
    // Eight events give seven messages, since the exposed event yields none. This has to be fatal,
    // because the loop indexes the expected table by the number of messages.
    ASSERT_EQ(messages.size(), std::size(expected));
    for (size_t i = 0; i < messages.size(); ++i)
    {
        EXPECT_EQ(messages[i].mType, expected[i].type) << i;
        EXPECT_EQ(messages[i].mParam, expected[i].param) << i;
    }
    // A move carries its position in mX and mY and leaves mParam at 0.
    EXPECT_EQ(messages[5].mX, -5);
    EXPECT_EQ(messages[5].mY, 40);
}

TEST_F(InputEvents, MouseMotionButtonsAndWheel)
{
    Mouse mouse;
    mouse.SetArea(800.0f, 625.0f, 2.0f);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 900;
    event.motion.y = 30;
    event.motion.xrel = 3;
    event.motion.yrel = -4;
    SDL_PushEvent(&event);
    // SDL_Event is a union, so it is cleared before each reuse. Otherwise bytes of the motion
    // event would show up as button or wheel fields.
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -1;
    SDL_PushEvent(&event);

    std::vector<WindowMessage> messages = TakeAll();
    // Only the motion becomes a message. The button and the wheel reach the program through the
    // Mouse state alone.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mType, WindowMessageType::MouseMove);
    EXPECT_EQ(messages[0].mX, 900); // the window's own coordinates
    EXPECT_EQ(messages[0].mY, 30);

    mouse.Update();
    EXPECT_FLOAT_EQ(mouse.GetX(), 800.0f); // kept inside the area
    // The third value of SetArea scales the motion: 3 * 2 = 6 and -4 * 2 = -8. Clamping the
    // position does not shorten the delta.
    EXPECT_FLOAT_EQ(mouse.GetDeltaX(), 6.0f);
    EXPECT_FLOAT_EQ(mouse.GetDeltaY(), -8.0f);
    EXPECT_EQ(mouse.GetWheelDelta(), -Mouse::kWheelNotch);
    // Buttons count from 0 here, with right as 1, while SDL's constant for the right button is 3.
    EXPECT_TRUE(mouse.WasButtonPressed(1));
    EXPECT_TRUE(mouse.IsButtonDown(1));
    EXPECT_FALSE(mouse.WasButtonPressed(0));

    // With no new events, an update clears the motion, the wheel and the press, but not the held
    // button.
    mouse.Update();
    EXPECT_FLOAT_EQ(mouse.GetDeltaX(), 0.0f);
    EXPECT_EQ(mouse.GetWheelDelta(), 0);
    EXPECT_FALSE(mouse.WasButtonPressed(1));
    EXPECT_TRUE(mouse.IsButtonDown(1));
}

TEST_F(InputEvents, PostedMessagesComeFirstInOrder)
{
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    WindowMessage posted;
    posted.mType = WindowMessageType::SysCommand;
    posted.mParam = SystemCommand::Minimize;
    PostWindowMessage(posted);
    // Changing the same object after posting must not alter the first message, so the queue has to
    // hold its own copy.
    posted.mType = WindowMessageType::Quit;
    PostWindowMessage(posted);
    std::vector<WindowMessage> messages = TakeAll();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].mType, WindowMessageType::SysCommand);
    EXPECT_EQ(messages[1].mType, WindowMessageType::Quit);
    // The focus event was pushed first and still comes last: posted messages are delivered before
    // SDL's queue is read.
    EXPECT_EQ(messages[2].mType, WindowMessageType::Activate);
}

TEST_F(InputEvents, AProgramATestDrivesTakesNothingFromTheDisplay)
{
    Mouse mouse;
    mouse.SetArea(800.0f, 625.0f, 1.0f);
    Keyboard keyboard;
    mouse.Update();
    const float x = mouse.GetX();
    SetDisplayInputIgnored(true);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 300;
    event.motion.y = 200;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&event);
    PushKey(SDL_SCANCODE_A, true);
    PushText("a");
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    // What does not come from the player's devices still passes.
    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    WindowMessage posted;
    posted.mType = WindowMessageType::MouseMove;
    posted.mX = 40;
    PostWindowMessage(posted);
    std::vector<WindowMessage> messages = TakeAll();
    // The switch is global, so it is turned off before the fatal assertion below. An early exit
    // there would otherwise leave input ignored for later tests.
    SetDisplayInputIgnored(false);

    // Of six SDL events only the minimize passes, so losing focus counts as display input. The
    // posted mouse move shows that the filter goes by source, not by message type.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].mType, WindowMessageType::MouseMove);
    EXPECT_EQ(messages[0].mX, 40);
    EXPECT_EQ(messages[1].mType, WindowMessageType::SysCommand);
    // These updates run after input is allowed again, so they would reveal anything that had been
    // stored up meanwhile instead of dropped.
    mouse.Update();
    keyboard.Update();
    EXPECT_FALSE(mouse.WasButtonPressed(0));
    EXPECT_FLOAT_EQ(mouse.GetX(), x);
    EXPECT_FALSE(keyboard.WasKeyPressed(Keyboard::KeyFromScancode(SDL_SCANCODE_A)));

    // Given back, the display's input is taken again.
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    messages = TakeAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mType, WindowMessageType::Activate);
}

TEST(InputHeadless, DevicesExistAndReportNothing)
{
    // No SDL at all, as on a server or with "noDevice".
    InputManager manager(nullptr);
    // The devices are used below without a null check, so creating them must succeed even when
    // there is no hardware or window.
    std::unique_ptr<Mouse> mouse(manager.CreateMouse(MouseMode::Exclusive));
    std::unique_ptr<Keyboard> keyboard(manager.CreateKeyboard(KeyboardMode::Exclusive));
    std::unique_ptr<Joystick> joystick(manager.CreateJoystick());
    WindowMessage message;
    // With the event subsystem not started, peeking has to report an empty queue and not fail.
    EXPECT_FALSE(PeekWindowMessage(message));
    mouse->Update();
    keyboard->Update();
    joystick->Update();
    EXPECT_FALSE(joystick->IsConnected());
    for (int key = 0; key < 256; ++key)
        EXPECT_FALSE(keyboard->IsKeyDown(key) || keyboard->WasKeyPressed(key));
    for (int button = 0; button < Mouse::kButtonCount; ++button)
        EXPECT_FALSE(mouse->IsButtonDown(button) || mouse->WasButtonPressed(button));
    EXPECT_FALSE(joystick->IsButtonDown(0));
    EXPECT_EQ(joystick->GetAxis(0), 0.0f);
    EXPECT_EQ(mouse->GetWheelDelta(), 0);
}
