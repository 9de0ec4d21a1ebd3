#include "graphics/textureRect.h"

#include "platform/graphics/texture.h"

void TextureRect::SetPixels(float x, float y, float width, float height)
{
    if (mTexture == nullptr)
        return;
    // A texture always has a size; the guard only keeps a broken one from
    // making infinities.
    const unsigned textureWidth = mTexture->GetWidth();
    const unsigned textureHeight = mTexture->GetHeight();
    if (textureWidth == 0 || textureHeight == 0)
        return;
    const float w = static_cast<float>(textureWidth);
    const float h = static_cast<float>(textureHeight);
    mLeft = x / w;
    mTop = y / h;
    mRight = (x + width) / w;
    mBottom = (y + height) / h;
}
