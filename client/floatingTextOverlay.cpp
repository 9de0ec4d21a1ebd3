/*
 * Keeps short-lived texts at places in the world and draws them as one batch. Add appends an
 * entry, Update ages, lifts and removes entries, and Render projects those left to the screen.
 * Render borrows the font and the device's 2D triangle list, so it restores the font's colour and
 * empties the list when it has drawn.
 */
#include "client/floatingTextOverlay.h"

#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/triangleList.h"

#include <string>

FloatingTextOverlay* gFloatingTextOverlay = nullptr;

void FloatingTextOverlay::Add(const Vector3& position, uint32_t value, uint32_t colour, const char* text, bool large)
{
    FloatingText entry;
    entry.mPosition = position;
    entry.mValue = value;
    // Kept apart from the text itself, so that an empty string isn't drawn as the number.
    entry.mHasText = text != nullptr;
    entry.mText = text != nullptr ? text : "";
    entry.mColour = colour;
    entry.mLarge = large;
    mTexts.push_back(std::move(entry));
}

void FloatingTextOverlay::Update(float seconds)
{
    for (size_t i = 0; i < mTexts.size();)
    {
        FloatingText& entry = mTexts[i];
        entry.mAge += seconds;
        if (entry.mAge > kLifetime)
        {
            // The next entry slides into slot i, so i isn't advanced.
            mTexts.erase(mTexts.begin() + long(i));
            continue;
        }
        entry.mPosition.y += seconds;
        ++i;
    }
}

uint32_t FloatingTextOverlay::AlphaAtAge(float age)
{
    const float share = age / kLifetime;
    // Squaring keeps a text strong at first and fades it faster later: age 1 gives 255 - 63 = 192,
    // age 2 gives 0.
    const int alpha = 255 - int(255.0f * share * share);
    return uint32_t(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
}

void FloatingTextOverlay::Render(Device3D* device)
{
    if (device == nullptr || mFont == nullptr || mTexts.empty())
        return;
    TriangleList* list = device->Get2DTriangleList();
    if (list == nullptr)
        return;
    list->mNumTriangles = list->mNumVertices = 0;
    const uint32_t colour = mFont->mColour;
    for (const FloatingText& entry : mTexts)
    {
        Vector3 screen;
        if (!Point3DToScreenSpace(device, entry.mPosition, &screen))
            continue;
        const std::string text = entry.mHasText ? entry.mText : std::to_string(entry.mValue);
        // The age's alpha replaces whatever top byte the entry's colour had.
        mFont->mColour = (entry.mColour & 0x00FFFFFF) | (AlphaAtAge(entry.mAge) << 24);
        mFont->mScale = entry.mLarge ? 1.5f : 1.0f;
        const float x = screen.x - mFont->GetStringSize(text.c_str()).x * 0.5f;
        mFont->GenerateTriangleData(list, x, screen.y, text.c_str(), nullptr, 0, -1);
        mFont->mScale = 1.0f;
    }
    mFont->mColour = colour;
    if (list->mNumVertices == 0)
        return;
    DeviceState saved = device->GetState();
    device->SetPixelShader(nullptr);
    device->SetVertexShader(nullptr);
    device->Alpha(true);
    device->SetAlphaCompare(1);
    device->ZRead(false);
    device->ZWrite(false);
    device->SetCullMode(CullMode::None);
    device->SetBlendMode(BlendMode::Default);
    device->SetTexture(0, mFont->GetTexture());
    device->Render(list);
    // Undoes the state changes above, so later drawing isn't affected.
    device->GetMutableState() = saved;
    list->mNumTriangles = list->mNumVertices = 0;
}
