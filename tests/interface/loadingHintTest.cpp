#include "client/clientFonts.h"
#include "client/loadingScreen.h"
#include "interface/hudHooks.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/storage/storage.h"
#include "support/testPaths.h"

#include <gtest/gtest.h>

#include <string>

// With 20-pixel letters no hint of the game fits in 480 pixels on one line:
// the loading screen wraps it, and every row but the last ends in a blank
// before its break.
TEST(LoadingHint, TheHintIsWrappedToTheWidthOfItsBox)
{
    InstallHudHooks();
    GetStorage()->SetRoot(MIRELUNE_TEST_GAME_DIR);
    FontDescription2 font;
    for (float& advance : font.mAdvance)
        advance = 20.0f;
    font.mBlankWidth = 8.0f;
    FontDescription2* saved = gClientFonts.mFont;
    gClientFonts.mFont = &font;

    ShowLoadingScreen("crossing", nullptr, 0);
    const std::string hint = gLoadingScreen.mHintText;
    ShowLoadingScreen("crossing", nullptr, 100);
    gClientFonts.mFont = saved;
    GetStorage()->SetRoot("");

    ASSERT_FALSE(gLoadingScreen.mHintKey.empty());
    EXPECT_EQ(hint.rfind("|cFFFFCC00", 0), 0u) << hint;
    const size_t firstBreak = hint.find('\n');
    ASSERT_NE(firstBreak, std::string::npos) << hint;
    EXPECT_EQ(hint[firstBreak - 1], ' ');
    // No row holds more than 24 visible letters (480 / 20).
    size_t rowStart = 0;
    while (rowStart < hint.size())
    {
        size_t rowEnd = hint.find('\n', rowStart);
        if (rowEnd == std::string::npos)
            rowEnd = hint.size();
        std::string row = hint.substr(rowStart, rowEnd - rowStart);
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        // A single word longer than the row may stand alone.
        if (row.find(' ') != std::string::npos)
        {
            size_t visible = 0;
            for (size_t i = 0; i < row.size(); ++i)
            {
                if (row.compare(i, 2, "|c") == 0)
                    i += 9;
                else if (row.compare(i, 2, "|r") == 0)
                    i += 1;
                else if (row[i] != ' ')
                    ++visible;
            }
            EXPECT_LE(visible, 24u) << row;
        }
        rowStart = rowEnd + 1;
    }
}
