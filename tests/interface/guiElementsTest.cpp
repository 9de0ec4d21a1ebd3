/*
 * Checks what the image and the frame box queue for drawing, without a window or a real texture.
 * Each test builds one element directly under a manager of its own, sets its public fields, calls
 * Render and compares the queued items' rectangles, colours and modes. The element is destroyed
 * and released before the manager goes out of scope.
 */
#include "interface/guiFrameBox.h"
#include "interface/guiImage.h"

#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(InterfaceElements, ImageQueuesItsCellOverItsRectangle)
{
    GUIManager2 manager;
    GUIImage* image = new GUIImage(&manager, "emblem", Rect(10, 20, 58, 68), nullptr);
    EXPECT_TRUE(image->GetFlag(GUIElement2::FlagReceivesMouse));
    // Four different edges, so that swapped or mirrored texture coordinates would show in the
    // comparison below.
    image->mImage.mLeft = 0.25f;
    image->mImage.mTop = 0.5f;
    image->mImage.mRight = 0.75f;
    image->mImage.mBottom = 1.0f;
    image->mColour = 0x80FF0000;
    manager.Render(nullptr);

    const std::vector<GUIRenderItem>& items = manager.GetRenderItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].mKind, GUIRenderItem::Kind::Rectangle);
    EXPECT_EQ(items[0].mRect, Rect(10, 20, 58, 68));
    EXPECT_EQ(items[0].mTextureRect, Rect(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(items[0].mColour, 0x80FF0000u);
    EXPECT_EQ(items[0].mBlendMode, GUIBlend::Alpha);
    EXPECT_EQ(items[0].mFilterMode, GUIFilter::Linear);
    EXPECT_FALSE(items[0].mHasClip);
    image->Destroy();
    image->Release();
}

TEST(InterfaceElements, FrameBoxDrawsItsFrameAndOwnsIt)
{
    GUIManager2 manager;
    GUIFrameBox* box = new GUIFrameBox(&manager, "bar", Rect(0, 0, 100, 40), nullptr);
    EXPECT_TRUE(box->GetFlag(GUIElement2::FlagReceivesMouse));
    // Without a frame the box draws nothing.
    manager.Render(nullptr);
    EXPECT_TRUE(manager.GetRenderItems().empty());

    box->mFrame = new GUIRenderFrame(nullptr);
    // Only three of the frame's pieces are given, two corners and the middle, so three items are
    // expected.
    ASSERT_TRUE(box->mFrame->FromXML("<guiRenderFrame texture=\"system/textures/gameGUI.dds\" topLeft=\"0,0,4,4\" "
                                     "middleMiddle=\"4,4,8,8\" bottomRight=\"12,12,4,4\"/>"));
    box->mColour = 0xFF102030;
    manager.Render(nullptr);
    const std::vector<GUIRenderItem>& items = manager.GetRenderItems();
    ASSERT_EQ(items.size(), 3u);
    // Grows from the first item to the bounds of all three, so the check does not depend on their
    // order. It proves that the outer edges meet the box, not that the pieces leave no gaps.
    Rect covered = items[0].mRect;
    for (const GUIRenderItem& item : items)
    {
        EXPECT_EQ(item.mColour, 0xFF102030u);
        EXPECT_EQ(item.mBlendMode, GUIBlend::Alpha);
        covered.left = std::min(covered.left, item.mRect.left);
        covered.top = std::min(covered.top, item.mRect.top);
        covered.right = std::max(covered.right, item.mRect.right);
        covered.bottom = std::max(covered.bottom, item.mRect.bottom);
    }
    EXPECT_EQ(covered, Rect(0, 0, 100, 40));
    // The box frees its frame (the leak checker of the test build sees it).
    box->Destroy();
    box->Release();
}
