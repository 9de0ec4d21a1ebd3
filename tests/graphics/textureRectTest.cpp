/*
 * Checks that SetPixels takes left, top, width and height in pixels and stores edges divided by
 * the texture's size: right is (35 + 26) / 1024, bottom (223 + 22) / 512.
 */
#include "graphics/textureRect.h"

#include "platform/graphics/texture.h"

#include <gtest/gtest.h>

TEST(TextureRect, PixelsBecomeTextureCoordinatesOfItsOwnTexture)
{
    Texture texture(1024, 512, nullptr, 0);
    TextureRect rect;
    rect.mTexture = &texture;
    rect.SetPixels(35.0f, 223.0f, 26.0f, 22.0f);
    EXPECT_FLOAT_EQ(rect.mLeft, 35.0f / 1024.0f);
    EXPECT_FLOAT_EQ(rect.mTop, 223.0f / 512.0f);
    EXPECT_FLOAT_EQ(rect.mRight, 61.0f / 1024.0f);
    EXPECT_FLOAT_EQ(rect.mBottom, 245.0f / 512.0f);

    TextureRect none;
    // A nonzero edge would reveal a reset to zero.
    none.mRight = 0.5f;
    none.SetPixels(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(none.mLeft, 0.0f) << "a rectangle without a texture is left as it was";
    EXPECT_EQ(none.mRight, 0.5f);
}
