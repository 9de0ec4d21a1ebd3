/*
 * Wraps the graphics device for the interface: it hands out counted textures, measures text and
 * turns queued render items into draw calls. A texture got by acquiring or sharing is one use, and
 * each use is given back through the release function. The manager's queue passes rectangle items
 * and text items to the two drawing functions, which apply the clip on the way. Text and element
 * items share the device's one glyph list, so it is emptied before each use.
 */
#include "platform/gui/guiGraphics.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/overlayDraw.h"
#include "platform/graphics/texture.h"
#include "platform/graphics/triangleList.h"
#include "platform/gui/guiManager2.h"

namespace
{
// Interface pictures: one level, clamped at the edges.
constexpr unsigned kInterfaceTextureFlags = 4;

// Splits 0xAARRGGBB into fractions of 1: 0x80FF0000 gives alpha 128/255 (about 0.5), red 1, green
// 0 and blue 0.
ColourARGB ToColour(uint32_t argb)
{
    ColourARGB c;
    c.mA = float((argb >> 24) & 0xFF) / 255.0f;
    c.mR = float((argb >> 16) & 0xFF) / 255.0f;
    c.mG = float((argb >> 8) & 0xFF) / 255.0f;
    c.mB = float(argb & 0xFF) / 255.0f;
    return c;
}
} // namespace

Texture* GUIAcquireTexture(Device3D* device, const char* path)
{
    if (device == nullptr || path == nullptr || *path == 0)
        return nullptr;
    return device->GetTexture(path, kInterfaceTextureFlags);
}

void GUIReleaseTexture(Texture*& texture)
{
    if (texture == nullptr)
        return;
    Device3D* device = texture->GetDevice();
    if (device != nullptr)
        device->Release(texture);
    texture = nullptr;
}

Texture* GUIShareTexture(Texture* texture)
{
    if (texture == nullptr)
        return nullptr;
    // Adds a use to the same object, so the holder owes one GUIReleaseTexture of its own.
    texture->mUses.fetch_add(1);
    return texture;
}

bool GUITextureSize(const Texture* texture, float& width, float& height)
{
    if (texture == nullptr || texture->GetWidth() == 0 || texture->GetHeight() == 0)
    {
        width = 1.0f;
        height = 1.0f;
        return false;
    }
    width = float(texture->GetWidth());
    height = float(texture->GetHeight());
    return true;
}

void GUIMeasureText(FontDescription2* font, const char* text, float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    if (font == nullptr || text == nullptr || *text == 0)
        return;
    Vector2 size = font->GetStringSize(text);
    width = size.x;
    height = size.y;
}

uint32_t GUIFontColour(const FontDescription2* font)
{
    return font != nullptr ? font->mColour : 0xFFFFFFFF;
}

void GUIDeleteFont(FontDescription2* font)
{
    delete font;
}

// Adding 127 before dividing by 255 rounds to the nearest value, so white leaves a channel
// unchanged: (255 * 200 + 127) / 255 = 200. The largest result is 255, so no channel spills into
// its neighbour.
uint32_t GUIModulateColour(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        out |= ((x * y + 127) / 255) << shift;
    }
    return out;
}

float GUILineHeight(FontDescription2* font)
{
    if (font == nullptr)
        return 0.0f;
    // The scale applies to the spacing as well as to the glyph height.
    return (font->mLineHeight + font->mLineSpacing) * font->mScale;
}

void GUIDrawRectangle(Device3D* device, const GUIRenderItem& item)
{
    if (device == nullptr)
        return;
    Rect r = item.mRect;
    Rect uv = item.mTextureRect;
    if (item.mHasClip)
    {
        // Cut the rectangle to the clip and its texture coordinates with it.
        Rect cut = IntersectRects(r, item.mClip);
        if (cut.IsEmpty())
            return;
        float w = r.GetWidth(), h = r.GetHeight();
        if (w > 0.0f && h > 0.0f)
        {
            // The fractions are taken from the uncut rectangle, so r may be replaced only
            // afterwards. A 100 wide rectangle at 0 with u from 0 to 1, cut to 25..75, draws u
            // from 0.25 to 0.75.
            float du = uv.right - uv.left, dv = uv.bottom - uv.top;
            Rect cutUV(uv.left + du * (cut.left - r.left) / w, uv.top + dv * (cut.top - r.top) / h,
                       uv.left + du * (cut.right - r.left) / w, uv.top + dv * (cut.bottom - r.top) / h);
            uv = cutUV;
        }
        r = cut;
    }
    if (r.IsEmpty())
        return;
    device->SetTextureFilterMode(0, item.mFilterMode);
    FloatRect rect{r.left, r.top, r.right, r.bottom};
    FloatRect coords{uv.left, uv.top, uv.right, uv.bottom};
    device->DrawRect(rect, ToColour(item.mColour), coords, item.mBlendMode, item.mTexture);
}

// Only the left and top of the item's rectangle count here: a text item is a point, not a box.
void GUIDrawText(Device3D* device, const GUIRenderItem& item)
{
    if (device == nullptr || item.mFont == nullptr || item.mText.empty() || !item.mFont->IsLoaded())
        return;
    TriangleList* list = device->Get2DTriangleList();
    if (list == nullptr)
        return;
    // The list still holds the previous run's triangles, which would be drawn again with this
    // text.
    list->mNumTriangles = list->mNumVertices = 0;
    // The run's colour leads the text; the font reads it as a colour code.
    char code[16];
    // The code takes ten characters and the final zero, so it fits the buffer: 0xFF00FF00 becomes
    // "|cFF00FF00".
    snprintf(code, sizeof code, "|c%08X", unsigned(item.mColour));
    std::string text = code + item.mText;
    FloatRect clip{item.mClip.left, item.mClip.top, item.mClip.right, item.mClip.bottom};
    // Whole pixels keep the glyphs sharp.
    item.mFont->GenerateTriangleData(list, std::floor(item.mRect.left + 0.5f), std::floor(item.mRect.top + 0.5f),
                                     text.c_str(), item.mHasClip ? &clip : nullptr, 0, -1);
    if (list->mNumTriangles == 0)
        return;
    DrawOverlayTriangles(device, list, item.mFont->GetTexture());
}

TriangleList* GUIGlyphList(Device3D* device)
{
    if (device == nullptr)
        return nullptr;
    TriangleList* list = device->Get2DTriangleList();
    if (list != nullptr)
        list->mNumTriangles = list->mNumVertices = 0;
    return list;
}
