/*
 * Runs a table of strings through IsWebPageAddress, each row with the answer it must give, and
 * then checks that OpenWebPage returns false for a file address.
 */
#include "platform/graphics/webPage.h"

#include <gtest/gtest.h>

TEST(WebPage, OnlyWebAddressesWithoutBlanksAreOpened)
{
    struct Case
    {
        const char* mUrl;
        bool mOpens;
    };
    const Case cases[] = {
        {"https://mirelune.example/lostPassword/", true},
        {"HTTP://mirelune.example", true},
        {"http://", false},
        {"https:///etc/passwd", false},
        {"file:///home/player/.ssh/id_rsa", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--new-window", false},
        {"", false},
        {nullptr, false},
    };
    // EXPECT_EQ does not end the test, so a wrong row is reported with its address and the rest
    // still run.
    for (const Case& c : cases)
        EXPECT_EQ(IsWebPageAddress(c.mUrl), c.mOpens) << (c.mUrl != nullptr ? c.mUrl : "(null)");
    // Refused before the desktop is asked.
    EXPECT_FALSE(OpenWebPage("file:///tmp"));
}
