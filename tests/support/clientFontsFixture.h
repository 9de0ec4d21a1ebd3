#pragma once

#include "client/clientFonts.h"
#include "platform/graphics/fontDescription2.h"

#include <gtest/gtest.h>

#include <utility>

// The four fonts the client's screens draw with, loaded on a test's device
// from the shipped system folder, and freed again.
inline void LoadClientFonts(Device3D* device)
{
    for (auto [font, file] : {std::pair<FontDescription2**, const char*>{&gClientFonts.mFont, "system/font.xml"},
                              {&gClientFonts.mChatFont, "system/font_chat.xml"},
                              {&gClientFonts.mSmallFont, "system/font_small.xml"},
                              {&gClientFonts.mHugeFont, "system/font_huge.xml"}})
    {
        *font = new FontDescription2();
        ASSERT_TRUE((*font)->Load(file, device)) << file;
    }
}

inline void FreeClientFonts()
{
    for (FontDescription2** font :
         {&gClientFonts.mFont, &gClientFonts.mChatFont, &gClientFonts.mSmallFont, &gClientFonts.mHugeFont})
    {
        delete *font;
        *font = nullptr;
    }
}
