/*
 * Checks how the chat window colours, fades, wraps, scrolls and places its text, and how client
 * messages get into it. The fixture puts a font of known widths and a fixed window height into the
 * globals, so the expected wraps, heights and positions can be worked out by hand. The tests add
 * lines, move time with Update and read the result from the text Render builds, the scrollbar or
 * the manager's queued items. The open flag of gChatInputLine switches between the fading view and
 * the full one, and it is shared state, so the fixture resets it around each test.
 */
#include "interface/guiChat.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/clientFonts.h"
#include "client/clientText.h"
#include "interface/hudHooks.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiScrollbar.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A chat window over a font of 10-pixel letters and 20-pixel lines, in a
// 600-pixel-high window, with the input line closed.
class ChatWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        for (float& advance : mFont.mAdvance)
            advance = 10.0f;
        mFont.mBlankWidth = 10.0f;
        mFont.mLineHeight = 20.0f;
        mFont.mLineSpacing = 0.0f;
        mSavedFont = gClientFonts.mChatFont;
        mSavedHeight = gApplication.mClientHeight;
        gClientFonts.mChatFont = &mFont;
        gApplication.mClientHeight = 600;
        gSettings.mUseSmallChatFont = false;
        gChatInputLine = ChatInputLine();
        mChat = new GUIChat(&mManager, "Chat", Rect(0, 0, 0, 0), nullptr);
    }
    void TearDown() override
    {
        // The chat goes first, while its font is still the global one; then the globals get back
        // what SetUp saved.
        mChat->Destroy();
        mChat->Release();
        gClientFonts.mChatFont = mSavedFont;
        gApplication.mClientHeight = mSavedHeight;
        gChatInputLine = ChatInputLine();
    }
    // Render builds the visible text anew from the lines' ages, the scroll position and the open
    // flag, so it has to run before the text is read.
    std::string Visible()
    {
        mChat->Render();
        return mChat->GetVisibleText().GetText();
    }

    FontDescription2 mFont;
    FontDescription2* mSavedFont = nullptr;
    unsigned mSavedHeight = 0;
    GUIManager2 mManager;
    GUIChat* mChat = nullptr;
};
} // namespace

TEST_F(ChatWindow, LinesAreColouredByKindAndFadeInTheirLastSecond)
{
    mChat->AddLine("orange", 2);
    mChat->AddLine("plain", 3);
    mChat->AddLine("whisper", 5);
    EXPECT_EQ(Visible(), "|cFFFFBB23orange|r\nplain\n|cFFEC1CE0whisper|r\n");

    // At 19.5 of 20 seconds half of the last second is left: 0.5 * 255 is cut to 127, or 7F. The
    // plain line needs a colour tag now too, since the tag carries the alpha.
    mChat->Update(19.5f);
    EXPECT_EQ(Visible(), "|c7FFFBB23orange|r\n|c7FFFFFFFplain|r\n|c7FEC1CE0whisper|r\n");
    // With the input line open every kept line is drawn at full alpha.
    gChatInputLine.mOpen = true;
    EXPECT_EQ(Visible(), "|cFFFFBB23orange|r\nplain\n|cFFEC1CE0whisper|r\n");
    gChatInputLine.mOpen = false;
    // At 20 seconds the texts are gone, but each line still leaves its line break, so the rows
    // keep their places.
    mChat->Update(0.5f);
    EXPECT_EQ(Visible(), "\n\n\n");
}

TEST_F(ChatWindow, LongLinesWrapAndTheOldestLineMakesRoomForTheHundredAndFirst)
{
    // 60 letters of 10 pixels in words of 10: 410 pixels hold 3 words a row.
    std::string longText;
    // A word with its space takes 110 pixels. Three take 330, and the fourth word would end at
    // 430, past the 410 allowed.
    for (int i = 0; i < 6; ++i)
        longText += "abcdefghij ";
    mChat->AddLine(longText.c_str(), 3);
    ASSERT_EQ(mChat->GetLines().size(), 1u);
    EXPECT_EQ(std::string(mChat->GetLines()[0]->mWrapped.GetText()),
              "abcdefghij abcdefghij abcdefghij \nabcdefghij abcdefghij abcdefghij ");
    EXPECT_FLOAT_EQ(mChat->GetLines()[0]->mHeight, 40.0f);

    // Counting from 1 makes 99 short lines, which with the long one fill the window exactly to its
    // limit.
    for (int i = 1; i < GUIChat::kMaxLines; ++i)
        mChat->AddLine(("line " + std::to_string(i)).c_str(), 3);
    EXPECT_FLOAT_EQ(mChat->GetTotalHeight(), 40.0f + 99.0f * 20.0f);
    mChat->AddLine("newest", 3);
    ASSERT_EQ(mChat->GetLines().size(), size_t(GUIChat::kMaxLines));
    EXPECT_STREQ(mChat->GetLines()[0]->mText.GetText(), "line 1");
    // The dropped line was two rows high, so the total falls by 40 and grows by 20: from 2020 to
    // 2000.
    EXPECT_FLOAT_EQ(mChat->GetTotalHeight(), 100.0f * 20.0f);
}

TEST_F(ChatWindow, TheViewFollowsNewLinesUnlessScrolledUp)
{
    gChatInputLine.mOpen = true;
    for (int i = 0; i < 30; ++i)
        mChat->AddLine("line", 3);
    GUIScrollbar* bar = mChat->GetScrollbar();
    // 30 lines of 20 pixels are 600 high; less the view of 110 the lowest scroll position is 490.
    const float bottom = mChat->GetTotalHeight() - GUIChat::kViewHeight;
    EXPECT_FLOAT_EQ(bar->GetPosition(), bottom);
    mChat->AddLine("line", 3);
    EXPECT_FLOAT_EQ(bar->GetPosition(), bottom + 20.0f);

    // Position 100 is above the bottom, so the next line must not move the view.
    bar->ScrollTo(100.0f);
    mChat->AddLine("line", 3);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 100.0f);
    // The view shows only the lines within it: 110 pixels from 100 on.
    EXPECT_EQ(Visible(), "line\nline\nline\nline\nline\nline\n");
    // Closing the input line snaps the view back to the newest lines.
    gChatInputLine.mOpen = false;
    // The snap happens in Render, with no Update needed: 32 lines give 640 - 110 = 530.
    mChat->Render();
    EXPECT_FLOAT_EQ(bar->GetPosition(), mChat->GetTotalHeight() - GUIChat::kViewHeight);
}

TEST_F(ChatWindow, TheInputTextKeepsItsEndInView)
{
    gChatInputLine.mOpen = true;
    gChatInputLine.mText = std::string(50, 'x');
    gChatInputLine.mCaretVisible = true;
    mChat->Update(0.0f);
    EXPECT_EQ(mChat->GetRect(), Rect(33, 350, 459, 500));
    mChat->Render();
    // The visible caret is a colon after the text; it is not counted in the 500 pixels measured
    // below.
    EXPECT_EQ(std::string(mChat->GetInputText().GetText()), std::string(50, 'x') + ":");
    bool found = false;
    for (const GUIRenderItem& item : mManager.GetRenderItems())
    {
        if (item.mKind == GUIRenderItem::Kind::Text && item.mText == mChat->GetInputText().GetText())
        {
            found = true;
            // 500 pixels of text in a 411-pixel box: moved left by 89.
            EXPECT_FLOAT_EQ(item.mRect.left, 38.0f - 89.0f);
            EXPECT_FLOAT_EQ(item.mRect.top, 600.0f - 116.0f);
        }
    }
    // Without this check the test would pass even if the input text were never queued.
    EXPECT_TRUE(found);
    // Closed, the window takes no room and no mouse input.
    gChatInputLine.mOpen = false;
    mChat->Update(0.0f);
    EXPECT_EQ(mChat->GetRect(), Rect(-1, -1, -1, -1));
}

TEST_F(ChatWindow, ClientMessagesReachTheChatWindowWithTheKindOfTheirColour)
{
    InstallHudHooks();
    const int savedMode = gGlobalState.clientMode;
    gGlobalState.clientMode = GlobalState::kNetworkGame;
    // No chat window yet: the line is dropped.
    AddMessage("lost", 0xFF00FF00);
    gGUIChat = mChat;
    AddMessage("whispered", 0xFFEC1CE0);
    AddMessage("said", 0xFF123456);
    // The global does not own the chat, and TearDown releases it, so the pointer must not outlive
    // this test.
    gGUIChat = nullptr;
    gGlobalState.clientMode = savedMode;
    ASSERT_EQ(mChat->GetLines().size(), 2u);
    EXPECT_STREQ(mChat->GetLines()[0]->mText.GetText(), "whispered");
    EXPECT_EQ(mChat->GetLines()[0]->mKind, 5);
    // A colour that belongs to no kind falls back to 3, the plain one.
    EXPECT_EQ(mChat->GetLines()[1]->mKind, 3);
}
