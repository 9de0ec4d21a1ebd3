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
