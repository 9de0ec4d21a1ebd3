#pragma once

class Texture;

// A texture with a sub-rectangle of it in texture coordinates (0..1). The
// interface's cells, the map's icons and the skills' own pieces are all
// these. The texture is not owned.
struct TextureRect
{
    Texture* mTexture = nullptr;
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mRight = 0.0f;
    float mBottom = 0.0f;

    // Sets the rectangle from pixels of the texture; does nothing while the
    // texture is null.
    void SetPixels(float x, float y, float width, float height);
};
