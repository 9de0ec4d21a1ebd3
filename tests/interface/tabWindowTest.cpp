#include "interface/guiFrameBox.h"
#include "interface/guiTabWindow.h"

#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"

#include <gtest/gtest.h>

// A single tab shows its active label at (10, -7) from the window's corner;
// a second stays hidden until its label is clicked, which swaps the looks of
// both labels and the pages. Names are found without regard to case.
TEST(TabWindow, LabelsSwitchThePagesAndFollowEachOther)
{
    GUIManager2 manager;
    GUITabWindow* window = new GUITabWindow(&manager, "mapWindow", Rect(100, 200, 500, 500), nullptr);
    GUITab* map = window->AddTab("Map", "Map");
    EXPECT_TRUE(map->mActive);
    EXPECT_FALSE(map->IsHidden());
    EXPECT_FALSE(map->mActiveFrame->IsHidden());
    EXPECT_TRUE(map->mInactiveFrame->IsHidden());
    EXPECT_EQ(map->mActiveFrame->GetRect().left, 110.0f);
    EXPECT_EQ(map->mActiveFrame->GetRect().top, 193.0f);
    EXPECT_EQ(map->mInactiveFrame->GetRect().top, 199.0f);

    GUITab* keys = window->AddTab("Keys", "Keys");
    EXPECT_TRUE(map->mActive);
    EXPECT_TRUE(keys->IsHidden());
    EXPECT_FALSE(keys->mInactiveFrame->IsHidden());
    EXPECT_TRUE(keys->mActiveFrame->IsHidden());
    // The second label starts 8 pixels before the first one's right edge.
    EXPECT_EQ(keys->mActiveFrame->GetRect().left, map->mActiveFrame->GetRect().right - 8.0f + 10.0f);

    GUIEvent click;
    click.mType = GUIEventType::Click;
    keys->mInactiveFrame->OnClick(&click);
    EXPECT_TRUE(keys->mActive);
    EXPECT_FALSE(map->mActive);
    EXPECT_FALSE(keys->IsHidden());
    EXPECT_FALSE(keys->mActiveFrame->IsHidden());
    EXPECT_TRUE(keys->mInactiveFrame->IsHidden());
    EXPECT_TRUE(map->IsHidden());
    EXPECT_TRUE(map->mActiveFrame->IsHidden());
    EXPECT_FALSE(map->mInactiveFrame->IsHidden());
    EXPECT_FALSE(map->mInactiveText->IsHidden());

    EXPECT_EQ(window->GetTab("MAP"), map);
    EXPECT_EQ(window->GetTab("Chat"), nullptr);
    window->SelectTab(nullptr);
    EXPECT_TRUE(keys->mActive);
    window->SelectTabByName("map");
    EXPECT_TRUE(map->mActive);
    EXPECT_FALSE(keys->mActive);

    window->Destroy();
    window->Release();
    EXPECT_TRUE(manager.GetTopLevel().empty());
}
