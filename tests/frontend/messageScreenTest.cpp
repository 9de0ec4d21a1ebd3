/*
 * Checks how the message screen sizes its window, wraps its text and goes back to the start
 * screen, using a font with fixed widths so that sizes can be worked out by hand. A message is
 * stored and wrapped first, Enter builds the window from it, Frame places the window, and Leave
 * drops the window but keeps the text. Results are read from gMessageScreenState, and a change of
 * screen shows as a new value in gPendingScreen.
 */
#include "frontend/messageScreen.h"
#include "frontend/frontEndScreens.h"

#include "app/application.h"
#include "client/clientFonts.h"
#include "client/frontEndHooks.h"
#include "client/screen.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Its callbacks are null because the tests compare its address with gPendingScreen and do not
// enter it.
const Screen kStandInStartScreen = {nullptr, nullptr, nullptr, nullptr, nullptr};

class MessageScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        // Every character 10 pixels wide plus 1 of spacing.
        for (float& advance : mFont.mAdvance)
            advance = 10.0f;
        mFont.mSpacing = 1.0f;
        mFont.mBlankWidth = 4.0f;
        gClientFonts.mFont = &mFont;
        gGlobalState.guiManager = &mManager;
        gApplication.mClientWidth = 800;
        gApplication.mClientHeight = 600;
        InstallFrontEndScreens();
        // The message screen's way back, observed without entering it.
        gStartScreen = &kStandInStartScreen;
        gPendingScreen = nullptr;
    }
    void TearDown() override
    {
        // Leaving and clearing the text come first, while the manager and the font are still set.
        // The globals point into this fixture, so they are reset before its members are destroyed.
        MessageScreen::Leave();
        ShowMessage("");
        gPendingScreen = nullptr;
        gStartScreen = nullptr;
        gGlobalState.guiManager = nullptr;
        gClientFonts.mFont = nullptr;
    }
    // Measures with the same font as the screen, so the expected window heights follow the font's
    // line height instead of a fixed number.
    float TextHeight(const char* text)
    {
        float width = 0.0f;
        float height = 0.0f;
        MeasureColouredText(&mFont, text, width, height);
        return height;
    }
    FontDescription2 mFont;
    GUIManager2 mManager;
};
} // namespace

TEST_F(MessageScreenTest, WindowFitsTheTextAndOkReturnsToTheStartScreen)
{
    ASSERT_EQ(gMessageScreen, &kMessageScreen);
    ASSERT_NE(gFrontEndHooks.mShowMessage, nullptr);
    gFrontEndHooks.mShowMessage("Full");
    EXPECT_STREQ(gMessageScreenState.mWrappedMessage.GetText(), "Full");

    MessageScreen::Enter();
    ASSERT_NE(gMessageScreenState.mWindow, nullptr);
    const float height = TextHeight("Full");
    const Rect window = gMessageScreenState.mWindow->GetRect();
    EXPECT_EQ(window.bottom - window.top, height + 150.0f);
    const Rect ok = gMessageScreenState.mOkButton->GetRect();
    // The margins and the button add up to the window's width: 150 + 120 + 150 = 420, which puts
    // the button in the middle.
    EXPECT_EQ(ok.left - window.left, 150.0f);
    EXPECT_EQ(ok.top - window.top, height + 80.0f);
    EXPECT_EQ(ok.right - ok.left, 120.0f);

    // Without a device the frame still centres the window and takes input.
    MessageScreen::Frame();
    // A window 420 wide centred in 800 starts at (800 - 420) / 2 = 190; the top follows in the
    // same way from half of 600.
    EXPECT_EQ(gMessageScreenState.mWindow->GetRect().left, 190.0f);
    EXPECT_EQ(gMessageScreenState.mWindow->GetRect().top, 300.0f - (height + 150.0f) / 2.0f);
    EXPECT_EQ(gPendingScreen, nullptr);

    GUIEvent event;
    // Calls the button's callback directly, so no pointer position or GUI update is involved.
    gMessageScreenState.mOkButton->CallCallback(GUIEventType::MouseUp, &event);
    EXPECT_EQ(gPendingScreen, &kStandInStartScreen);

    MessageScreen::Leave();
    EXPECT_EQ(gMessageScreenState.mWindow, nullptr);
    EXPECT_EQ(gMessageScreenState.mOkButton, nullptr);
    // The text stays for the next visit.
    EXPECT_STREQ(gMessageScreenState.mMessage.GetText(), "Full");
}

TEST_F(MessageScreenTest, LongTextWrapsToTheWindowWidth)
{
    const std::string text = "The server closed the connection because the game you were in has ended for everyone";
    ShowMessage(text.c_str());
    const std::string wrapped = gMessageScreenState.mWrappedMessage.GetText();
    ASSERT_NE(wrapped.find('\n'), std::string::npos) << wrapped;
    size_t start = 0;
    while (start <= wrapped.size())
    {
        // The last line has no newline after it and ends at the end of the text; start then
        // becomes size + 1, which ends the loop.
        size_t end = wrapped.find('\n', start);
        if (end == std::string::npos)
            end = wrapped.size();
        // A word of n letters is 11 n wide, a blank between words 4.
        const std::string line = wrapped.substr(start, end - start);
        float width = 0.0f;
        bool first = true;
        for (size_t at = 0; at < line.size();)
        {
            const size_t blank = std::min(line.find(' ', at), line.size());
            if (blank > at)
            {
                // For "The server" this gives 3 * 11 = 33, then 6 * 11 + 4 = 70 more, 103 in all.
                // The first word has no blank before it to count.
                width += 11.0f * float(blank - at) + (first ? 0.0f : 4.0f);
                first = false;
            }
            at = blank + 1;
        }
        EXPECT_LE(width, MessageScreen::kTextWidth) << line;
        start = end + 1;
    }
}

TEST_F(MessageScreenTest, WithoutAWindowTheFrameGoesToTheStartScreen)
{
    // Entering without a GUI leaves no window; the frame then moves on.
    gGlobalState.guiManager = nullptr;
    MessageScreen::Enter();
    // The manager is back before the frame runs, so the missing window is what sends the frame to
    // the start screen.
    gGlobalState.guiManager = &mManager;
    MessageScreen::Frame();
    EXPECT_EQ(gPendingScreen, &kStandInStartScreen);
}
