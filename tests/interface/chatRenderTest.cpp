#include "interface/guiChat.h"

#include "app/application.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/clientFonts.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/graphicsTestSupport.h"
#include "platform/gui/guiManager2.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

namespace
{
int CountWhere(const std::vector<uint32_t>& pixels, unsigned width, int left, int top, int right, int bottom,
               bool (*test)(uint32_t))
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += test(pixels[size_t(y) * width + size_t(x)]) ? 1 : 0;
    return n;
}

bool Green(uint32_t c)
{
    return ((c >> 8) & 0xFF) > 120 && ((c >> 16) & 0xFF) < 80 && (c & 0xFF) < 80;
}

bool Purple(uint32_t c)
{
    return ((c >> 16) & 0xFF) > 120 && (c & 0xFF) > 120 && ((c >> 8) & 0xFF) < 80;
}
} // namespace

// On a real window with the game's chat font: a green system line and a
// purple whisper stand one above the other in the chat's corner, left of
// the middle of the screen, over a black scene.
TEST(ChatRender, LinesShowInTheirColoursInTheBottomLeftCorner)
{
    DeviceOnWindow screen;
    if (!screen.Open(true, 480, 360))
        GTEST_SKIP() << "no display";
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    Device3D* device = screen.mDevice.get();
    FontDescription2 font;
    ASSERT_TRUE(font.Load("system/font_chat.xml", device));
    FontDescription2* savedFont = gClientFonts.mChatFont;
    gClientFonts.mChatFont = &font;
    gSettings.mUseSmallChatFont = false;
    gChatInputLine = ChatInputLine();
    const unsigned savedHeight = gApplication.mClientHeight;
    gApplication.mClientHeight = 360;

    GUIManager2 manager;
    GUIChat* chat = new GUIChat(&manager, "Chat", Rect(0, 0, 0, 0), nullptr);
    chat->AddLine("MMMM MMMM MMMM", 1);
    chat->AddLine("WWWW WWWW WWWW", 5);

    ASSERT_TRUE(device->SceneBegin());
    device->SceneClear(0xFF000000);
    manager.Render(device);
    device->SceneEnd();
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(device->ReadPixels(pixels, width, height));
    chat->Destroy();
    chat->Release();
    gClientFonts.mChatFont = savedFont;
    gApplication.mClientHeight = savedHeight;
    GetStorage()->SetRoot("");

    ASSERT_EQ(width, 480u);
    // The text's bottom is 130 pixels above the window's bottom; the older,
    // green line above the newer, purple one.
    const int bottom = 360 - 130;
    const int greenPixels = CountWhere(pixels, width, 40, 115, 460, bottom, Green);
    const int purplePixels = CountWhere(pixels, width, 40, 115, 460, bottom, Purple);
    EXPECT_GT(greenPixels, 20);
    EXPECT_GT(purplePixels, 20);
    // Nothing of either right of the wrap width or below the text.
    EXPECT_EQ(CountWhere(pixels, width, 0, bottom + 2, 480, 360, Green), 0);
    EXPECT_EQ(CountWhere(pixels, width, 0, bottom + 2, 480, 360, Purple), 0);
    auto lowestRow = [&](bool (*test)(uint32_t))
    {
        for (int y = bottom; y >= 115; --y)
            if (CountWhere(pixels, width, 40, y, 460, y + 1, test) > 0)
                return y;
        return -1;
    };
    EXPECT_LT(lowestRow(Green), lowestRow(Purple));
}
