#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiListBox.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "platform/gui/guiWindow.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"

namespace
{
struct Picture
{
    std::vector<uint32_t> mPixels;
    unsigned mWidth = 0;
    unsigned mHeight = 0;

    uint32_t At(int x, int y) const { return mPixels[size_t(y) * mWidth + size_t(x)]; }
    int Red(int x, int y) const { return (At(x, y) >> 16) & 0xFF; }
    int Green(int x, int y) const { return (At(x, y) >> 8) & 0xFF; }
    int Blue(int x, int y) const { return At(x, y) & 0xFF; }
    int Brightness(int x, int y) const { return Red(x, y) + Green(x, y) + Blue(x, y); }
    // Pixels of a box for which the test holds.
    template <class Test> int Count(int left, int top, int right, int bottom, Test test) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
};

bool Reddish(uint32_t c)
{
    return ((c >> 16) & 0xFF) > 160 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
}
bool Greenish(uint32_t c)
{
    return ((c >> 8) & 0xFF) > 160 && ((c >> 16) & 0xFF) < 80 && (c & 0xFF) < 80;
}
bool Whitish(uint32_t c)
{
    return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200;
}
} // namespace

TEST(GUIRender, WindowWithButtonTextInputAndListShowsOnScreen)
{
    DeviceOnWindow screen;
    if (!screen.Open(true, 320, 240))
        GTEST_SKIP() << "no display";
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    Device3D* device = screen.mDevice.get();
    FontDescription2 font;
    ASSERT_TRUE(font.Load("system/font.xml", device));

    GUIManager2 manager;
    GUIWindow* window = new GUIWindow(&manager, "window", Rect(10, 10, 310, 230), nullptr);
    ASSERT_TRUE(window->LoadWindowStyle("system\\window.xml", device));

    GUIRenderFrame buttonFrame(device);
    ASSERT_TRUE(buttonFrame.FromFile("system/buttonActive.xml"));
    GUIButton* button = new GUIButton(&manager, "ok", Rect(20, 20, 120, 62), window);
    button->mFont = &font;
    button->mFrame = &buttonFrame;
    button->mFrameFlag = true;
    button->SetText("OK");

    GUIText* text = new GUIText(&manager, "text", Rect(140, 24, 300, 60), window);
    text->SetFont(&font);
    text->SetText("|cFFFF0000MMMM|r|cFF00FF00MMMM");

    GUIRenderFrame inputFrame(device);
    ASSERT_TRUE(inputFrame.FromFile("system/input.xml"));
    GUIInput* input = new GUIInput(&manager, "input", Rect(20, 80, 230, 100), window);
    input->mFrame = &inputFrame;
    input->mFont = &font;
    input->SetText("MMMM");

    GUIListBox* list = new GUIListBox(&manager, "list", Rect(20, 110, 170, 170), window);
    list->mFont = &font;
    list->mBackgroundColours[GUIListBox::Selected] = 0x88FFFFFF;
    Texture* sheet = device->GetTexture("system/textures/window.dds", 4);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(list->AddElementType("file", sheet, "0,207,16,16", "16,207,16,16", "32,207,16,16"));
    device->Release(sheet);
    list->AddElement("file", "first", nullptr);
    list->AddElement("file", "second", nullptr);
    list->SetSelectedIndex(1);

    ASSERT_TRUE(device->SceneBegin());
    device->SceneClear(0xFF000000);
    manager.Render(device);
    device->SceneEnd();
    // The screenshot goes to the test's own folder, not the game folder.
    GetStorage()->SetRoot("");
    ASSERT_TRUE(device->SaveScreenshot("guiRender.bmp"));
    Picture p;
    ASSERT_TRUE(ReadBmpFile("guiRender.bmp", p.mPixels, p.mWidth, p.mHeight));
    ASSERT_EQ(p.mWidth, 320u);

    // Outside the window: the clear colour. Inside: the window's blue-grey body.
    EXPECT_EQ(p.Brightness(5, 5), 0);
    EXPECT_GT(p.Blue(250, 200), p.Red(250, 200));
    EXPECT_GT(p.Brightness(250, 200), 40);
    // The window's light edge at its corner.
    EXPECT_GT(p.Brightness(10, 10), 300);
    // The button's frame is brighter than the window behind it, its caption white.
    EXPECT_GT(p.Brightness(24, 40), p.Brightness(250, 200) + 30);
    EXPECT_GT(p.Count(50, 25, 90, 57, Whitish), 5);
    // The coloured text: red letters, then green ones, none of the other kind.
    float redWidth = font.GetStringSize("MMMM").x;
    int split = int(140 + redWidth);
    EXPECT_GT(p.Count(140, 24, split, 44, Reddish), 5);
    EXPECT_EQ(p.Count(140, 24, split - 1, 44, Greenish), 0);
    EXPECT_GT(p.Count(split, 24, 300, 44, Greenish), 5);
    // The input's edge and its dark inside with white text.
    EXPECT_GT(p.Brightness(20, 80), 300);
    EXPECT_LT(p.Brightness(200, 92), 60);
    EXPECT_GT(p.Count(22, 82, 100, 98, Whitish), 5);
    // The list: a page icon in the first row, the selected second row lit.
    EXPECT_GT(p.Brightness(30, 121), 500);
    EXPECT_GT(p.Brightness(160, 140), p.Brightness(160, 120) + 100);

    GUIElement2* elements[] = {list, input, text, button, window};
    for (GUIElement2* e : elements)
    {
        e->Destroy();
        e->Release();
    }
}

TEST(GUIRender, NullDeviceQueuesButDrawsNothing)
{
    DeviceOnWindow screen;
    ASSERT_TRUE(screen.Open(false, 64, 48));
    GUIManager2 manager;
    GUIButton* button = new GUIButton(&manager, "b", Rect(0, 0, 30, 20), nullptr);
    button->SetText("x");
    ASSERT_TRUE(screen.mDevice->SceneBegin());
    manager.Render(screen.mDevice.get());
    screen.mDevice->SceneEnd();
    // The caption was queued as a text item; nothing else changed on the device.
    ASSERT_EQ(manager.GetRenderItems().size(), 1u);
    EXPECT_EQ(manager.GetRenderItems()[0].mKind, GUIRenderItem::Kind::Text);
    EXPECT_FALSE(screen.mDevice->GetState().mAlphaBlend);
    button->Destroy();
    button->Release();
}

#include "guiTestSupport.h"

namespace
{
// A plain element painting its area in its colour.
struct Swatch : GUIElement2
{
    Swatch(GUIManager2* manager, const char* name, const Rect& rect, GUIElement2* parent)
        : GUIElement2(manager, name, rect, parent)
    {
    }
    void Render() override { mManager->AddRenderItem(mRect, nullptr, 0, Rect(0, 0, 1, 1), mColour, nullptr, 0); }
};

bool Bluish(uint32_t c)
{
    return (c & 0xFF) > 160 && ((c >> 16) & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80;
}
} // namespace

// A dialog as the screens build it: a holder that passes the pointer, its
// window, two tabs with their labels standing out above the window's top
// edge and a button beside the window. The player clicks the second label
// and types a long name: the labels show whole, the second tab's page
// replaces the first, the button beside shows, and the field shows the end
// of what was typed.
TEST(GUIRender, ADialogsLabelsAndSideButtonsShowAndTakeClicks)
{
    DeviceOnWindow screen;
    if (!screen.Open(true, 320, 240))
        GTEST_SKIP() << "no display";
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    Device3D* device = screen.mDevice.get();
    FontDescription2 font;
    ASSERT_TRUE(font.Load("system/font.xml", device));

    GUIManager2 manager;
    GUIDriver drive{manager};
    const Rect area(10, 40, 200, 200);
    GUIElement2* holder = new GUIElement2(&manager, "dialog", area, nullptr);
    holder->SetFlags(false, false, true);
    GUIWindow* window = new GUIWindow(&manager, "dialog", area, holder);
    ASSERT_TRUE(window->LoadWindowStyle("system/window2.xml", device));
    window->SetFlag(GUIElement2::FlagDraggable, false);
    GUIElement2* pages[2];
    GUIElement2* labels[2];
    for (int i = 0; i < 2; ++i)
    {
        pages[i] = new Swatch(&manager, "page", Rect(30, 70, 180, 90), holder);
        pages[i]->mColour = i == 0 ? 0xFF00FF00 : 0xFF0000FF;
        labels[i] = new Swatch(&manager, "label", Rect(20 + 70 * i, 33, 80 + 70 * i, 57), holder);
        labels[i]->mColour = 0xFFFF0000;
        labels[i]->SetFlag(GUIElement2::FlagReceivesMouse, true);
    }
    pages[1]->Hide();
    labels[1]->SetCallback(GUIEventType::Click,
                           [&](GUIElement2*, GUIEvent*)
                           {
                               pages[0]->Hide();
                               pages[1]->Show();
                           });
    GUIRenderFrame buttonFrame(device);
    ASSERT_TRUE(buttonFrame.FromFile("system/buttonActive.xml"));
    GUIButton* start = new GUIButton(&manager, "start", Rect(210, 40, 310, 82), pages[1]);
    start->mFont = &font;
    start->SetFrame(&buttonFrame, false);
    start->SetText("start");
    GUIRenderFrame inputFrame(device);
    ASSERT_TRUE(inputFrame.FromFile("system/input.xml"));
    GUIInput* input = new GUIInput(&manager, "name", Rect(30, 120, 130, 140), pages[1]);
    input->mFrame = &inputFrame;
    input->mFont = &font;

    drive.mFrameTime = 1.0f;
    drive.Click(125, 36);
    drive.Click(80, 130);
    drive.Type("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM..........");

    ASSERT_TRUE(device->SceneBegin());
    device->SceneClear(0xFF000000);
    manager.Render(device);
    device->SceneEnd();
    GetStorage()->SetRoot("");
    ASSERT_TRUE(device->SaveScreenshot("guiDialog.bmp"));
    Picture p;
    ASSERT_TRUE(ReadBmpFile("guiDialog.bmp", p.mPixels, p.mWidth, p.mHeight));
    ASSERT_EQ(p.mWidth, 320u);

    // Both labels' rows above the window, whole.
    EXPECT_EQ(p.Count(20, 33, 80, 40, Reddish), 60 * 7);
    EXPECT_EQ(p.Count(90, 33, 150, 40, Reddish), 60 * 7);
    // The second page in place of the first.
    EXPECT_EQ(p.Count(30, 70, 180, 90, Greenish), 0);
    EXPECT_GT(p.Count(30, 70, 180, 90, Bluish), 150 * 20 - 10);
    // The button beside the window: its frame lit, its caption white.
    EXPECT_GT(p.Brightness(214, 60), 150);
    EXPECT_GT(p.Count(230, 45, 290, 77, Whitish), 5);
    // The field shows the typed dots at its right end, not the letters the
    // name began with: no ink above the dots' row there, letters further left.
    auto inked = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 300; };
    const int dotRow = 120 + 2 + int(font.mAscent) - 3;
    EXPECT_GT(p.Count(100, dotRow, 128, 140, inked), 0) << "the dots at the end";
    EXPECT_EQ(p.Count(100, 123, 128, dotRow - 1, inked), 0) << "no letters at the end";
    EXPECT_GT(p.Count(32, 123, 90, dotRow - 1, inked), 20) << "the last letters";

    GUIElement2* elements[] = {input, start, pages[0], pages[1], labels[0], labels[1], window, holder};
    for (GUIElement2* e : elements)
    {
        e->Destroy();
        e->Release();
    }
}
