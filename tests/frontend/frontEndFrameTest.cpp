/*
 * Checks the parts that front-end screens share: the timed alpha fade, the background with its top
 * and bottom bars, and the widget factories. The fade and the picture index are tested on their
 * own, while the rest use a fixture that sets the storage root, the global GUI manager and an 800
 * by 600 client area. Drawing loads the background, the Show calls fill and place the bars, and
 * Unload takes both away.
 */
#include "frontend/alphaFade.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"

#include "app/application.h"
#include "interface/guiFrameBox.h"
#include "interface/guiImage.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiCheckBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiSelectBox.h"
#include "platform/gui/guiSlider.h"
#include "platform/gui/guiText.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"
#include "world/globalState.h"

#include <gtest/gtest.h>

#include <string>

TEST(AlphaFade, WritesOnlyTheAlphaByteAlongItsWindow)
{
    struct Case
    {
        // Steps are time deltas that add up; each alpha is the one expected after the step of the
        // same index.
        float mStart, mEnd;
        float mSteps[3];
        uint32_t mAlphas[3];
        bool mDone;
    };
    // Alpha is the elapsed share of the window times 255, cut to a whole number. In the first row
    // elapsed runs 0.5, 1.5, 2.5: before the window gives 0, halfway gives 127.5 and so 127, past
    // the end gives 255.
    const Case cases[] = {
        // Before its window a fade on an opaque button writes the start value.
        {1.0f, 2.0f, {0.5f, 1.0f, 1.0f}, {0, 127, 255}, true},
        // A window of no length jumps once elapsed passes its end.
        {1.0f, 1.0f, {0.5f, 0.5f, 0.25f}, {0, 255, 255}, true},
        {0.0f, 4.0f, {1.0f, 1.0f, 1.0f}, {63, 127, 191}, false},
    };
    for (const Case& c : cases)
    {
        // Starts opaque, so an expected alpha of 0 can only come from the fade writing it.
        uint32_t colour = 0xFF123456;
        AlphaFade fade;
        fade.mColour = &colour;
        fade.mStart = c.mStart;
        fade.mEnd = c.mEnd;
        for (int i = 0; i < 3; ++i)
        {
            fade.Step(c.mSteps[i]);
            EXPECT_EQ(colour >> 24, c.mAlphas[i]) << "window " << c.mStart << "-" << c.mEnd << " step " << i;
            EXPECT_EQ(colour & 0x00FFFFFFu, 0x123456u);
        }
        EXPECT_EQ(fade.mDone, c.mDone);
    }

    // A finished fade, and one without a colour, write nothing more.
    uint32_t colour = 0xFF000000;
    AlphaFade fade;
    fade.mColour = &colour;
    fade.Step(1.0f);
    ASSERT_TRUE(fade.mDone);
    // Changed by hand after the fade has finished, so another write would show.
    colour = 0x10000000;
    fade.Step(1.0f);
    EXPECT_EQ(colour, 0x10000000u);
    AlphaFade empty;
    empty.Step(1.0f);
    // With no colour to write to, a fade doesn't count as finished even after time has passed.
    EXPECT_FALSE(empty.mDone);
}

TEST(FrontEndBackground, PictureIndexCoversTheRandomRange)
{
    // Each picture covers a run of 10923 values: 10922 is the last of picture 0, 10923 the first
    // of picture 1 and 21846 the first of picture 2. 32769 is 3 x 10923, where plain division
    // would give 3, past the last picture, so it must come back as 0.
    const int cases[][2] = {{0, 0}, {10922, 0}, {10923, 1}, {21846, 2}, {32767, 2}, {32769, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(FrontEndBackground::PictureIndex(c[0]), c[1]) << c[0];
}

class FrontEndFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
        gGlobalState.guiManager = &mManager;
        gApplication.mClientWidth = 800;
        gApplication.mClientHeight = 600;
    }
    void TearDown() override
    {
        // Unloaded while the manager is still set, as the bars' widgets were made under it.
        gFrontEndBackground.Unload();
        gGlobalState.guiManager = nullptr;
    }
    GUIManager2 mManager;
};

TEST_F(FrontEndFrame, BarsFollowTheWindowAndGoWithUnload)
{
    FrontEndBackground& background = gFrontEndBackground;
    background.Draw();
    ASSERT_TRUE(background.mLoaded);
    // Copied into a string, so the check after the second Load compares against the name as it was
    // now.
    const std::string level = background.mLevelName;
    // The picture is picked at random, so any of the three levels will do, but the team has to fit
    // the level picked.
    EXPECT_TRUE(level == "Saltreach Isle" || level == "Greywatch Bastion" || level == "Ruins of Oldmere") << level;
    EXPECT_EQ(std::string(background.mTeamName), level == "Saltreach Isle" ? "Light" : "Dark");
    // The shipped bar frames load, so the bars draw.
    EXPECT_TRUE(background.mTopFrame->IsLoaded());
    EXPECT_TRUE(background.mBottomFrame->IsLoaded());

    FrontEndMessageBox::Show(true, "Logging in");
    FrontEndBottomBar::Show(true);
    ASSERT_NE(background.mStatusText, nullptr);
    EXPECT_STREQ(background.mStatusText->GetText(), "|cffccccccLogging in");
    EXPECT_EQ(background.mTopBox->GetRect(), Rect(0, 0, 800, 50));
    EXPECT_EQ(background.mTopBox->mFrame, background.mTopFrame);
    // The button keeps 40 from the right edge (800 - 40 = 760) and the bottom bar is 59 high (600
    // - 59 = 541). At 1024 by 768 the same distances give 984 and 709.
    EXPECT_EQ(background.mCloseButton->GetRect().left, 760.0f);
    EXPECT_EQ(background.mBottomBox->GetRect(), Rect(0, 541, 800, 600));
    EXPECT_EQ(background.mEmblem->GetRect().top, 558.0f);

    // A resized window moves the bars in the next frame; the text is the latest.
    GUIText* status = background.mStatusText;
    gApplication.mClientWidth = 1024;
    gApplication.mClientHeight = 768;
    FrontEndMessageBox::Show(true, "Ready");
    FrontEndBottomBar::Show(true);
    // The same pointer means that Show updated the existing text widget instead of making another.
    EXPECT_EQ(background.mStatusText, status);
    EXPECT_STREQ(status->GetText(), "|cffccccccReady");
    EXPECT_EQ(background.mTopBox->GetRect(), Rect(0, 0, 1024, 50));
    EXPECT_EQ(background.mCloseButton->GetRect().left, 984.0f);
    EXPECT_EQ(background.mBottomBox->GetRect(), Rect(0, 709, 1024, 768));

    // The same picture stays until Unload, which takes the bars away.
    background.Load();
    EXPECT_EQ(std::string(background.mLevelName), level);
    background.Unload();
    EXPECT_FALSE(background.mLoaded);
    // The pointers must be null as well, since one kept to a removed widget would dangle.
    EXPECT_EQ(background.mTopBox, nullptr);
    EXPECT_EQ(background.mStatusText, nullptr);
    EXPECT_EQ(background.mCloseButton, nullptr);
    EXPECT_EQ(background.mBottomBox, nullptr);
    EXPECT_EQ(background.mEmblem, nullptr);
    EXPECT_EQ(background.mTopFrame, nullptr);
}

TEST_F(FrontEndFrame, ButtonsHoverOnlyWhenOpaque)
{
    // The bottom is passed as 0 and filled in by CreateButton: 200 plus a height of 42 gives 242.
    Rect rect(100, 200, 300, 0);
    GUIButton* button = CreateButton("Play", rect, nullptr);
    EXPECT_EQ(rect.bottom, 242.0f);
    EXPECT_EQ(button->GetRect(), Rect(100, 200, 300, 242));
    EXPECT_TRUE(button->mFrameFlag);
    EXPECT_TRUE(button->mColourFlag);
    EXPECT_STREQ(button->GetText(), "Play");

    GUIEvent event;
    // Calls the handler directly, so no mouse position or frame is involved.
    button->CallCallback(GUIEventType::MouseOver, &event);
    EXPECT_EQ(button->mColour >> 24, 220u);
    button->CallCallback(GUIEventType::MouseOut, &event);
    EXPECT_EQ(button->mColour >> 24, 255u);

    // While a fade runs, hovering leaves the alpha alone.
    AlphaFade fade;
    fade.mColour = &button->mColour;
    fade.mStart = 0.0f;
    fade.mEnd = 2.0f;
    // One of two units has passed, so alpha is 127. Not being opaque is what keeps hovering out;
    // otherwise the mouse leaving would jump the button to 255 in the middle of its fade.
    fade.Step(1.0f);
    const uint32_t fading = button->mColour;
    button->CallCallback(GUIEventType::MouseOver, &event);
    EXPECT_EQ(button->mColour, fading);
    button->CallCallback(GUIEventType::MouseOut, &event);
    EXPECT_EQ(button->mColour, fading);

    Rect linkRect(10, 20, 10, 20);
    GUIButton* link = CreateLinkButton("Forgot password", linkRect, nullptr);
    // The link is 16 high: 20 + 16 = 36.
    EXPECT_EQ(linkRect.bottom, 36.0f);
    EXPECT_TRUE(link->mFrameFlag);
    button->Destroy();
    button->Release();
    link->Destroy();
    link->Release();
}

TEST_F(FrontEndFrame, WidgetFactoriesGiveTheSharedStyles)
{
    GUICheckBox* box = CreateCheckBox("box", nullptr);
    EXPECT_EQ(box->GetRect(), Rect(0, 0, 12, 12));
    // Unticked and ticked looks are different cells of the window sheet.
    EXPECT_EQ(box->GetCellRect(GUICheckBox::UncheckedNormal), Rect(80, 224, 92, 236));
    EXPECT_EQ(box->GetCellRect(GUICheckBox::CheckedNormal), Rect(64, 224, 76, 236));
    // Hovering uses the cell 16 lower in the same column, with the same 12 by 12 size as the box.
    EXPECT_EQ(box->GetCellRect(GUICheckBox::CheckedHover), Rect(64, 240, 76, 252));

    GUISlider* slider = CreateSlider("slider", nullptr);
    EXPECT_EQ(slider->GetRect(), Rect(-5, -10, 195, 26));
    // Track ends count from the slider's own left edge: 10 in from either end of its 200 width,
    // whatever its offset of -5.
    EXPECT_FLOAT_EQ(slider->mTrackStartX, 10.0f);
    EXPECT_FLOAT_EQ(slider->mTrackEndX, 190.0f);
    EXPECT_FLOAT_EQ(slider->GetSliderPosition(), 0.0f);

    GUISelectBox* select = CreateSelectBox("select", Rect(0, 0, 200, 35), nullptr);
    EXPECT_FLOAT_EQ(select->mListWidth, 180.0f);
    EXPECT_TRUE(select->mOpensDown);
    select->AddItem("1", "One");
    select->AddItem("2", "Two");
    // Items are selected and reported by their key "2", not by the shown text "Two".
    EXPECT_TRUE(select->SetSelected("2"));
    EXPECT_STREQ(select->GetSelected(), "2");

    // The casts give the braced list one element type; three different pointer types would not
    // compile here.
    for (GUIElement2* element :
         {static_cast<GUIElement2*>(box), static_cast<GUIElement2*>(slider), static_cast<GUIElement2*>(select)})
    {
        element->Destroy();
        element->Release();
    }
}
