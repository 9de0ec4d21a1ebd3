#include "client/floatingTextOverlay.h"

FloatingTextOverlay* gFloatingTextOverlay = nullptr;

void FloatingTextOverlay::Add(const Vector3& position, uint32_t value, uint32_t colour, const char* text, bool large)
{
    FloatingText entry;
    entry.mPosition = position;
    entry.mValue = value;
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
            mTexts.erase(mTexts.begin() + long(i));
            continue;
        }
        entry.mPosition.y += seconds;
        ++i;
    }
}
