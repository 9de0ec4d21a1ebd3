/*
 * Turns dialogs off through the environment and checks that a message box hands its caption and
 * text to the fallback function instead.
 */
#include "platform/graphics/messageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Global because the fallback lambda captures nothing.
std::string gFallbackText;
}

TEST(MessageBox, WithoutDialogsTheTextGoesToTheFallback)
{
    setenv("MIRELUNE_NO_DIALOGS", "1", 1);
    EXPECT_FALSE(MessageBoxesPossible());
    SetMessageBoxFallback([](const char* caption, const char* text)
                          { gFallbackText = std::string(caption) + "|" + text; });
    ShowMessageBox("Mirelune - Test", "Something failed");
    SetMessageBoxFallback(nullptr);
    EXPECT_EQ(gFallbackText, "Mirelune - Test|Something failed");
}
