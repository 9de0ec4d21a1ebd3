/*
 * Checks the GUI widgets by sending simulated frames to a manager and reading back text,
 * positions, selections, callbacks and queued render items. Most cases build widgets on the
 * fixture's manager, steer them with GUIDriver and drop them at the end, children before their
 * parent. The frame time decides whether two presses on one row pair up as a double click: 1.0
 * keeps them apart, 0.05 joins them. Tables of cases mostly run in order on one widget, so a row
 * starts from the state the row before it left. Style files are found below the storage root,
 * which has to be set before they are loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guiTestSupport.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/window.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiColourText.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiScrollbar.h"
#include "platform/gui/guiSelectBox.h"
#include "platform/gui/guiSlider.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"
#include "platform/input/keyboard.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"

namespace
{
// Destroy has to come first, since the pointer can't be used after Release. It is taken by
// reference and set to null, so a second Drop of the same variable does nothing.
template <class T> void Drop(T*& element)
{
    if (element)
    {
        element->Destroy();
        element->Release();
        element = nullptr;
    }
}

// The tests read the game folder's style files.
class GUIWidgets : public ::testing::Test
{
protected:
    void SetUp() override { GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR); }
    // The root lives outside the fixture, so it is emptied here and a later test doesn't find the
    // game folder still set.
    void TearDown() override { GetStorage()->SetRoot(""); }

    // Declared before mDrive, which binds a reference to it: members are built in this order and
    // destroyed in reverse.
    GUIManager2 mManager;
    GUIDriver mDrive{mManager};
};
} // namespace

// ---------------------------------------------------------------------------
// Text input

TEST_F(GUIWidgets, FocusedInputTakesCharactersUpToItsMaximum)
{
    GUIInput* name = new GUIInput(&mManager, "name", Rect(0, 0, 210, 20), nullptr);
    GUIInput* other = new GUIInput(&mManager, "other", Rect(0, 30, 210, 50), nullptr);
    name->SetMaxLength(5);
    int focusCalls = 0;
    // The maximum of 5 limits typing, not SetText. These 14 characters have to be stored whole, or
    // the comparison in mOnFocus would fail and the field would not be empty after the click.
    name->SetText("|c77FFFFFFName");
    // Clears the field only while it still holds the placeholder, so text a user has typed
    // survives when the field gets the focus again.
    name->mOnFocus = [&](GUIInput* input)
    {
        ++focusCalls;
        if (String::TextEquals(input->GetText(), "|c77FFFFFFName"))
            input->SetText("");
    };

    // Nothing is focused yet: typing goes nowhere.
    mDrive.Type("xy");
    EXPECT_STREQ(other->GetText(), "");

    mDrive.Click(10, 10);
    EXPECT_TRUE(name->HasFocus());
    EXPECT_EQ(focusCalls, 1);
    EXPECT_STREQ(name->GetText(), "");

    struct Case
    {
        const char* typed;
        const char* expected;
    };
    // The rows add to one field. After ab and the byte E9 three of the five places are taken, so
    // of cdefg only c and d fit.
    const Case cases[] = {
        {"ab", "ab"},
        {"\t\x01\x7F", "ab"}, // control codes are not typed
        {"\xE9", "ab\xE9"},   // Latin-1 is
        {"cdefg", "ab\xE9"
                  "cd"}, // cut at the maximum
    };
    for (const Case& c : cases)
    {
        mDrive.Type(c.typed);
        EXPECT_STREQ(name->GetText(), c.expected) << c.typed;
    }
    // Codes of 256 and above never enter the queue.
    name->SetText("");
    // Cut down to a byte, 0x263A would become 0x3A, a colon. That k arrives alone shows the code
    // is dropped whole.
    mManager.GetInput().AddEnteredCharacter(0x263A);
    mManager.GetInput().AddEnteredCharacter('k');
    // The empty string adds no characters but still runs a frame, and that frame hands the queued
    // codes to the field.
    mDrive.Type("");
    EXPECT_STREQ(name->GetText(), "k");

    // Focus moves with a click; the other field gets the rest.
    mDrive.Click(10, 40);
    mDrive.Type("zz");
    EXPECT_STREQ(name->GetText(), "k");
    EXPECT_STREQ(other->GetText(), "zz");
    // A hidden field keeps its focus but takes nothing.
    other->Hide();
    mDrive.Type("q");
    EXPECT_STREQ(other->GetText(), "zz");
    Drop(name);
    Drop(other);
}

TEST_F(GUIWidgets, PasswordModeShowsMasksAndKeepsTheText)
{
    GUIInput* password = new GUIInput(&mManager, "password", Rect(0, 0, 210, 20), nullptr);
    password->SetMaxLength(20);
    password->SetPasswordMode(true);
    password->Focus();
    mDrive.Type("s3cr et");
    EXPECT_STREQ(password->GetText(), "s3cr et");
    // One star for each of the seven characters, the space included. The mask exists only in the
    // display text, so GetText still returns what was typed.
    EXPECT_STREQ(password->GetDisplayText().GetText(), "*******");
    // Switching the mode off must rebuild the display text from the stored one at once, with no
    // frame in between.
    password->SetPasswordMode(false);
    EXPECT_STREQ(password->GetDisplayText().GetText(), "s3cr et");
    Drop(password);
}

TEST_F(GUIWidgets, InputEditsWithTheKeyboardAtTheCaret)
{
    Keyboard keyboard;
    GUIInput* input = new GUIInput(&mManager, "input", Rect(0, 0, 100, 20), nullptr);
    // Editing keys come from this keyboard, while characters still arrive through the manager's
    // input queue. The cases below use both paths on the same caret.
    input->mKeyboard = &keyboard;
    input->Focus();
    mDrive.Type("abcd");
    // Queues all the presses first and then runs a single frame, so a case with times 3 shows that
    // several presses within one frame all count.
    auto press = [&](int key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            keyboard.OnKeyEvent(key, true, false);
            keyboard.OnKeyEvent(key, false, false);
        }
        keyboard.Update();
        mDrive.Move(0, 0);
        // Type runs a frame of its own right after this, and this second Update is there so that
        // the presses already handled don't edit the text again.
        keyboard.Update();
    };
    struct Case
    {
        int key;
        int times;
        const char* typed;
        const char* text;
        unsigned caret;
    };
    // From abcd with the caret at 4, Backspace leaves abc at 3 and two Lefts go to 1. The third
    // row presses no key and types X between a and b. Delete then takes the b after the caret,
    // which stays at 2. Backspace at the start and Right at the end change nothing, however often
    // they are pressed.
    const Case cases[] = {
        {GUIInput::kKeyBackspace, 1, "", "abc", 3}, {GUIInput::kKeyLeft, 2, "", "abc", 1},
        {GUIInput::kKeyLeft, 0, "X", "aXbc", 2},    {GUIInput::kKeyDelete, 1, "", "aXc", 2},
        {GUIInput::kKeyHome, 1, "", "aXc", 0},      {GUIInput::kKeyBackspace, 3, "", "aXc", 0},
        {GUIInput::kKeyEnd, 1, "", "aXc", 3},       {GUIInput::kKeyRight, 4, "", "aXc", 3},
    };
    for (const Case& c : cases)
    {
        press(c.key, c.times);
        mDrive.Type(c.typed);
        EXPECT_STREQ(input->GetText(), c.text) << c.key;
        EXPECT_EQ(input->GetCaret(), c.caret) << c.key;
    }
    Drop(input);
}

// ---------------------------------------------------------------------------
// List box

TEST_F(GUIWidgets, ListBoxSelectsClicksAndDoubleClicks)
{
    GUIListBox* list = new GUIListBox(&mManager, "list", Rect(0, 0, 150, 60), nullptr);
    // Rows 20 high in a box 60 high: three of the five rows show, the content is 100 high, and the
    // scroll position can't go beyond 40.
    list->mItemRect = Rect(0, 0, 150, 20);
    ASSERT_TRUE(list->AddElementType("directory", nullptr, "0,191,16,16", "16,191,16,16", "32,191,16,16"));
    EXPECT_FALSE(list->AddElementType("bad", nullptr, "0,191,16", "", ""));
    const char* names[] = {"..", "rocks", "trees", "a.cmp", "b.cmp"};
    // A dot as the second character makes .., a.cmp and b.cmp rows of type file; rocks and trees
    // become directories.
    for (const char* n : names)
        list->AddElement(n[1] == '.' ? "file" : "directory", n, const_cast<char*>(n));
    EXPECT_EQ(list->GetElement(1)->mTypeIndex, 0);
    // No type called file was added. The row is accepted all the same and carries -1 in place of a
    // type index.
    EXPECT_EQ(list->GetElement(3)->mTypeIndex, -1);
    EXPECT_EQ(list->GetScrollSize(), 100.0f);
    EXPECT_EQ(list->GetViewSize(), 60.0f);

    std::vector<std::string> calls;
    list->mOnClick = [&](GUIListBox&, GUIListBoxElement& e) { calls.push_back(std::string("click ") + e.GetText()); };
    list->mOnDoubleClick = [&](GUIListBox& l, GUIListBoxElement& e)
    {
        // The text is copied before the list is cleared, because e belongs to the list and may not
        // be used after ClearElements.
        calls.push_back(std::string("double ") + e.GetText());
        // A folder opened by a double click refills the list under the pointer.
        l.ClearElements();
        l.AddElement("file", "inside.cmp", nullptr);
    };

    struct Case
    {
        float scroll;
        float y;
        int selected;
        const char* call;
    };
    // The row hit is the scroll position plus y, divided by 20: 40 + 45 = 85 gives row 4. A scroll
    // of 100 is cut to 40, so y 5 gives 45 and row 2, and 59 is the last pixel of row 2.
    const Case cases[] = {
        {0, 5, 0, "click .."},      {0, 45, 2, "click trees"}, {40, 45, 4, "click b.cmp"}, // scrolled by two rows
        {100, 5, 2, "click trees"},                                                        // kept within the content
        {0, 59, 2, "click trees"},
    };
    for (const Case& c : cases)
    {
        calls.clear();
        list->SetPosition(c.scroll);
        mDrive.mFrameTime = 1.0f; // no double clicks here
        mDrive.Click(10, c.y);
        EXPECT_EQ(list->GetSelectedIndex(), c.selected) << c.y;
        ASSERT_EQ(calls.size(), 1u) << c.y;
        EXPECT_EQ(calls[0], c.call);
    }
    EXPECT_EQ(list->GetPosition(), 0.0f);
    // By the division alone 70 would be row 3, but the box ends at 60, so that row is out of view
    // and can't be hit.
    EXPECT_EQ(list->GetElementIndexAt(10, 70), -1);

    calls.clear();
    // A click takes two frames, so the second press comes 0.1 after the first, which is soon
    // enough to pair up.
    mDrive.mFrameTime = 0.05f;
    mDrive.Click(10, 25);
    mDrive.Click(10, 25);
    // The second press reports the double click in place of another click. Its callback has
    // refilled the list by then, which leaves one row and no selection.
    EXPECT_EQ(calls, (std::vector<std::string>{"click rocks", "double rocks"}));
    EXPECT_EQ(list->GetElementCount(), 1u);
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    // Below the only row: no element, no callback.
    calls.clear();
    mDrive.mFrameTime = 1.0f;
    mDrive.Click(10, 45);
    EXPECT_TRUE(calls.empty());
    Drop(list);
}

TEST_F(GUIWidgets, ListBoxLetsTheWheelReachItsWindowsScrollBar)
{
    GUIWindow* window = new GUIWindow(&mManager, "window", Rect(0, 0, 200, 215), nullptr);
    GUIListBox* list = new GUIListBox(&mManager, "list", Rect(20, 35, 170, 95), window);
    GUIScrollbar* bar = new GUIScrollbar(&mManager, "bar", Rect(176, 27, 189, 202), window);
    ASSERT_TRUE(bar->Load("system\\scrollBar.xml", nullptr));
    for (int i = 0; i < 10; ++i)
        list->AddElement("file", "row", nullptr);
    // The bar and the list don't know each other. The sizes are handed over here, and each new
    // position comes back through mOnScroll below; if the rows change, this call has to be made
    // again.
    bar->SetParameters(list->GetViewSize(), list->GetScrollSize(), list->GetItemSize());
    bar->mOnScroll = [&](GUIElement2*, float position) { list->SetPosition(position); };
    // The pointer is over the list, which leaves the wheel unused, so the event gets to its window
    // and is passed on to the bar from there.
    window->SetCallback(GUIEventType::MouseWheel,
                        [&](GUIElement2* w, GUIEvent* e)
                        {
                            if (w->GetRect().Contains(e->mScreenX, e->mScreenY))
                                bar->OnMouseWheel(e);
                        });
    // Two notches of 120 towards the user, each worth one row of 20, move the bar from 0 to 40 and
    // the list with it.
    mDrive.Wheel(50, 50, -240);
    EXPECT_EQ(bar->GetPosition(), 40.0f);
    EXPECT_EQ(list->GetPosition(), 40.0f);
    // Over the bar itself the bar uses the wheel (once).
    mDrive.Wheel(180, 100, 120);
    EXPECT_EQ(list->GetPosition(), 20.0f);
    Drop(bar);
    Drop(list);
    Drop(window);
}

// ---------------------------------------------------------------------------
// Scroll bar

TEST_F(GUIWidgets, ScrollBarPositionsAndCallbacks)
{
    GUIScrollbar* bar = new GUIScrollbar(&mManager, "bar", Rect(0, 0, 13, 113), nullptr);
    // Before its style loads it takes no input.
    EXPECT_EQ(mManager.ElementAt(5, 50), nullptr);
    // A failed load returns false and doesn't spoil the bar: the next call loads a style into the
    // same object.
    EXPECT_FALSE(bar->Load("system/missing.xml", nullptr));
    ASSERT_TRUE(bar->Load("system/scrollBar.xml", nullptr));
    EXPECT_EQ(mManager.ElementAt(5, 50), bar);
    std::vector<float> reported;
    bar->mOnScroll = [&](GUIElement2* e, float p)
    {
        EXPECT_EQ(e, bar);
        reported.push_back(p);
    };
    // View size, content size and step, in the order the list box passes them above. The position
    // can therefore run from 0 to 400 - 100 = 300.
    bar->SetParameters(100, 400, 20);
    EXPECT_TRUE(reported.empty());
    // SetParameters itself stays silent; the first update afterwards reports the starting
    // position, so an owner that sets mOnScroll late still gets it.
    bar->OnUpdate();
    EXPECT_EQ(reported, std::vector<float>{0.0f});

    // The arrows are 13 x 13 at both ends; the track lies between.
    EXPECT_EQ(bar->GetTrackRect(), Rect(0, 13, 13, 100));
    struct Case
    {
        const char* what;
        float y;
        int wheel;
        float position;
    };
    // Starting from 0, an arrow moves by the step of 20 and a click on the track by the view of
    // 100. A wheel notch of 120 counts as one step, so -360 adds 60 to 20. Ten notches away from
    // 60 stop at 0, and a hundred towards the user stop at 300.
    const Case cases[] = {
        {"down arrow", 105, 0, 20},
        {"down arrow", 105, 0, 40},
        {"up arrow", 5, 0, 20},
        {"track below the handle", 95, 0, 120},
        {"track above the handle", 15, 0, 20},
        {"wheel towards the user", 50, -360, 80},
        {"wheel away", 50, 120, 60},
        {"wheel far away", 50, 1200, 0},
        {"wheel far down", 50, -12000, 300},
    };
    for (const Case& c : cases)
    {
        mDrive.mFrameTime = 1.0f;
        if (c.wheel != 0)
            mDrive.Wheel(5, c.y, c.wheel);
        else
            mDrive.Click(5, c.y);
        EXPECT_EQ(bar->GetPosition(), c.position) << c.what;
        EXPECT_EQ(reported.back(), c.position) << c.what;
    }
    // At the end: the handle sits at the bottom of the track.
    EXPECT_EQ(bar->GetHandleRect().bottom, 100.0f);
    // Nothing changes: no call.
    size_t calls = reported.size();
    // The request is cut to 300, where the bar already stands, and mOnScroll reports changes, not
    // requests.
    bar->ScrollTo(1e9f);
    EXPECT_EQ(reported.size(), calls);
    // A smaller content pulls the position back without a call.
    bar->SetParameters(100, 150, 20);
    // The last position is now 150 - 100 = 50, so 300 comes down to 50. An owner that shrinks the
    // content has to read the position back itself.
    EXPECT_EQ(bar->GetPosition(), 50.0f);
    EXPECT_EQ(reported.size(), calls);

    // Dragging the handle to the top of the track.
    Rect handle = bar->GetHandleRect();
    // The handle is gripped two pixels below its top and let go two pixels below the track's start
    // at 13. The grip offset cancels out, the handle's top lands on 13, and the position is 0.
    mDrive.Press(5, handle.top + 2);
    mDrive.Move(5, 13 + 2, true);
    mDrive.Release(5, 15);
    EXPECT_EQ(bar->GetPosition(), 0.0f);
    Drop(bar);
}

TEST_F(GUIWidgets, ScrollBarFitsContentSmallerThanTheView)
{
    GUIScrollbar* bar = new GUIScrollbar(&mManager, "bar", Rect(0, 0, 13, 113), nullptr);
    ASSERT_TRUE(bar->Load("system/newScrollbar.xml", nullptr));
    // The content is 50 smaller than the view. The end of the range has to be 0 here, not 60 - 110
    // = -50, and the handle fills the whole track.
    bar->SetParameters(110, 60, 20);
    bar->ScrollTo(50);
    EXPECT_EQ(bar->GetPosition(), 0.0f);
    EXPECT_EQ(bar->GetHandleRect(), bar->GetTrackRect());
    Drop(bar);
}

// ---------------------------------------------------------------------------
// Check box, slider, select box

TEST_F(GUIWidgets, CheckBoxTogglesBeforeItsCallbacks)
{
    GUICheckBox* box = new GUICheckBox(&mManager, "box", Rect(0, 0, 12, 12), nullptr);
    const float cells[6][2] = {{80, 224}, {80, 240}, {80, 240}, {64, 224}, {64, 240}, {64, 240}};
    box->SetTextureCoords(cells);
    // The pairs are the top left corners of the cells, and a cell is 12 wide and high like the
    // box: 64, 240 becomes 64, 240, 76, 252.
    EXPECT_EQ(box->GetCellRect(GUICheckBox::CheckedHover), Rect(64, 240, 76, 252));
    std::vector<std::string> calls;
    box->mOnChange = [&](GUICheckBox*, bool checked) { calls.push_back(checked ? "change on" : "change off"); };
    // This callback asks the box for its state instead of being handed it, so the text up off in
    // the first case shows that the box has toggled before MouseUp is reported.
    box->SetCallback(GUIEventType::MouseUp, [&](GUIElement2* e, GUIEvent*)
                     { calls.push_back(static_cast<GUICheckBox*>(e)->IsChecked() ? "up on" : "up off"); });
    // Setting the state by code makes no call to mOnChange. The click cases below start from
    // checked.
    box->SetChecked(true);
    EXPECT_TRUE(calls.empty());

    struct Case
    {
        float x;
        bool checked;
        std::vector<std::string> calls;
    };
    // The first click turns the box off and the second turns it on again. At x 30 the click is
    // past the right edge at 12, so neither callback runs.
    const std::vector<Case> cases = {
        {5, false, {"change off", "up off"}},
        {5, true, {"change on", "up on"}},
        {30, true, {}},
    };
    for (const Case& c : cases)
    {
        calls.clear();
        mDrive.mFrameTime = 1.0f;
        mDrive.Click(c.x, 5);
        EXPECT_EQ(box->IsChecked(), c.checked) << c.x;
        EXPECT_EQ(calls, c.calls) << c.x;
    }
    // The cell follows the state and the pointer.
    mDrive.Move(50, 50);
    EXPECT_EQ(box->GetCurrentCell(), GUICheckBox::CheckedNormal);
    mDrive.Move(5, 5);
    EXPECT_EQ(box->GetCurrentCell(), GUICheckBox::CheckedHover);
    mDrive.Press(5, 5);
    // While the button is held the box is still checked; the state changes with the release, which
    // is why the next cell is an unchecked one.
    EXPECT_EQ(box->GetCurrentCell(), GUICheckBox::CheckedPressed);
    mDrive.Release(5, 5);
    EXPECT_EQ(box->GetCurrentCell(), GUICheckBox::UncheckedHover);
    Drop(box);
}

TEST_F(GUIWidgets, SliderFollowsThePointerAlongItsTrack)
{
    GUISlider* slider = new GUISlider(&mManager, "slider", Rect(0, 0, 200, 36), nullptr);
    // The track is given relative to the slider: from 10 to 190 at height 18, so it is 180 long.
    slider->mTrackStartX = 10;
    slider->mTrackStartY = 18;
    slider->mTrackEndX = 190;
    slider->mTrackEndY = 18;
    slider->Init();
    // Moved after Init, so the track starts at 5 and ends at 185 on screen, at height 8. The
    // clicks below hit the right places only if the slider takes its track along.
    slider->MoveBy(-5, -10);
    std::vector<float> changes;
    slider->mOnChange = [&](GUISlider*, float p) { changes.push_back(p); };

    struct Case
    {
        float x;
        float position;
    };
    // The position is (x - 5) / 180: 95 gives 90 / 180 = 0.5 and 50 gives 45 / 180 = 0.25. At 0
    // the result would be negative and is cut to 0.
    const Case cases[] = {{5, 0.0f}, {95, 0.5f}, {185, 1.0f}, {0, 0.0f}, {50, 0.25f}};
    for (const Case& c : cases)
    {
        mDrive.mFrameTime = 1.0f;
        mDrive.Click(c.x, 8);
        EXPECT_FLOAT_EQ(slider->GetSliderPosition(), c.position) << c.x;
    }
    EXPECT_EQ(changes.size(), 4u); // the first press did not move it
    // Dragging past the end stops at 1.
    mDrive.Press(50, 8);
    // The pointer leaves the slider on the right, at 195, and at the bottom, at 26. A drag that
    // began inside goes on all the same until the release.
    mDrive.Move(400, 30, true);
    mDrive.Release(400, 30);
    EXPECT_FLOAT_EQ(slider->GetSliderPosition(), 1.0f);

    // Values set by code are cut to the range 0 to 1 and make no call to mOnChange, so a callback
    // may set the position without calling itself.
    const float set[][2] = {{0.3f, 0.3f}, {-2.0f, 0.0f}, {7.0f, 1.0f}};
    size_t before = changes.size();
    for (const auto& s : set)
    {
        slider->SetSliderPosition(s[0]);
        EXPECT_FLOAT_EQ(slider->GetSliderPosition(), s[1]);
    }
    EXPECT_EQ(changes.size(), before);
    Drop(slider);
}

TEST_F(GUIWidgets, SelectBoxOpensChoosesAndCloses)
{
    GUISelectBox* box = new GUISelectBox(&mManager, "Shader", Rect(0, 0, 200, 35), nullptr);
    GUIElement2* below = new GUICheckBox(&mManager, "below", Rect(0, 40, 200, 60), nullptr);
    box->mItemHeight = 14;
    box->mListMargin = 0;
    box->AddItem("LQ", "Low");
    box->AddItem("MQ", "Medium");
    box->AddItem("HQ", "High");
    EXPECT_TRUE(box->SetSelected("MQ"));
    // Ids are compared with their case. An unknown id is refused, and the earlier selection stays.
    EXPECT_FALSE(box->SetSelected("mq"));
    EXPECT_STREQ(box->GetSelected(), "MQ");
    std::vector<std::string> changes;
    box->mOnChange = [&](GUISelectBox*, const char* id) { changes.push_back(id); };

    // The list opens below the box at y 35: rows at 35, 49, 63.
    struct Case
    {
        float y;
        bool open;
        const char* selected;
        size_t changes;
    };
    // Both 40 and 45 fall in the first row, from 35 to 49, and 70 falls in the third, from 63 to
    // 77, which is HQ. The last column counts the calls made so far, not those of one click, so it
    // stays at 1 until another item is chosen.
    const Case cases[] = {
        {10, true, "MQ", 0},                         // opens
        {40, false, "LQ", 1},                        // chooses the first row (over the element below)
        {10, true, "LQ", 1},  {45, false, "LQ", 1},  // the same row again: no call
        {10, true, "LQ", 1},  {10, false, "LQ", 1},  // a click on the box closes it
        {10, true, "LQ", 1},  {300, false, "LQ", 1}, // a click elsewhere closes it
        {10, true, "LQ", 1},  {70, false, "HQ", 2},
    };
    for (const Case& c : cases)
    {
        mDrive.mFrameTime = 1.0f;
        mDrive.Click(20, c.y);
        EXPECT_EQ(box->IsOpen(), c.open) << c.y;
        EXPECT_STREQ(box->GetSelected(), c.selected) << c.y;
        EXPECT_EQ(changes.size(), c.changes) << c.y;
    }
    EXPECT_EQ(changes.back(), "HQ");
    // Closed, the list's area belongs to the element below again.
    EXPECT_EQ(mManager.ElementAt(20, 45), below);
    Drop(box);
    Drop(below);
}

// ---------------------------------------------------------------------------
// Frames and colour codes

TEST(GUIRenderFrameFiles, InlineFrameWithTabsAndABareAttribute)
{
    // Tabs stand between the attributes, and the last one, bottom*, has neither an equals sign nor
    // a value. Neither may keep FromXML from reading the pieces before it.
    const char* text = "<guiRenderFrame\ttexture=\"system/textures/window.dds\"\ttopLeft=\"0,224,2,2\"\t"
                       "topMiddle=\"2,224,50,2\"\ttopRight=\"54,224,2,2\"\tmiddleLeft=\"0,226,2,14\"\t"
                       "middleMiddle=\"2,226,50,14\"\tmiddleRight=\"54,226,2,14\"\tbottomLeft=\"0,241,2,1\"\t"
                       "bottomMiddle=\"2,241,50,1\"\tbottomRight=\"54,241,2,1\"\ttopRepeatX=\"stretch|repeat|none\"\t"
                       "topRepeatY=\"stretch|repeat|none\"\tbottom*/>";
    GUIRenderFrame frame(nullptr);
    ASSERT_TRUE(frame.FromXML(text));
    EXPECT_STREQ(frame.GetTextureName(), "system/textures/window.dds");
    // A cell is written as left, top, width and height but kept as edges: 54,241,2,1 becomes 54,
    // 241, 56, 242.
    EXPECT_EQ(frame.GetCell(GUIRenderFrame::BottomRight), Rect(54, 241, 56, 242));
    // The attribute names all three choices at once, and the result has to be Stretch.
    EXPECT_EQ(frame.GetFillX(0), GUIRenderFrame::Fill::Stretch);

    Rect pieces[GUIRenderFrame::PieceCount];
    // Corners keep the size of their cells, 2 by 2 at the top and 2 by 1 at the bottom. The middle
    // gets what is left: 22 to 178 across and 37 to 54 down.
    frame.Layout(Rect(20, 35, 180, 55), pieces);
    EXPECT_EQ(pieces[GUIRenderFrame::TopLeft], Rect(20, 35, 22, 37));
    EXPECT_EQ(pieces[GUIRenderFrame::MiddleMiddle], Rect(22, 37, 178, 54));
    EXPECT_EQ(pieces[GUIRenderFrame::BottomRight], Rect(178, 54, 180, 55));
    // Smaller than its corners: they share what there is.
    frame.Layout(Rect(0, 0, 2, 2), pieces);
    // Across, two corners of 2 want 4 but have 2, so the left one gets 2 * 2 / 4 = 1. Down, 2 and
    // 1 want 3 but have 2, so the top one gets 2 * 2 / 3 = 4 / 3.
    EXPECT_EQ(pieces[GUIRenderFrame::TopLeft], Rect(0, 0, 1, 4.0f / 3.0f));

    GUIRenderFrame empty(nullptr);
    // An empty text, a cell with two numbers, another tag name, plain words and a negative width:
    // FromXML has to return false for each.
    const char* refused[] = {"", "<guiRenderFrame topLeft=\"1,2\"/>", "<frame topLeft=\"0,0,2,2\"/>", "not xml",
                             "<guiRenderFrame topLeft=\"0,0,-2,2\"/>"};
    for (const char* r : refused)
        EXPECT_FALSE(empty.FromXML(r)) << r;
}

TEST(GUIRenderFrameFiles, ShippedStylesLoad)
{
    // This test doesn't use the fixture, so it sets the root itself and has to empty it again at
    // its end.
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    const char* frames[] = {
        "system/input.xml",        "system/buttonActive.xml", "system\\linkButton.xml",   "system/sliderBackground.xml",
        "system/sliderHandle.xml", "system/selectBoxOut.xml", "system/selectBoxOver.xml", "system/selectBoxDown.xml",
        "system/toolTip.xml"};
    for (const char* f : frames)
    {
        GUIRenderFrame frame(nullptr);
        EXPECT_TRUE(frame.FromFile(f)) << f;
    }
    GUIRenderFrame missing(nullptr);
    EXPECT_FALSE(missing.FromFile("system/none.xml"));
    GUIManager2 manager;
    GUIWindow* window = new GUIWindow(&manager, "w", Rect(0, 0, 100, 100), nullptr);
    EXPECT_TRUE(window->LoadWindowStyle("system\\window.xml", nullptr));
    EXPECT_TRUE(window->LoadWindowStyle("system/window2.xml", nullptr));
    EXPECT_FALSE(window->LoadWindowStyle("system/input.xml.missing", nullptr));
    // The window has no frame after the failed load, although a style was loaded just before. Code
    // that draws a window must be ready for a null frame.
    EXPECT_EQ(window->GetFrame(), nullptr);
    window->Destroy();
    window->Release();
    GetStorage()->SetRoot("");
}

TEST(GUIColourText, CodesSplitRunsAndLines)
{
    // A code is |c with eight hex digits, alpha first, and |r goes back to the base colour. The
    // first line splits into a, red and b. In the second, |zz and |c12 aren't complete codes and
    // stay in the run they stand in.
    std::vector<GUITextLine> lines = ParseColouredText("a|cFFFF0000red|rb\nc|c80112233d|zz|c12", 0x80FFFFFF);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].mRuns.size(), 3u);
    EXPECT_EQ(lines[0].mRuns[0].mText, "a");
    EXPECT_EQ(lines[0].mRuns[1].mText, "red");
    // The code's alpha is scaled by the base alpha.
    EXPECT_EQ(lines[0].mRuns[1].mColour, 0x80FF0000u);
    EXPECT_EQ(lines[0].mRuns[2].mColour, 0x80FFFFFFu);
    ASSERT_EQ(lines[1].mRuns.size(), 2u);
    // A broken code is text.
    EXPECT_EQ(lines[1].mRuns[1].mText, "d|zz|c12");
    // Both alphas are 0x80, so 128 * 128 / 255 gives 64, which is 0x40. The other three channels
    // come from the code unchanged.
    EXPECT_EQ(lines[1].mRuns[1].mColour, 0x40112233u);
    EXPECT_EQ(StripColourCodes("|c77FFFFFFName|r!"), "Name!");
}

namespace
{
// An element that queues a frame over its rectangle.
struct FrameProbe : GUIElement2
{
    // Borrowed: the probe never deletes it, so the frame has to live as long as the probe is
    // rendered. A test may load other XML into it between two renders.
    const GUIRenderFrame* mFrame;
    FrameProbe(GUIManager2* m, Rect r, const GUIRenderFrame* f) : GUIElement2(m, "probe", r, nullptr), mFrame(f) {}
    void Render() override { GUIRenderFrame::Render(mFrame, mManager, mRect, 0xFFFFFFFF, 4, nullptr); }
};
} // namespace

TEST(GUIRenderFrameFiles, RepeatedPiecesTileAndStayBounded)
{
    GUIManager2 manager;
    GUIRenderFrame frame(nullptr);
    ASSERT_TRUE(frame.FromXML("<guiRenderFrame middleMiddle=\"0,0,10,4\" middleRepeatX=\"repeat\"/>"));
    FrameProbe* probe = new FrameProbe(&manager, Rect(0, 0, 25, 4), &frame);
    manager.Render(nullptr);
    const std::vector<GUIRenderItem>& items = manager.GetRenderItems();
    // A width of 25 over a cell of 10 gives tiles at 0, 10 and 20, and the last one is cut to 5.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].mRect, Rect(20, 0, 25, 4));
    // Without a texture the coordinates stay in texels: the last tile shows half a cell.
    EXPECT_EQ(items[2].mTextureRect, Rect(0, 0, 5, 4));

    // Tiles thinner than a pixel or too many of them are drawn stretched.
    const char* hostile[] = {
        "<guiRenderFrame middleMiddle=\"0,0,0.001,4\" middleRepeatX=\"repeat\"/>",
        "<guiRenderFrame middleMiddle=\"0,0,1,1\" middleRepeatX=\"repeat\" middleRepeatY=\"repeat\"/>"};
    for (const char* text : hostile)
    {
        ASSERT_TRUE(frame.FromXML(text));
        // Tiled at this size, the first frame would need 4000 / 0.001 = four million pieces across
        // and the second 4000 * 3000 = twelve million. One stretched item has to stand in for
        // them.
        probe->SetRect(Rect(0, 0, 4000, 3000));
        manager.Render(nullptr);
        EXPECT_EQ(manager.GetRenderItems().size(), 1u) << text;
    }
    probe->Destroy();
    probe->Release();
}

TEST(GUIColourText, FontColourTintsTheElementColour)
{
    GUIManager2 manager;
    FontDescription2* red = new FontDescription2;
    red->mColour = 0x80FF0000;
    GUIText* text = new GUIText(&manager, "error", Rect(0, 0, 100, 20), nullptr);
    text->SetFont(red);
    // The text owns its private font.
    text->mFontFlag = true;
    text->mColour = 0xFFFFCC00;
    text->SetText("bad|cFF00FF00good");
    manager.Render(nullptr);
    const std::vector<GUIRenderItem>& items = manager.GetRenderItems();
    ASSERT_EQ(items.size(), 2u);
    // The two colours are multiplied channel by channel: alpha 80 by FF stays 80, red stays FF,
    // and the green CC meets a 00 in the font and vanishes.
    EXPECT_EQ(items[0].mColour, 0x80FF0000u);
    // A colour code replaces the tinted colour and takes over only the alpha of 80. Multiplied by
    // the red font, its green would have come out as 0.
    EXPECT_EQ(items[1].mColour, 0x8000FF00u);
    text->Destroy();
    text->Release();
}

TEST_F(GUIWidgets, PressInAnInputPutsTheCaretAtTheNearestCharacter)
{
    // Measuring text needs a loaded font, the font is loaded with a device, and the device is made
    // on a window, so they are set up in this order.
    Window* window = CreateProgramWindow("gui", 0, 0, 64, 48, true);
    Device3D* device = new Device3D(window, true);
    FontDescription2 font;
    ASSERT_TRUE(font.Load("system/font.xml", device));
    GUIInput* input = new GUIInput(&mManager, "input", Rect(0, 0, 200, 20), nullptr);
    input->mFont = &font;
    input->SetText("MiMi");
    float m = font.GetStringSize("M").x;
    float mi = font.GetStringSize("Mi").x;
    struct Case
    {
        float x;
        unsigned caret;
    };
    // x from the input's left edge; the text starts 2 pixels in.
    const Case cases[] = {{0, 0}, {2 + m * 0.4f, 0}, {2 + m * 0.6f, 1}, {2 + mi + 0.1f, 2}, {190, 4}};
    for (const Case& c : cases)
    {
        mDrive.mFrameTime = 1.0f;
        mDrive.Click(c.x, 10);
        EXPECT_EQ(input->GetCaret(), c.caret) << c.x;
    }
    input->SetPasswordMode(true);
    // With the mask on, presses have to be measured against the stars on screen, not the stored
    // letters. Past the middle of the first star, the caret goes behind it.
    mDrive.Click(2 + font.GetStringSize("*").x * 0.6f, 10);
    EXPECT_EQ(input->GetCaret(), 1u);
    Drop(input);
    delete device;
    DestroyProgramWindow(window);
}

// ---------------------------------------------------------------------------
// Fixes of the widgets the screens lean on

#include "platform/gui/guiButton.h"

namespace
{
// A headless device and the game's normal font, for widgets that measure text.
struct MeasuredFont
{
    Window* mWindow = CreateProgramWindow("gui", 0, 0, 64, 48, true);
    // Must stay below mWindow: members are initialised in the order they are declared, and this
    // one uses the window.
    Device3D* mDevice = new Device3D(mWindow, true);
    FontDescription2 mFont;

    ~MeasuredFont()
    {
        // The device goes first, while the window it was made on still exists.
        delete mDevice;
        DestroyProgramWindow(mWindow);
    }
};

// Returns the first match, or null if there is none; a negative width accepts any width. The
// result points into the manager's own list, so use it before the next Render.
const GUIRenderItem* FindItem(const GUIManager2& manager, GUIRenderItem::Kind kind, float width)
{
    for (const GUIRenderItem& item : manager.GetRenderItems())
        if (item.mKind == kind && (width < 0 || item.mRect.GetWidth() == width))
            return &item;
    return nullptr;
}
} // namespace

// Two quick presses on two rows are two clicks: a double click needs both on
// the same row, so one click on a list of servers never joins the next one.
TEST_F(GUIWidgets, ListBoxDoubleClickNeedsBothPressesOnOneRow)
{
    GUIListBox* list = new GUIListBox(&mManager, "list", Rect(0, 0, 150, 60), nullptr);
    for (const char* name : {"north", "south", "east"})
        list->AddElement("directory", name, nullptr);
    std::vector<std::string> calls;
    list->mOnClick = [&](GUIListBox&, GUIListBoxElement& e) { calls.push_back(std::string("click ") + e.GetText()); };
    list->mOnDoubleClick = [&](GUIListBox&, GUIListBoxElement& e)
    { calls.push_back(std::string("double ") + e.GetText()); };
    mDrive.mFrameTime = 0.05f;
    mDrive.Click(10, 5);
    mDrive.Click(10, 25);
    // Rows are 20 high, so y 5 is north and y 25 is south. The second press comes soon enough for
    // a double click but on another row, so it counts as a plain click.
    EXPECT_EQ(calls, (std::vector<std::string>{"click north", "click south"}));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    // The press on the second row starts a pair of its own.
    mDrive.Click(10, 25);
    EXPECT_EQ(calls.back(), "double south");
    calls.clear();
    // One long frame lets the time since the last press run out, so the next two clicks form a
    // pair of their own.
    mDrive.mFrameTime = 1.0f;
    mDrive.Move(10, 45);
    mDrive.mFrameTime = 0.05f;
    mDrive.Click(10, 45);
    mDrive.Click(10, 45);
    EXPECT_EQ(calls, (std::vector<std::string>{"click east", "double east"}));
    Drop(list);
}

// One row goes; the selection and the hovered row stay on the rows they were
// on, and the position stays within the shorter list.
TEST_F(GUIWidgets, ListBoxRemovesOneRow)
{
    GUIListBox* list = new GUIListBox(&mManager, "list", Rect(0, 0, 150, 40), nullptr);
    int data[5] = {0, 1, 2, 3, 4};
    // Each row carries the address of its number, so after a removal the checks can tell which row
    // stands where, whatever its index.
    for (int& d : data)
        list->AddElement("directory", std::to_string(d).c_str(), &d);
    list->SetSelectedIndex(3);
    // Five rows of 20 in a view of 40 make 60 the last possible position.
    list->SetPosition(60);
    EXPECT_EQ(list->GetPosition(), 60.0f);

    // Five is one past the last index. This call and the null element return false and leave all
    // the rows in place.
    EXPECT_FALSE(list->RemoveElement(5));
    EXPECT_FALSE(list->RemoveElement(nullptr));
    ASSERT_TRUE(list->RemoveElement(1));
    ASSERT_EQ(list->GetElementCount(), 4u);
    EXPECT_EQ(list->GetElement(1)->GetData(), &data[2]);
    // The row that went stood above the selected one, so index 3 has to become 2 to stay on the
    // same row.
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(list->GetSelectedElement()->GetData(), &data[3]);
    // Four rows are 80 high, and 80 - 40 leaves 40 as the last position, so the old 60 is pulled
    // back.
    EXPECT_EQ(list->GetPosition(), 40.0f);

    ASSERT_TRUE(list->RemoveElement(list->GetSelectedElement()));
    // Removing the selected row leaves nothing selected; the selection doesn't pass to the row
    // that moves up. The rows left are 0, 2 and 4.
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_STREQ(list->GetElement(2)->GetText(), "4");
    EXPECT_FALSE(list->RemoveElement(list->GetSelectedElement()));
    Drop(list);
}

// A text longer than the field scrolls: the caret and the end of the text
// stay inside, presses find the characters where they are shown, and going
// back to the start scrolls back.
TEST_F(GUIWidgets, InputScrollsToKeepTheCaretInView)
{
    MeasuredFont measured;
    ASSERT_TRUE(measured.mFont.Load("system/font.xml", measured.mDevice));
    GUIInput* input = new GUIInput(&mManager, "input", Rect(10, 0, 110, 20), nullptr);
    input->mFont = &measured.mFont;
    input->Focus();
    mDrive.Type("0123456789012345678901234567890123456789");
    mManager.Render(nullptr);
    const float whole = measured.mFont.GetStringSize(input->GetText()).x;
    ASSERT_GT(whole, 100.0f);
    EXPECT_GT(input->GetScroll(), 0.0f);
    // The caret is found by its shape, as the first queued rectangle exactly one pixel wide.
    const GUIRenderItem* caret = FindItem(mManager, GUIRenderItem::Kind::Rectangle, 1.0f);
    const GUIRenderItem* text = FindItem(mManager, GUIRenderItem::Kind::Text, -1);
    ASSERT_NE(caret, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_GE(caret->mRect.left, 10.0f);
    EXPECT_LE(caret->mRect.right, 110.0f);
    EXPECT_LE(text->mRect.left + whole, 110.0f) << "the text's end shows";
    // Together with the check above, this puts the text's end within the last ten pixels of the
    // field, so it doesn't scroll much further than the caret needs.
    EXPECT_GT(text->mRect.left + whole, 100.0f);

    // A press just right of the field's left margin lands on the first
    // character shown, not on the text's start.
    const float scroll = input->GetScroll();
    mDrive.mFrameTime = 1.0f;
    mDrive.Click(10 + 2 + 1, 10);
    // The width of the text before the caret has to match the part scrolled out on the left, give
    // or take one digit. If the press ignored the scroll, the caret would land near 0.
    const float before = measured.mFont.GetStringSize(std::string(input->GetText(), input->GetCaret()).c_str()).x;
    EXPECT_NEAR(before, scroll, measured.mFont.GetStringSize("0").x);
    EXPECT_GT(input->GetCaret(), 10u);

    input->SetCaret(0);
    // The scroll is read after a render each time, once the field has been drawn with its new
    // caret.
    mManager.Render(nullptr);
    EXPECT_EQ(input->GetScroll(), 0.0f);
    input->SetText("short");
    mManager.Render(nullptr);
    EXPECT_EQ(input->GetScroll(), 0.0f);
    Drop(input);
}

// A caption set again keeps the offsets the caller placed; offsets nobody
// placed follow the new caption.
TEST_F(GUIWidgets, ButtonCaptionKeepsPlacedOffsets)
{
    MeasuredFont measured;
    ASSERT_TRUE(measured.mFont.Load("system/font.xml", measured.mDevice));
    FontDescription2& font = measured.mFont;
    // Half of the space the text leaves free: a text 50 wide on a button 150 wide starts at 50.
    auto centred = [&](const char* text, float width) { return (width - font.GetStringSize(text).x) * 0.5f; };

    GUIButton* plain = new GUIButton(&mManager, "plain", Rect(0, 0, 150, 42), nullptr);
    plain->mFont = &font;
    plain->SetText("Play");
    EXPECT_FLOAT_EQ(plain->mTextOffsetX, centred("Play", 150));
    plain->SetText("Play Now!");
    EXPECT_FLOAT_EQ(plain->mTextOffsetX, centred("Play Now!", 150));

    // Centred, then nudged by two pixels: the nudge survives a new caption.
    GUIButton* nudged = new GUIButton(&mManager, "nudged", Rect(0, 0, 150, 42), nullptr);
    nudged->mFont = &font;
    nudged->SetText("Back");
    const float y = nudged->mTextOffsetY;
    // Written straight into the field, with no call that tells the button. SetText has to notice
    // by itself that the offset is no longer the one it worked out.
    nudged->mTextOffsetX += 2;
    const float x = nudged->mTextOffsetX;
    nudged->SetText("Back to the start");
    EXPECT_FLOAT_EQ(nudged->mTextOffsetX, x);
    EXPECT_FLOAT_EQ(nudged->mTextOffsetY, y);

    // Placed before any caption (a key button at 7, 11).
    GUIButton* key = new GUIButton(&mManager, "key", Rect(0, 0, 100, 30), nullptr);
    key->mFont = &font;
    key->mTextOffsetX = 7;
    key->mTextOffsetY = 11;
    // Even the first caption must leave 7 and 11 alone, and so must the longer one after it.
    key->SetText("F");
    key->SetText("Left Shift");
    EXPECT_FLOAT_EQ(key->mTextOffsetX, 7);
    EXPECT_FLOAT_EQ(key->mTextOffsetY, 11);
    for (GUIButton* b : {plain, nudged, key})
        Drop(b);
}

// A button may own its frame (it goes with the button) or borrow one (it
// stays); and a colour given without the colour flag is what it draws with.
TEST_F(GUIWidgets, ButtonOwnsItsFrameAndDrawsItsColour)
{
    GUIRenderFrame* borrowed = new GUIRenderFrame(nullptr);
    ASSERT_TRUE(borrowed->FromFile("system/buttonActive.xml"));
    GUIButton* button = new GUIButton(&mManager, "button", Rect(0, 0, 150, 42), nullptr);
    // The second argument hands the frame over to the button, so the test keeps no pointer to
    // delete.
    button->SetFrame(new GUIRenderFrame(nullptr), true);
    EXPECT_TRUE(button->mFrameFlag);
    EXPECT_TRUE(button->mOwnsFrame);
    // Replacing an owned frame deletes it (the sanitizer sees a leak otherwise).
    button->SetFrame(borrowed, false);
    EXPECT_FALSE(button->mOwnsFrame);
    EXPECT_EQ(button->mFrame, borrowed);

    button->mColour = 0x80FFFFFF;
    EXPECT_FALSE(button->mColourFlag);
    mManager.Render(nullptr);
    // Without any items the loop below would pass without having checked a colour.
    ASSERT_FALSE(mManager.GetRenderItems().empty());
    for (const GUIRenderItem& item : mManager.GetRenderItems())
        EXPECT_EQ(item.mColour, 0x80FFFFFFu);
    GUIWindow* window = new GUIWindow(&mManager, "window", Rect(0, 0, 10, 10), nullptr);
    window->mColour = 0x40FF0000;
    EXPECT_EQ(window->GetDrawColour(), 0x40FF0000u);
    Drop(window);

    Drop(button);
    // The borrowed frame outlives the button.
    EXPECT_TRUE(borrowed->IsLoaded());
    // The test made this frame and deletes it, but only once the button that pointed to it is
    // gone.
    delete borrowed;

    // This button still owns its frame when it is dropped. Nothing else deletes that frame, so
    // this covers the release at the button's end, not on replacement.
    GUIButton* owner = new GUIButton(&mManager, "owner", Rect(0, 0, 150, 42), nullptr);
    owner->SetFrame(new GUIRenderFrame(nullptr), true);
    Drop(owner);
}
